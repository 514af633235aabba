// A locator's binary configuration read whole, beside a plain sequential
// stdio parse of the same layout into the same objects (the loop a user
// would write, which keeps the reader honest about hidden copies); the
// grammar's character sets beside ICU's UnicodeSet, and its patterns
// beside PCRE2 without its JIT, on the same 100,000 words.
#include "common/string_utils.h"
#include "engine/charset.h"
#include "engine/configuration.h"
#include "engine/equivalency_table.h"
#include "engine/regexp.h"
#include "storage/plain_file.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_ICU
#include <unicode/uniset.h>
#endif
#ifdef GAVLIN_BENCH_HAVE_PCRE2
// Has to come before pcre2.h: it makes the plain pcre2_ names stand for the 32-bit functions. That
// fits a wchar_t of four bytes, as on Linux, which the casts to PCRE2_SPTR below rely on.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geocoding;

namespace {

// ------------------------------------------------------------ the file

struct Bytes {
  std::vector<std::uint8_t> b;
  // Keeps the low eight bits only, so the wider writers can pass their values without masking
  // them.
  void u8(std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint32_t v)
  {
    // Low byte first: 0x1234 goes out as 34 12. The wider writers build on this one, so the whole
    // file is little-endian whatever the host is.
    u8(v);
    u8(v >> 8);
  }
  void u32(std::uint32_t v)
  {
    u16(v);
    u16(v >> 16);
  }
  void u64(std::uint64_t v)
  {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void f32(float v)
  {
    std::uint32_t bits;
    // Copies the bit pattern; a cast would convert 0.5 to the integer 0.
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  void text(const std::string& s)
  {
    // A 16-bit byte count and then the bytes, with no terminator. The count wraps above 65,535
    // bytes while the bytes would still be written whole, so texts have to stay below that.
    u16(static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
};

// The three counts are written as 16-bit values, so none may pass 65,535. The 40,000 properties
// already need the count to be read back as unsigned.
constexpr int table_count = 8;
constexpr int transitions_per_table = 15000;
constexpr int property_count = 40000;

// About 5 MB: equivalency tables of many transitions, many properties and
// an empty mapping schema.
const std::string& configuration_path()
{
  // Written on the first call and once per process; later calls only return the path, so both
  // readers parse the same bytes.
  static const std::string path = [] {
    Bytes tables;
    tables.u16(table_count);
    for (int t = 0; t < table_count; ++t) {
      tables.text("Table" + std::to_string(t));
      // Three character lists, one after another, each with a single item: its characters, two
      // floats and a flag byte. A reader has to take them in the same order, as nothing in the
      // file tells them apart.
      for (int list = 0; list < 3; ++list) {
        tables.u16(1);
        tables.text("-'");
        tables.f32(0.5f);
        tables.f32(0.25f);
        tables.u8(0);
      }
      // One penalties item holding the three values 0, 1 and 2, followed by its level.
      tables.u16(1);
      tables.u16(3);
      for (int c = 0; c < 3; ++c)
        tables.u16(c);
      tables.f32(0.5f);
      tables.u16(transitions_per_table);
      for (int k = 0; k < transitions_per_table; ++k) {
        tables.text("STREET" + std::to_string(k));
        tables.text("ST" + std::to_string(k));
        // Cycles through 0, 1 and 2, so a reader's mapping of this byte is exercised with each of
        // the three values.
        tables.u8(k % 3);
        tables.f32(0.75f);
        tables.f32(0.5f);
        tables.u8(0);
        tables.u8(k % 2);
      }
    }
    Bytes properties;
    properties.u16(property_count);
    for (int p = 0; p < property_count; ++p) {
      properties.text("Locator.Property" + std::to_string(p));
      // The number of values that follow the name, one for each property here.
      properties.u16(1);
      properties.text("value " + std::to_string(p));
    }
    Bytes schema;
    schema.u8(1);
    for (int count = 0; count < 3; ++count)
      schema.u16(0);
    schema.u8(0); // no geometry method
    for (int count = 0; count < 3; ++count)
      schema.u16(0);
    schema.u8(0); // no ranking
    schema.u16(0);

    Bytes file;
    for (char c : std::string("KQXM"))
      file.u8(static_cast<std::uint8_t>(c));
    file.u32(1);
    // Where the first section starts: 8 bytes for the four letters and the 32-bit word, 2 for the
    // section count, and 9 for each of three entries (a one-byte id and an eight-byte offset), 37
    // in all. Another section needs another 9 here and a higher count below.
    const std::uint64_t first = 8 + 2 + 3 * 9;
    file.u16(3);
    file.u8(7);
    file.u64(first);
    file.u8(1);
    // Each offset is the first one plus the sizes of the sections before it, so the entries hold
    // only while the sections are appended in this same order: tables, properties, schema.
    file.u64(first + tables.b.size());
    file.u8(3);
    file.u64(first + tables.b.size() + properties.b.size());
    for (const Bytes* part : {&tables, &properties, &schema})
      file.b.insert(file.b.end(), part->b.begin(), part->b.end());

    const std::string out = "/tmp/gavlin_configuration_bench.locb";
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (f == nullptr || std::fwrite(file.b.data(), 1, file.b.size(), f) != file.b.size())
      throw std::runtime_error("cannot write " + out);
    // Flushes what stdio still buffers, so the whole file is there when a reader opens the path.
    std::fclose(f);
    return out;
  }();
  return path;
}

void BM_configuration_read(benchmark::State& state)
{
  // Fetched before the loop, so that making the file is not timed.
  const std::string& path = configuration_path();
  for (auto _ : state) {
    // A new file object and a new configuration in each iteration: opening, parsing and destroying
    // the objects are all part of the measured time.
    auto file = std::make_shared<Plain_file>();
    file->initialize(path);
    Halvenn_configuration configuration(file, nullptr);
    benchmark::DoNotOptimize(configuration.equivalency_tables().size());
  }
}
BENCHMARK(BM_configuration_read)->Unit(benchmark::kMillisecond);

// The reference: the same layout read with fread, one value at a time,
// into the same objects.
class Stdio_reader {
public:
  // When the open fails the constructor throws, so the destructor does not run and fclose never
  // gets a null pointer.
  explicit Stdio_reader(const std::string& path) : f_(std::fopen(path.c_str(), "rb"))
  {
    if (f_ == nullptr)
      throw std::runtime_error("cannot open " + path);
  }
  ~Stdio_reader() { std::fclose(f_); }
  void seek(std::uint64_t offset) { std::fseek(f_, static_cast<long>(offset), SEEK_SET); }
  template <typename T>
  T read()
  {
    std::uint8_t raw[sizeof(T)];
    if (std::fread(raw, 1, sizeof(T), f_) != sizeof(T))
      throw std::runtime_error("short file");
    std::uint64_t v = 0;
    // Goes from the last byte to the first, which leaves the first one lowest: 34 12 gives 0x12
    // and then 0x1234. The result does not depend on the host's byte order, and T may be an
    // integer of up to eight bytes.
    for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i)
      v = (v << 8) | raw[i];
    return static_cast<T>(v);
  }
  // The file holds 32-bit floats; widening one to double keeps its value exactly.
  double f32()
  {
    const std::uint32_t bits = read<std::uint32_t>();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  std::string text()
  {
    // The length is read first and sizes the string, which fread then fills in place. An empty
    // text has no bytes to read and skips the call.
    std::string s(read<std::uint16_t>(), '\0');
    if (!s.empty() && std::fread(&s[0], 1, s.size(), f_) != s.size())
      throw std::runtime_error("short file");
    return s;
  }
  std::wstring wtext()
  {
    std::wstring w;
    Wexo_ostrel::Common::String_utils::string_to_wstring(text(), w);
    return w;
  }

private:
  std::FILE* f_;
};

void BM_configuration_read_stdio_reference(benchmark::State& state)
{
  const std::string& path = configuration_path();
  for (auto _ : state) {
    Stdio_reader in(path);
    // The four letters and the word after them are passed over unchecked; only the section entries
    // matter to this loop.
    in.read<std::uint32_t>();
    in.read<std::uint32_t>();
    std::uint64_t offsets[8] = {};
    // The count is read once, in the loop's initializer, and then counted down; the other section
    // loops below work the same way.
    for (int e = in.read<std::uint16_t>(); e > 0; --e) {
      const auto id = in.read<std::uint8_t>();
      // The mask keeps any id inside the array of eight. The ids written above, 7, 1 and 3, are
      // below eight and so keep their own slots.
      offsets[id & 7] = in.read<std::uint64_t>();
    }
    std::vector<std::unique_ptr<Equivalency_table>> tables;
    // Sections are reached by their offsets, so their order in the file does not matter here.
    in.seek(offsets[7]);
    for (int t = in.read<std::uint16_t>(); t > 0; --t) {
      auto table = std::make_unique<Equivalency_table>();
      table->name = in.text();
      for (auto* list : {&table->insignificant_characters, &table->double_characters,
                         &table->last_skip_characters}) {
        // Sized first and then filled through references, so no item is built elsewhere and copied
        // in.
        list->resize(in.read<std::uint16_t>());
        for (Character_list_item& item : *list) {
          item.characters = in.wtext();
          item.cost = in.f32();
          item.level = in.f32();
          item.case_sensitive = in.read<std::uint8_t>() != 0;
        }
      }
      table->penalties.resize(in.read<std::uint16_t>());
      for (Penalties_list_item& item : table->penalties) {
        item.max_penalties.resize(in.read<std::uint16_t>());
        for (std::uint32_t& c : item.max_penalties)
          c = in.read<std::uint16_t>();
        item.level = in.f32();
      }
      table->transitions.resize(in.read<std::uint16_t>());
      for (Transition_item& item : table->transitions) {
        item.from = in.wtext();
        item.to = in.wtext();
        // The stored byte is not the type itself: 1 becomes 2, and anything else becomes 1. The
        // bytes 0, 1 and 2 written above therefore give 1, 2 and 1.
        item.type = in.read<std::uint8_t>() == 1 ? 2 : 1;
        item.cost = in.f32();
        item.level = in.f32();
        item.reserved_flag = in.read<std::uint8_t>() != 0;
        item.both_directions = in.read<std::uint8_t>() != 0;
      }
      tables.push_back(std::move(table));
    }
    Property_set_impl properties;
    in.seek(offsets[1]);
    for (int p = in.read<std::uint16_t>(); p > 0; --p) {
      const std::string name = in.text();
      // Steps over the number of values. One value is read next without looking at it, which holds
      // because the file is written with one per property.
      in.read<std::uint16_t>();
      properties.set_property(name, Variant(in.wtext()));
    }
    benchmark::DoNotOptimize(tables.size());
  }
}
BENCHMARK(BM_configuration_read_stdio_reference)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ sets

// The separators a grammar writes: letters and digits excluded.
const wchar_t* const set_definition = L"^a-zA-Z0-9\u00C0-\u017F";

const std::vector<std::uint32_t>& code_points()
{
  // Drawn once from a fixed seed, so the two set benchmarks test the same code points in the same
  // order.
  static const std::vector<std::uint32_t> all = [] {
    std::mt19937 random(138);
    std::uniform_int_distribution<std::uint32_t> ascii(0, 0x7F), wide(0, 0x3000);
    std::vector<std::uint32_t> out(100000);
    // Every fourth code point comes from the range up to 0x3000, the other three from ASCII:
    // 25,000 and 75,000 of the 100,000.
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = i % 4 == 0 ? wide(random) : ascii(random);
    return out;
  }();
  return all;
}

void BM_charset_contains(benchmark::State& state)
{
  Charset set;
  set.initialize(set_definition, false);
  const auto& codes = code_points();
  for (auto _ : state) {
    std::size_t members = 0;
    // The answer is added as 0 or 1, so the loop has no branch of its own on the result.
    for (std::uint32_t c : codes)
      members += set.contains(c);
    benchmark::DoNotOptimize(members);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(BM_charset_contains);

#ifdef GAVLIN_BENCH_HAVE_ICU
void BM_charset_contains_icu_unicode_set(benchmark::State& state)
{
  icu::UnicodeSet set;
  // The same four ranges as the definition above: a to z, A to Z, 0 to 9, and U+00C0 to U+017F. A
  // change to one has to be made in the other, or the two benchmarks test different sets.
  set.add(0x61, 0x7A);
  set.add(0x41, 0x5A);
  set.add(0x30, 0x39);
  set.add(0xC0, 0x17F);
  // Turns the listed ranges into the excluded ones, so it has to follow the adds. Freezing comes
  // last because a frozen set ignores further changes; it also prepares the set for fast contains
  // calls.
  set.complement();
  set.freeze();
  const auto& codes = code_points();
  for (auto _ : state) {
    std::size_t members = 0;
    for (std::uint32_t c : codes)
      members += set.contains(static_cast<UChar32>(c));
    benchmark::DoNotOptimize(members);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(BM_charset_contains_icu_unicode_set);
#endif

// ------------------------------------------------------------ patterns

// A house number with a letter, the kind of pattern grammars hold.
const wchar_t* const pattern_text = L"[0-9]+[A-Z]$";

const std::vector<std::wstring>& words()
{
  static const std::vector<std::wstring> all = [] {
    static const wchar_t alphabet[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    std::mt19937 random(1138);
    // The letter index runs over the 37 characters of the alphabet, 0 to 36, with the space last.
    // Changing the alphabet means changing this bound.
    std::uniform_int_distribution<int> length(1, 10), letter(0, 36), digits(0, 3);
    std::vector<std::wstring> out(100000);
    for (std::wstring& w : out) {
      // Most words start with digits, as house numbers do.
      for (int d = digits(random); d > 0; --d)
        w.push_back(alphabet[letter(random) % 10]);
      // Adds 0 to 9 characters after the 0 to 3 digits, so a word has at most 12 and may be empty.
      for (int n = length(random) - 1; n > 0; --n)
        w.push_back(alphabet[letter(random)]);
    }
    return out;
  }();
  return all;
}

void BM_regexp_match(benchmark::State& state)
{
  const Regexp pattern(pattern_text, 0);
  const auto& list = words();
  for (auto _ : state) {
    long matched = 0;
    // A result of zero or more counts as a match, a negative one as none.
    for (const std::wstring& w : list)
      matched += pattern.match(w.data(), w.size()) >= 0;
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_regexp_match);

#ifdef GAVLIN_BENCH_HAVE_PCRE2
void BM_regexp_match_pcre2_interpreted(benchmark::State& state)
{
  int error = 0;
  PCRE2_SIZE offset = 0;
  const std::wstring text(pattern_text);
  // Anchoring pins the match to the start of the word, and the dollar option lets $ match only at
  // its very end, not before a final newline. So 12A matches, while X12A and 12AB do not.
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                    PCRE2_ANCHORED | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
  // Sized from the pattern and reused for every word, which keeps its allocation out of the timed
  // loop.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto& list = words();
  for (auto _ : state) {
    long matched = 0;
    for (const std::wstring& w : list)
      matched += pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(w.data()), w.size(), 0, 0, data,
                             nullptr) >= 0;
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
  pcre2_match_data_free(data);
  pcre2_code_free(code);
}
BENCHMARK(BM_regexp_match_pcre2_interpreted);
#endif

} // namespace
