// Opening a network's index files. The schema is parsed front to back;
// every length it gives is checked against the data files before any
// mapping is made, and the three ways of opening the sections (all mapped,
// the upper hierarchy levels mapped, streams only) are tried in turn.
#include "memory_mapped_network_index.h"

#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

namespace {

// Negative means no cap. The value is shared by the whole process and stays in force until it is
// stored again; derive_file_sections_ reads it once per attempt.
std::atomic<std::int64_t> mappable_byte_cap{-1};

// Number of lengths in the table of schemas below version 2. Fifteen entries fill sixteen sections
// because entry 6 is split into sections 6 and 7.
constexpr std::int32_t old_section_count = 15;

[[noreturn]] void file_open_error(const char* operation)
{
  throw Transportation_network_file_open_exception(operation, Common::component_geodatabase);
}

[[noreturn]] void file_io_error(const char* operation)
{
  throw Transportation_network_file_io_exception(operation, Common::component_geodatabase);
}

[[noreturn]] void corrupt(const char* operation)
{
  throw Transportation_network_corrupt_exception(operation, Common::component_geodatabase);
}

// The order is fixed by section_file, whose values index this array, and by the per-file arrays of
// five in section_offsets and open_file_sections_.
const char* const data_suffixes[5] = {"_adjacencies", "_weight_values", "_historical_traffic",
                                      "_edge_chains", "_source_data"};
// The data file (index into data_suffixes) of each section.
constexpr int section_file[section_count] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4};

// Whether the sections hold what the element counts say they hold: the
// weight records of every element, and of the int32 sections kept per
// element (present only when the network has their data) one entry per
// element. The traffic sections are left to their reader: the older table
// gives them one rounded length together. Computed in 64 bits, as a lying
// count may be near the largest int32.
bool counts_fit_sections(const Schema& schema, const Section_lengths& lengths)
{
  const std::int64_t junctions = schema.max_junction_eid;
  const std::int64_t edges = schema.max_edge_eid;
  const std::int64_t turns = schema.max_turn_eid;
  // A negative count would slip through the comparisons below: with -1 junctions of 8 bytes, the
  // test would be length >= -8, which holds for an empty section.
  if (junctions < 0 || edges < 0 || turns < 0)
    return false;
  const auto holds = [&](std::size_t section, std::int64_t bytes) {
    return lengths[section] >= bytes;
  };
  const auto holds_if_present = [&](std::size_t section, std::int64_t bytes) {
    return lengths[section] == 0 || lengths[section] >= bytes;
  };
  // The adjacency offsets need one entry more than there are junctions, since the record of
  // junction j runs from entry j - 1 to entry j. Three junctions therefore need 16 bytes.
  return holds(2, junctions * schema.junction_record_bytes) &&
         holds(3, edges * schema.edge_record_bytes) && holds(4, turns * schema.turn_record_bytes) &&
         holds_if_present(1, (junctions + 1) * 4) && holds_if_present(9, edges * 4) &&
         holds_if_present(10, junctions * 4) && holds_if_present(13, turns * 4);
}

// Calls f(section number, section) for the sixteen sections in order.
template <typename Sections, typename F>
void for_each_section(Sections& s, F f)
{
  // The numbers are the indexes used by Section_lengths and section_file, so the three must change
  // together. The sections have two element types, so f has to accept both, usually through an
  // auto parameter.
  f(0, s.adjacency_records);
  f(1, s.adjacency_offsets);
  f(2, s.junction_weight_records);
  f(3, s.edge_weight_records);
  f(4, s.turn_weight_records);
  f(5, s.profile_records);
  f(6, s.profile_block_offsets);
  f(7, s.edge_profile_offsets);
  f(8, s.edge_chain_records);
  f(9, s.edge_chain_offsets);
  f(10, s.junction_source_handles);
  f(11, s.junction_eids_by_handle);
  f(12, s.edge_chain_eids_by_handle);
  f(13, s.turn_source_handles);
  f(14, s.turn_eid_lists);
  f(15, s.turn_eid_list_starts);
}

