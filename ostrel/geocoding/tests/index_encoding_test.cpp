// The in-memory index encoders the benchmarks build their large inputs
// with: a stored dictionary tree of tens of thousands of keys, accented and
// plain, read back through the engine's tree (in memory and through its
// block cache) finds every key under its own id and nothing else, and the
// encoders write the same bytes as the index writer for the inputs the
// writer's committed files hold.
#include "dictionary_test_support.h"
#include "index_test_support.h"
#include "support/index_encoding.h"

#include "engine/index/dictionary_tree.h"
#include "storage/bit_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using dictionary_test::find_key;

// Street-name-like keys from syllables, a third of them accented (Latin-1
// and beyond it), some prefixes of others; sorted by code unit, as a tree
// is built.
std::vector<std::wstring> mixed_keys(std::size_t count)
{
  const std::vector<std::wstring> syllables = {
      L"MA", L"IN", L"OAK", L"EL", L"ST", L"NOR", L"TH", L"PARK", L" ", L"W",  L"RUE",
      L"É",  L"CÔ", L"TÉ",  L"ÄU", L"SS", L"ÑA",  L"Ø",  L"ÇA",   L"Ł", L"ŐR", L"STRAẞE"};
  std::set<std::wstring> keys;
  std::uint32_t state = 184;
  while (keys.size() < count) {
    state = index_test::xorshift32(state);
    const unsigned parts = 1 + state % 6;
    std::wstring key;
    for (unsigned p = 0; p < parts; ++p) {
      state = index_test::xorshift32(state);
      key += syllables[state % syllables.size()];
    }
    keys.insert(key);
  }
  return {keys.begin(), keys.end()};
}

std::shared_ptr<Bit_stream> stream_of(std::vector<unsigned char> bytes)
{
  return std::make_shared<Bit_stream>(
      std::make_shared<index_test::Memory_stream>(std::move(bytes)));
}

TEST(Index_encoding, a_stored_tree_finds_every_key_and_no_absent_one)
{
  const std::vector<std::wstring> keys = mixed_keys(40000);
  const std::set<std::wstring> present(keys.begin(), keys.end());
  ASSERT_TRUE(std::any_of(keys.begin(), keys.end(), [](const std::wstring& k) {
    return std::any_of(k.begin(), k.end(), [](wchar_t c) { return c > 0x7F; });
  }));

  // Texts that are no key: each key lengthened, shortened and with its
  // last character changed, kept only where that made no other key.
  std::vector<std::wstring> absent = {L"", L"ZZZ", L"É\u00ff", L"MAINE STREET NOWHERE"};
  for (std::size_t k = 0; k < keys.size(); k += 7) {
    const std::wstring& key = keys[k];
    for (std::wstring text : {key + L"E", key + L"\u00c9", key.substr(0, key.size() - 1),
                              key.substr(0, key.size() - 1) + L"\u0178"})
      if (!present.count(text))
        absent.push_back(text);
  }

  const std::vector<unsigned char> bytes = index_encoding::encode_dictionary_tree(keys);
  for (bool preload : {true, false}) {
    SCOPED_TRACE(preload ? "preloaded" : "through the block cache");
    Dictionary_tree tree;
    tree.initialize(stream_of(bytes), preload);
    ASSERT_EQ(keys.size(), tree.key_count());
    for (std::uint32_t k = 0; k < keys.size(); ++k) {
      std::uint32_t id = 0xFFFFFFFFu;
      ASSERT_TRUE(find_key(tree, keys[k], &id)) << k;
      ASSERT_EQ(k, id);
    }
    for (const std::wstring& text : absent) {
      std::uint32_t id = 0xFFFFFFFFu;
      EXPECT_FALSE(find_key(tree, text, &id))
          << std::string(text.begin(), text.end()) << " as " << id;
    }
  }
}

// The encoders' bytes against the index writer's committed files: each
// file is a storage after a few lead bytes of something else.
TEST(Index_encoding, writes_the_index_writers_bytes)
{
  std::vector<std::uint32_t> pattern;
  for (std::uint64_t v : index_test::pattern_values(11, 250, 32))
    pattern.push_back(static_cast<std::uint32_t>(v));
  const struct {
    const char* file;
    std::size_t lead;
    std::vector<unsigned char> encoded;
  } cases[] = {
      {"dictionary_streets.dic", 12,
       index_encoding::encode_dictionary_tree(dictionary_test::street_keys())},
      {"storage_u32.bin", 4, index_encoding::encode_storage(pattern, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<unsigned char> file = index_test::read_file(index_test::data_path(c.file));
    ASSERT_GT(file.size(), c.lead);
    const std::vector<unsigned char> written(file.begin() + static_cast<std::ptrdiff_t>(c.lead),
                                             file.end());
    ASSERT_EQ(written.size(), c.encoded.size());
    const auto differ = std::mismatch(written.begin(), written.end(), c.encoded.begin());
    EXPECT_TRUE(differ.first == written.end())
        << "first difference at byte " << (differ.first - written.begin());
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
