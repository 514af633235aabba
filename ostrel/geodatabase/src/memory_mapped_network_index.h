// The index files of a network dataset: where they lie, the schema file
// that describes them, and the sixteen sections of the five data files,
// memory-mapped as far as the process can afford and read through file
// streams beyond that.
//
// The files come with the geodatabase from outside, so the paths are built
// only from the file-name part of the geodatabase path and a network name
// without separators, and every length the schema gives is checked against
// the files before anything is mapped: a section past its file's end would
// otherwise be mapped beyond it.
//
// Threads: open runs on one thread; afterwards any number of threads may
// read one File_sections. Mapped reads take no lock; stream reads hold the
// section's own mutex from the seek to the end of the read.
#pragma once

#include "memory_mapped_network_index_codecs.h"

#include "common/memory_mapped_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Memory_mapped_network_index {

constexpr std::size_t section_count = 16;
using Section_lengths = std::array<std::int32_t, section_count>;

struct Schema {
  std::int32_t version = -1;
  std::int32_t max_junction_eid = -1;
  std::int32_t max_edge_eid = -1;
  std::int32_t max_turn_eid = -1;
  std::int32_t max_valence = -1;
  // (last eid, hierarchy value), ascending eids.
  std::vector<std::pair<std::int32_t, std::int32_t>> junction_hierarchy_ranges;
  std::vector<std::pair<std::int32_t, std::int32_t>> edge_hierarchy_ranges;
  std::vector<std::int32_t> junction_restriction_ids;
  std::vector<std::int32_t> edge_restriction_ids;
  std::vector<std::int32_t> turn_restriction_ids;
  std::int32_t junction_sparse_count = -1;
  std::int32_t edge_sparse_count = -1;
  std::int32_t turn_sparse_count = -1;
  bool junction_sparse = false;
  bool edge_sparse = false;
  bool turn_sparse = false;
  Source_defs source_defs;
  // Negative: the network has no historical traffic.
  std::int32_t max_historical_profile_id = -1;
  double max_base_travel_seconds = -1.0;
  std::int32_t max_adjacency_record_bytes = -1;
  std::int32_t max_edge_chain_record_bytes = -1;
  std::int32_t mapped_adjacency_bytes = -1;
  std::int32_t mapped_profile_bytes = -1;
  std::int32_t mapped_edge_chain_bytes = -1;
  std::int32_t junction_record_bytes = 0;
  std::int32_t edge_record_bytes = 0;
  std::int32_t turn_record_bytes = 0;
  std::vector<Weight_codec> junction_weight_codecs;
  std::vector<Weight_codec> edge_weight_codecs;
  std::vector<Weight_codec> turn_weight_codecs;
  Historical_profile_codec historical_profile_codec;
};

// One section of one data file, of bytes or of int32 values.
template <typename Element>
class File_section {
public:
  File_section() = default;
  File_section(const File_section&) = delete;
  File_section& operator=(const File_section&) = delete;

  // Maps the leading mapped_byte_length bytes and opens a stream for the
  // rest. Transportation_network_file_open_exception
  // "Network_index::File_section::open" when the stream cannot be opened.
  void open(const std::string& path, std::uint32_t offset, std::uint32_t byte_length,
            std::uint32_t mapped_byte_length);
  void close();

  // Indexes inside the section; unchecked. Stream reads that come short
  // raise Transportation_network_file_io_exception
  // "Network_index::File_section::get_value".
  Element get_value(std::int32_t index) const;
  // Count elements from position, fewer at the section's end when read
  // through the stream ("Network_index::File_section::get_data").
  const Element* get_little_endian_data(std::int32_t position, std::int32_t count,
                                        std::vector<Element>& scratch) const;

  std::uint32_t get_offset() const { return offset_; }
  std::uint32_t get_byte_length() const { return byte_length_; }
  std::uint32_t get_mapped_byte_length() const { return mapped_byte_length_; }
  std::int32_t get_element_count() const
  {
    return static_cast<std::int32_t>(byte_length_ / sizeof(Element));
  }

private:
  std::uint32_t offset_ = 0;
  std::uint32_t byte_length_ = 0;
  std::uint32_t mapped_byte_length_ = 0;
  Common::Memory_mapped_file mapping_;
  const Byte* data_ = nullptr;
  mutable std::ifstream stream_;
  mutable std::mutex mutex_;
};

struct File_sections {
  File_section<Byte> adjacency_records;
  File_section<std::int32_t> adjacency_offsets;
  File_section<Byte> junction_weight_records;
  File_section<Byte> edge_weight_records;
  File_section<Byte> turn_weight_records;
  File_section<Byte> profile_records;
  File_section<std::int32_t> profile_block_offsets;
  File_section<Byte> edge_profile_offsets;
  File_section<Byte> edge_chain_records;
  File_section<std::int32_t> edge_chain_offsets;
  File_section<std::int32_t> junction_source_handles;
  File_section<std::int32_t> junction_eids_by_handle;
  File_section<std::int32_t> edge_chain_eids_by_handle;
  File_section<std::int32_t> turn_source_handles;
  File_section<std::int32_t> turn_eid_lists;
  File_section<std::int32_t> turn_eid_list_starts;

  File_sections() = default;
  File_sections(const File_sections&) = delete;
  File_sections& operator=(const File_sections&) = delete;
  ~File_sections() { close(); }
  void close();
  // The mapped length of section 0 to 15, for tests and diagnostics.
  std::uint32_t get_mapped_byte_length(std::size_t section) const;
};

// The base path of a network's index files: the geodatabase path with the
// extension of its file-name part replaced by "tn" (appended when it has
// none), a separator, and the network name. Names holding a separator or
// "..", or empty ones, raise Transportation_network_file_open_exception
// "Network_index::open": they would lead out of the index directory.
std::string network_index_base_path(const std::string& geodatabase_path,
                                    const std::string& network_name);

class Network_index {
public:
  // Reads the schema and opens the sections: fully mapped, else the
  // hierarchy's upper levels mapped, else through streams only.
  static void open(const std::string& base_path, Schema& schema, File_sections& sections);

  static void read_schema_file_(std::istream& in, Schema& schema, Section_lengths& lengths);
  static void open_file_sections_(const std::string& base_path, const Schema& schema,
                                  const Section_lengths& lengths, File_sections& sections);
  static void derive_file_sections_(const std::array<std::string, 5>& paths,
                                    const Section_lengths& lengths,
                                    const Section_lengths& mapped_lengths, File_sections& sections);

  static unsigned read_byte_(std::istream& in);
  static std::int32_t read_int32_(std::istream& in);
  static double read_double_(std::istream& in);
  static void read_byte_vector_(std::istream& in, std::vector<Byte>& out);
  static void read_int32_vector_(std::istream& in, std::vector<std::int32_t>& out);

  // A test hook: mappings of more bytes in all than this fail as an
  // exhausted address space would (negative: no cap). Not for production.
  static void set_mappable_byte_cap_for_testing(std::int64_t cap);
};

} // namespace Memory_mapped_network_index
} // namespace Geodatabase
} // namespace Wexo_ostrel