// Offsets of the sections in their files.
std::array<std::uint32_t, section_count> section_offsets(const Section_lengths& lengths)
{
  // Sections of one file lie back to back in section order, and each file starts again at 0. With
  // lengths[0] = 100 and lengths[1] = 40, section 1 starts at byte 100 of the first file and
  // section 2 at byte 0 of the second.
  std::array<std::uint32_t, section_count> offsets{};
  std::uint64_t next[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < section_count; ++i) {
    // The narrowing relies on open_file_sections_, which has already refused files whose sections
    // add up to more than 32 bits can hold.
    offsets[i] = static_cast<std::uint32_t>(next[section_file[i]]);
    next[section_file[i]] += static_cast<std::uint64_t>(lengths[i]);
  }
  return offsets;
}

// Limits a wanted mapping to the section. A negative wish, such as the default -1 of
// mapped_adjacency_bytes, becomes 0 and so maps nothing; one past the end becomes the whole
// length. The length itself must not be negative.
std::uint32_t clamp_mapped(std::int64_t wanted, std::int32_t length)
{
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(wanted, 0, length));
}

} // namespace

// ---------------------------------------------------------------- paths

std::string network_index_base_path(const std::string& geodatabase_path,
                                    const std::string& network_name)
{
  // Both kinds of separator are refused on every platform. An embedded null character would end
  // the path early wherever it is passed on as a C string.
  if (network_name.empty() || network_name.find_first_of("/\\") != std::string::npos ||
      network_name.find("..") != std::string::npos || network_name == "." ||
      network_name.find('\0') != std::string::npos)
    file_open_error("Network_index::open");
  const std::size_t separator = geodatabase_path.find_last_of("/\\");
  const std::size_t name_begin = separator == std::string::npos ? 0 : separator + 1;
  // A dot counts only inside the file-name part. "/data/city.geodatabase" with network "roads"
  // gives "/data/city.tn/roads", whereas "/data.v1/city" has its dot in a directory name and gives
  // "/data.v1/citytn/roads".
  const std::size_t dot = geodatabase_path.rfind('.');
  std::string base = dot != std::string::npos && dot >= name_begin
                         ? geodatabase_path.substr(0, dot + 1) + "tn"
                         : geodatabase_path + "tn";
  // The path's own last separator is reused, so a path written with backslashes keeps them. A bare
  // file name gets a slash.
  base += separator == std::string::npos ? '/' : geodatabase_path[separator];
  return base + network_name;
}

// ---------------------------------------------------------------- schema readers

unsigned Network_index::read_byte_(std::istream& in)
{
  char c = 0;
  if (!in.get(c))
    file_io_error("Network_index::read_byte_");
  // Going through unsigned char keeps bytes from 0x80 up positive where char is signed.
  return static_cast<unsigned char>(c);
}

std::int32_t Network_index::read_int32_(std::istream& in)
{
  // The bytes are read raw and decoded as little-endian, so the result does not depend on the
  // host's byte order. A file that ends within the four bytes raises the I/O exception.
  Byte raw[4];
  if (!in.read(reinterpret_cast<char*>(raw), 4))
    file_io_error("Network_index::read_int32_");
  return load_le<std::int32_t>(raw);
}

double Network_index::read_double_(std::istream& in)
{
  Byte raw[8];
  if (!in.read(reinterpret_cast<char*>(raw), 8))
    file_io_error("Network_index::read_double_");
  return load_le<double>(raw);
}

void Network_index::read_byte_vector_(std::istream& in, std::vector<Byte>& out)
{
  // A zero or negative count leaves out empty, as the loop does not run.
  const std::int32_t count = read_int32_(in);
  out.clear();
  // Grown as the bytes arrive, so that a damaged count costs no more memory
  // than the file has bytes.
  constexpr std::int32_t chunk = 1 << 16;
  for (std::int32_t done = 0; done < count;) {
    // A count of 70000 is read as 65536 bytes and then 4464. If the file ends first, the read
    // fails before the vector grows further.
    const std::int32_t n = std::min(chunk, count - done);
    const std::int32_t size = done + n; // at most count
    out.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(out.data() + done), n))
      file_io_error("Network_index::read_byte_vector_");
    done += n;
  }
}

void Network_index::read_int32_vector_(std::istream& in, std::vector<std::int32_t>& out)
{
  // Nothing is reserved for the count, since it may be damaged: the vector grows by one value per
  // successful read and a short file ends the loop with an exception. A negative count gives an
  // empty vector.
  const std::int32_t count = read_int32_(in);
  out.clear();
  for (std::int32_t i = 0; i < count; ++i)
    out.push_back(read_int32_(in));
}

void Network_index::read_schema_file_(std::istream& in, Schema& schema, Section_lengths& lengths)
{
  constexpr const char* name = "Network_index::read_schema_file_";
  schema.version = read_int32_(in);
  // Version 1 and everything above 3 stop here. For the rest, the tests for version 3 and for
  // version 2 or later below choose which fields are present and how wide they are.
  if (schema.version == 1 || schema.version > 3)
    throw Transportation_network_unsupported_exception(name, Common::component_geodatabase);
  schema.max_junction_eid = read_int32_(in);
  schema.max_edge_eid = read_int32_(in);
  schema.max_turn_eid = read_int32_(in);
  schema.max_valence = read_int32_(in);
  for (auto* ranges : {&schema.junction_hierarchy_ranges, &schema.edge_hierarchy_ranges}) {
    ranges->clear();
    const std::int32_t count = read_int32_(in);
    for (std::int32_t i = 0; i < count; ++i) {
      // The last eid is read in a statement of its own because C++ does not fix the order in which
      // function arguments are evaluated. With both reads inside the call, the pair could come out
      // swapped.
      const std::int32_t last = read_int32_(in);
      ranges->emplace_back(last, read_int32_(in));
    }
  }

  const std::int32_t weight_count = read_int32_(in);
  // Index 0 holds junction weights, 1 edge weights and 2 turn weights. The single weight_count
  // applies to each of them, so a weight index means the same weight for all three element types.
  std::vector<Weight_def> definitions[3];
  std::vector<Byte> bytes;
  for (auto& of_type : definitions)
    for (std::int32_t w = 0; w < weight_count; ++w) {
      read_byte_vector_(in, bytes);
      Weight_def def;
      def.decode(bytes.data(), bytes.size());
      of_type.push_back(std::move(def));
    }
  // The returned record sizes are what counts_fit_sections later multiplies by the element counts,
  // and what weight reads use to step from one eid to the next.
  schema.junction_record_bytes =
      Weight_codec::populate_weight_codecs(definitions[0], schema.junction_weight_codecs);
  schema.edge_record_bytes =
      Weight_codec::populate_weight_codecs(definitions[1], schema.edge_weight_codecs);
  schema.turn_record_bytes =
      Weight_codec::populate_weight_codecs(definitions[2], schema.turn_weight_codecs);

  read_int32_vector_(in, schema.junction_restriction_ids);
  read_int32_vector_(in, schema.edge_restriction_ids);
  read_int32_vector_(in, schema.turn_restriction_ids);
  // Other versions do not store these fields, so the schema keeps the values it came in with.
  if (schema.version == 3) {
    schema.junction_sparse_count = read_int32_(in);
    schema.edge_sparse_count = read_int32_(in);
    schema.turn_sparse_count = read_int32_(in);
    schema.junction_sparse = read_byte_(in) != 0;
    schema.edge_sparse = read_byte_(in) != 0;
    schema.turn_sparse = read_byte_(in) != 0;
  }

  const std::int32_t source_count = read_int32_(in);
  for (std::int32_t s = 0; s < source_count; ++s) {
    Source_def source;
    // Version 3 stores the type in one byte and adds a first object id; other versions use four
    // bytes for the type and start at 0. The reads must stay in this order, as the parser cannot
    // go back.
    const std::int32_t type =
        schema.version == 3 ? static_cast<std::int32_t>(read_byte_(in)) : read_int32_(in);
    // Any type other than 0 and 1 is taken as 2, a turn source.
    source.element_type = type == 0 ? 0 : type == 1 ? 1 : 2;
    source.first_object_id = schema.version == 3 ? read_int32_(in) : 0;
    source.last_object_id = read_int32_(in);
    schema.source_defs.add_source(source);
  }

  schema.max_historical_profile_id = read_int32_(in);
  schema.max_base_travel_seconds = read_double_(in);
  const std::int32_t count = read_int32_(in);
  if (schema.version >= 2) {
    if (count != static_cast<std::int32_t>(section_count))
      corrupt(name);
    // Negative lengths are refused here because the later casts to unsigned types would turn them
    // into huge sizes.
    for (std::int32_t& length : lengths)
      if ((length = read_int32_(in)) < 0)
        corrupt(name);
    schema.max_adjacency_record_bytes = read_int32_(in);
    schema.max_edge_chain_record_bytes = read_int32_(in);
    schema.mapped_adjacency_bytes = read_int32_(in);
    schema.mapped_profile_bytes = read_int32_(in);
    schema.mapped_edge_chain_bytes = read_int32_(in);
    return;
  }

  // The older table: fifteen lengths in units rounded up to 8 bytes, the
  // profile offsets split in two, the edge chains moved forward.
  if (count != old_section_count)
    corrupt(name);
  std::int32_t old[old_section_count];
  for (std::int32_t& length : old) {
    const std::int64_t read = read_int32_(in);
    // Rounds up to a multiple of 8: 13 becomes 16 and 16 stays 16. The sum is made in 64 bits
    // because 2147483647 rounds to 2147483648, which no longer fits an int32 and is reported as
    // corrupt.
    const std::int64_t rounded = (read + 7) / 8 * 8;
    if (read < 0 || rounded > std::numeric_limits<std::int32_t>::max())
      corrupt(name);
    length = static_cast<std::int32_t>(rounded);
  }
  for (int i = 0; i < 6; ++i)
    lengths[i] = old[i];
  lengths[6] = lengths[7] = 0;
  if (old[6] != 0) {
    // The first part holds one int32 per started block of eight edges. With 20 edges that is 27 /
    // 8 = 3 blocks, so 12 bytes go to section 6 and the remainder of the entry to section 7.
    const std::int64_t blocks = (static_cast<std::int64_t>(schema.max_edge_eid) + 7) / 8 * 4;
    if (blocks < 0 || blocks > old[6])
      corrupt(name);
    lengths[6] = static_cast<std::int32_t>(blocks);
    lengths[7] = old[6] - lengths[6];
  }
  // The sections are renumbered, but within each data file they keep the order of the older table.
  // section_offsets depends on that, because it derives positions from the order alone.
  lengths[8] = old[10];
  lengths[9] = old[11];
  lengths[10] = old[7];
  lengths[11] = old[8];
  lengths[12] = old[9];
  lengths[13] = old[12];
  lengths[14] = old[13];
  lengths[15] = old[14];
  // The older table carries no such sizes, so fixed ones are set. open leaves out its comparison
  // with the adjacency section for these versions, as a small network may have fewer bytes than
  // this.
  schema.max_adjacency_record_bytes = 1000;
  schema.max_edge_chain_record_bytes = 1000;
}

// ---------------------------------------------------------------- opening

void Network_index::open(const std::string& base_path, Schema& schema, File_sections& sections)
{
  // The schema is filled while it is parsed, so an exception can leave it half filled. The
  // sections are not touched until every check on the schema has passed.
  Section_lengths lengths{};
  {
    std::ifstream in(base_path + "_schema", std::ios::binary);
    if (!in.is_open())
      file_open_error("Network_index::open");
    read_schema_file_(in, schema, lengths);
  }
  if (schema.max_historical_profile_id >= 0) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // The largest profile id accepted is 32767.
    if (!(schema.max_base_travel_seconds > 0.0) || schema.max_historical_profile_id >= 0x8000)
      throw Common::Invalid_argument_exception("Historical_profile_codec::initialize",
                                               Common::component_geodatabase);
    schema.historical_profile_codec.initialize(schema.max_base_travel_seconds,
                                               schema.max_historical_profile_id);
  }
  // Sizes that reserve memory per query must fit the records they bound.
  if (schema.max_valence > lengths[0] ||
      (schema.version >= 2 && schema.max_adjacency_record_bytes > lengths[0]))
    corrupt("Network_index::read_schema_file_");
  // The element counts size every view's flags and bound every id a query
  // takes: counts the sections cannot hold would read past them.
  if (!counts_fit_sections(schema, lengths))
    corrupt("Network_index::read_schema_file_");
  open_file_sections_(base_path, schema, lengths, sections);
}

void Network_index::open_file_sections_(const std::string& base_path, const Schema& schema,
                                        const Section_lengths& lengths, File_sections& sections)
{
  std::array<std::string, 5> paths;
  std::uint64_t file_sizes[5] = {};
  for (int f = 0; f < 5; ++f) {
    paths[f] = base_path + data_suffixes[f];
    // All five files must exist, even those whose sections are all empty. The size is asked for
    // with an error code so that a failure surfaces as the same file-open exception.
    if (!std::ifstream(paths[f], std::ios::binary).is_open())
      file_open_error("Network_index::open_file_sections_");
    std::error_code error;
    file_sizes[f] = std::filesystem::file_size(paths[f], error);
    if (error)
      file_open_error("Network_index::open_file_sections_");
  }
  // Every section must lie inside its file.
  std::uint64_t used[5] = {};
  // Lengths are summed per file in 64 bits and compared with the real size. A file longer than its
  // sections is accepted; one whose sections pass the 32-bit limit is not, since section offsets
  // are 32-bit.
  for (std::size_t i = 0; i < section_count; ++i)
    used[section_file[i]] += static_cast<std::uint64_t>(lengths[i]);
  for (int f = 0; f < 5; ++f)
    if (used[f] > file_sizes[f] || used[f] > std::numeric_limits<std::uint32_t>::max())
      corrupt("Network_index::open_file_sections_");

  // The first attempt maps sections 0 to 9 whole. Sections 10 to 15, which make up the last data
  // file, are read through streams in every attempt.
  Section_lengths mapped = lengths;
  for (std::size_t i = 10; i < section_count; ++i)
    mapped[i] = 0;
  try {
    derive_file_sections_(paths, lengths, mapped, sections);
    return;
  } catch (const Common::Exception&) {
    // Sections opened before the failure still hold mappings. Closing them gives that address
    // space back before the next attempt asks for less.
    sections.close();
  }

  const auto& junctions = schema.junction_hierarchy_ranges;
  const auto& edges = schema.edge_hierarchy_ranges;
  if (junctions.size() >= 2 && edges.size() >= 2) {
    // This is the last eid of the next-to-last range, so the final range is left to the streams.
    // With last eids 100, 250 and 900, j is 250 and junctions 1 to 250 stay mapped. At least two
    // ranges are needed for such a split.
    const std::int64_t j = junctions[junctions.size() - 2].first;
    const std::int64_t e = edges[edges.size() - 2].first;
    // Starting from the first attempt's lengths keeps section 6 fully mapped and sections 10 to 15
    // unmapped, as neither is set below.
    Section_lengths reduced = mapped;
    const auto set = [&](std::size_t i, std::int64_t wanted) {
      reduced[i] = static_cast<std::int32_t>(clamp_mapped(wanted, lengths[i]));
    };
    set(0, schema.mapped_adjacency_bytes);
    set(1, (j + 1) * 4);
    set(2, j * schema.junction_record_bytes);
    set(3, e * schema.edge_record_bytes);
    set(4, 0);
    // Section 7 takes two bytes per edge. It is cut down together with the profile records, and
    // both are left as they are when the network has none.
    if (lengths[5] > 0) {
      set(5, schema.mapped_profile_bytes);
      set(7, e * 2);
    }
    set(8, schema.mapped_edge_chain_bytes);
    set(9, e * 4);
    try {
      derive_file_sections_(paths, lengths, reduced, sections);
      return;
    } catch (const Common::Exception&) {
      sections.close();
    }
  }

  // With every mapped length at zero, all reads go through streams. No further fallback follows,
  // so an exception here reaches the caller.
  derive_file_sections_(paths, lengths, Section_lengths{}, sections);
}

void Network_index::derive_file_sections_(const std::array<std::string, 5>& paths,
                                          const Section_lengths& lengths,
                                          const Section_lengths& mapped_lengths,
                                          File_sections& sections)
{
  // Fails before anything is opened, with an exception that open_file_sections_ catches like a
  // failed mapping, so each fallback can be provoked. A cap of 0 still lets the streams-only
  // attempt pass, as its total of 0 is not above the cap.
  const std::int64_t cap = mappable_byte_cap.load();
  if (cap >= 0) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < section_count; ++i)
      if (lengths[i] > 0)
        total += std::min(mapped_lengths[i], lengths[i]);
    if (total > cap)
      throw Common::File_exception("address space exhausted (test cap)",
                                   Common::component_geodatabase);
  }
  // Offsets come from the full lengths, not the mapped ones: a partly mapped section still
  // occupies its whole place in the file. Empty sections are skipped and stay as they were, so the
  // sections should be closed on entry.
  const auto offsets = section_offsets(lengths);
  for_each_section(sections, [&](std::size_t i, auto& section) {
    if (lengths[i] > 0)
      section.open(paths[static_cast<std::size_t>(section_file[i])], offsets[i],
                   static_cast<std::uint32_t>(lengths[i]),
                   clamp_mapped(mapped_lengths[i], lengths[i]));
  });
}

void Network_index::set_mappable_byte_cap_for_testing(std::int64_t cap)
{
  mappable_byte_cap.store(cap);
}

// ---------------------------------------------------------------- sections

template <typename Element>
void File_section<Element>::open(const std::string& path, std::uint32_t offset,
                                 std::uint32_t byte_length, std::uint32_t mapped_byte_length)
{
  offset_ = offset;
  byte_length_ = byte_length;
  mapped_byte_length_ = std::min(mapped_byte_length, byte_length);
  // Mapping and stream can both be in use. With 1000 bytes of which 400 are mapped, reads of the
  // first 400 come from memory and later ones from the stream; a fully mapped section opens no
  // stream.
  if (mapped_byte_length_ > 0) {
    data_ = mapping_.open(path, offset_, mapped_byte_length_);
    if (!data_) {
      // Readers take a nonzero mapped length as proof that data_ can be read, so it is reset
      // before the exception leaves.
      mapped_byte_length_ = 0;
      corrupt("Network_index::File_section::open");
    }
  }
  if (mapped_byte_length_ < byte_length_) {
    stream_.open(path, std::ios::binary);
    if (!stream_.is_open())
      file_open_error("Network_index::File_section::open");
  }
}

template <typename Element>
void File_section<Element>::close()
{
  offset_ = byte_length_ = mapped_byte_length_ = 0;
  mapping_.close();
  data_ = nullptr;
  if (stream_.is_open())
    stream_.close();
  // Clears error and end-of-file flags left by earlier reads, so that the section can be opened
  // again. Closing a section that was never opened, or only partly, is fine.
  stream_.clear();
}

template <typename Element>
Element File_section<Element>::get_value_from_stream_(std::uint64_t at) const
{
  // Here at is a byte position within the section, not an element index; the section's offset in
  // the file is added for the seek.
  Byte raw[sizeof(Element)];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A read that came short leaves the stream in a failed state, in which the seek would fail
    // too. Without this, one bad read would spoil all later ones.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset_ + at));
    if (!stream_.read(reinterpret_cast<char*>(raw), sizeof(Element)))
      file_io_error("Network_index::File_section::get_value");
  }
  return load_le<Element>(raw);
}

template <typename Element>
const Element* File_section<Element>::get_data_slowly_(std::int32_t position, std::int32_t count,
                                                       std::vector<Element>& scratch) const
{
  const std::int64_t elements = get_element_count();
  // The range is cut at the section's end. With 10 elements, position 8 and count 5, end is 10 and
  // two elements are returned; the caller is not told of the shorter count.
  const std::int64_t end =
      std::min<std::int64_t>(static_cast<std::int64_t>(position) + count, elements);
  const std::int64_t n = std::max<std::int64_t>(end - position, 0);
  const std::uint64_t begin_byte = static_cast<std::uint64_t>(position) * sizeof(Element);
  scratch.resize(static_cast<std::size_t>(n));
  // Taken only when the whole range is mapped. A range that straddles the end of the mapping is
  // read entirely from the stream, which covers the mapped bytes as well.
  if (static_cast<std::uint64_t>(end) * sizeof(Element) <= mapped_byte_length_) {
    // Mapped but not aligned for the element type: copied.
    for (std::int64_t i = 0; i < n; ++i)
      scratch[static_cast<std::size_t>(i)] =
          load_le<Element>(data_ + begin_byte + static_cast<std::uint64_t>(i) * sizeof(Element));
    return scratch.data();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset_ + begin_byte));
    if (!stream_.read(reinterpret_cast<char*>(scratch.data()),
                      static_cast<std::streamsize>(n * sizeof(Element))))
      file_io_error("Network_index::File_section::get_data");
  }
  // Converts each value in place from the file's little-endian bytes; on a little-endian host the
  // values stay the same. The returned pointer refers to scratch and holds until that vector is
  // next changed.
  for (Element& value : scratch)
    value = load_le<Element>(reinterpret_cast<const Byte*>(&value));
  return scratch.data();
}

// The member functions not defined in the header are compiled here for these two element types.
// Another element type would fail to link without a line of its own.
template class File_section<Byte>;
template class File_section<std::int32_t>;

File_sections::~File_sections()
{
  close();
}

void File_sections::close()
{
  // Mappings are released without a lock, so no reader may be at work. Pointers obtained from the
  // mapped bytes or from compact_adjacencies are invalid afterwards; resetting the flag lets a
  // reopened set build its table anew.
  for_each_section(*this, [](std::size_t, auto& section) { section.close(); });
  compact_.reset();
  compact_tried_.store(false, std::memory_order_release);
}

const Compact_adjacency_table* File_sections::compact_adjacencies(const Schema& schema) const
{
  // The acquire load pairs with the release store below, so a thread that sees true also sees the
  // finished table and takes no lock. The second test, under the mutex, stops threads that waited
  // from building it again.
  if (!compact_tried_.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(compact_mutex_);
    if (!compact_tried_.load(std::memory_order_relaxed)) {
      try {
        compact_ = Compact_adjacency_table::build(schema, *this);
      } catch (const std::bad_alloc&) {
        // The table only saves time: without the memory for it the
        // records answer every query.
        compact_.reset();
      }
      // Also set after running out of memory, so the null result is remembered and the build is
      // not repeated until close. Any other exception skips this line, and the next caller tries
      // again.
      compact_tried_.store(true, std::memory_order_release);
    }
  }
  return compact_.get();
}

std::uint32_t File_sections::get_mapped_byte_length(std::size_t wanted) const
{
  // An index outside 0 to 15 matches no section and gives 0.
  std::uint32_t length = 0;
  for_each_section(*this, [&](std::size_t i, const auto& section) {
    if (i == wanted)
      length = section.get_mapped_byte_length();
  });
  return length;
}

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
