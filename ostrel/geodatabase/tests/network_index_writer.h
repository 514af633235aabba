// Writes a network's index files (the schema and the five data files) from a
// small description, each section either given byte for byte or filled
// with a pattern that tells every element apart; a scratch folder for them;
// and a cap that makes the index's mappings fail. Only readers of these
// files exist in the library, so the tests and the benchmark make their
// files here.
#pragma once

#include "memory_mapped_network_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace network_index_test {

using namespace Wexo_ostrel::Geodatabase::Memory_mapped_network_index;
using Bytes = std::vector<Byte>;
namespace fs = std::filesystem;

template <typename T>
inline void put(Bytes& out, T value)
{
  Byte raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.insert(out.end(), raw, raw + sizeof(T));
}

constexpr bool int32_section[section_count] = {false, true, false, false, false, false, true, false,
                                               false, true, true,  true,  true,  true,  true, true};
constexpr int file_of[section_count] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4};
const char* const suffixes[5] = {"_adjacencies", "_weight_values", "_historical_traffic",
                                 "_edge_chains", "_source_data"};

// The pattern value of element k of section i.
inline std::int32_t pattern(std::size_t i, std::int32_t k)
{
  return int32_section[i]
             ? static_cast<std::int32_t>(i) * 100000 + k
             : static_cast<std::int32_t>((i * 31 + static_cast<std::size_t>(k)) & 0xFF);
}

// The integer form written from its table, most significant byte first.
inline void put_int(Bytes& out, std::uint32_t v)
{
  if (v < 0x80) {
    out.push_back(static_cast<Byte>(v));
  } else if (v < 0x4000) {
    out.push_back(static_cast<Byte>(0x80 | v >> 8));
    out.push_back(static_cast<Byte>(v));
  } else if (v < 0x200000) {
    out.push_back(static_cast<Byte>(0xC0 | v >> 16));
    out.push_back(static_cast<Byte>(v >> 8));
    out.push_back(static_cast<Byte>(v));
  } else {
    out.push_back(static_cast<Byte>(0xE0 | v >> 24));
    out.push_back(static_cast<Byte>(v >> 16));
    out.push_back(static_cast<Byte>(v >> 8));
    out.push_back(static_cast<Byte>(v));
  }
}

// A float64 weight definition (type 4) with its compression hint.
inline Bytes float64_def_bytes(int hint, const std::vector<double>& values)
{
  Bytes out{static_cast<Byte>(4 | hint << 3)};
  put<std::int32_t>(out, static_cast<std::int32_t>(values.size()));
  for (double v : values)
    put<double>(out, v);
  return out;
}

// One entry of a junction's adjacency record: its edge and other junction
// and its flag bytes (the last-entry bit is set by the writer).
struct Adjacency_entry {
  std::int32_t edge;
  std::int32_t junction;
  Bytes flags;
};

// A junction's adjacency record: each entry's eids relative to the list's
// largest (the largest as itself), then its flags; then any turn records.
inline Bytes adjacency_record_bytes(const std::vector<Adjacency_entry>& entries,
                                    const Bytes& turns = {})
{
  std::int32_t top_edge = 0, top_junction = 0;
  for (const Adjacency_entry& e : entries) {
    top_edge = std::max(top_edge, e.edge);
    top_junction = std::max(top_junction, e.junction);
  }
  Bytes out;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Adjacency_entry& e = entries[k];
    put_int(out, static_cast<std::uint32_t>(e.edge == top_edge ? e.edge : top_edge - e.edge));
    put_int(out, static_cast<std::uint32_t>(
                     e.junction == top_junction ? e.junction : top_junction - e.junction));
    Bytes flags = e.flags;
    if (k + 1 == entries.size())
      flags[0] = static_cast<Byte>(flags[0] | 0x04);
    out.insert(out.end(), flags.begin(), flags.end());
  }
  out.insert(out.end(), turns.begin(), turns.end());
  return out;
}

inline Bytes weight_def_bytes(int type, int hint, std::vector<std::int32_t> values,
                              bool min = false, bool max = false)
{
  Bytes out{static_cast<Byte>(type | hint << 3 | (min ? 0x20 : 0) | (max ? 0x40 : 0))};
  if (type >= 2) {
    put<std::int32_t>(out, static_cast<std::int32_t>(values.size()));
    for (std::int32_t v : values)
      put<std::int32_t>(out, v);
  }
  return out;
}

// A network's index files as written: the schema fields and the number of
// elements of each section.
struct Index_files {
  std::int32_t version = 3;
  std::int32_t max_junction_eid = 4;
  std::int32_t max_edge_eid = 3;
  std::int32_t max_turn_eid = 1;
  std::int32_t max_valence = 3;
  std::vector<std::pair<std::int32_t, std::int32_t>> junction_ranges{{2, 0}, {4, 1}};
  std::vector<std::pair<std::int32_t, std::int32_t>> edge_ranges{{1, 0}, {3, 1}};
  // Weight definitions per element type (junction, edge, turn), each as the
  // schema stores it; all three lists the same length. By default one
  // weight: a junction flag, an edge byte, no turn value.
  std::array<std::vector<Bytes>, 3> weight_defs;
  std::vector<std::int32_t> junction_restrictions{7};
  std::vector<std::int32_t> edge_restrictions{3, 4};
  std::vector<std::int32_t> turn_restrictions{};
  // (element type, first, last); below version 3 the first is not stored.
  std::vector<Source_def> sources{{1, 0, 2}, {0, 1, 4}};
  std::int32_t max_profile_id = 40;
  double max_base_seconds = 3600.0;
  std::int32_t section_count_field = 16;
  std::int32_t max_adjacency_record_bytes = 20;
  std::int32_t max_edge_chain_record_bytes = 24;
  std::int32_t mapped_adjacency_bytes = 10;
  std::int32_t mapped_profile_bytes = 6;
  std::int32_t mapped_edge_chain_bytes = 12;
  std::array<std::int32_t, 3> sparse_counts{0, 2, 0};
  std::array<Byte, 3> sparse_flags{0, 1, 0};
  // Sections given byte for byte; the others hold the pattern.
  std::array<std::optional<Bytes>, section_count> contents;
  // Elements per section (bytes, or int32 values) of pattern sections.
  std::array<std::int32_t, section_count> elements{40, 5, 4, 3, 0, 30, 1, 6,
                                                   48, 3, 4, 4, 3, 1,  2, 2};
  // Stored lengths that differ from the content, to damage a schema.
  std::array<std::int32_t, section_count> length_adjustment{};

  Index_files();

  std::int32_t byte_length(std::size_t i) const
  {
    return contents[i] ? static_cast<std::int32_t>(contents[i]->size())
                       : elements[i] * (int32_section[i] ? 4 : 1);
  }
};

inline Index_files::Index_files()
    : weight_defs{{{weight_def_bytes(1, 0, {}, false, true)},
                   {weight_def_bytes(2, 0, {0, 200})},
                   {weight_def_bytes(0, 0, {})}}}
{
}

// The files of a network with adjacencies and edge weights only: no turns,
// restrictions, sources, profiles or edge chains, everything mapped. The
// caller sets the eids, ranges and weight definitions.
inline Index_files adjacency_only_files(const Bytes& records, const Bytes& offsets,
                                        const Bytes& edge_weights, std::int32_t longest_record)
{
  Index_files f;
  f.max_turn_eid = 0;
  f.junction_restrictions.clear();
  f.edge_restrictions.clear();
  f.turn_restrictions.clear();
  f.sources.clear();
  f.sparse_flags = {0, 0, 0};
  f.sparse_counts = {0, 0, 0};
  f.max_profile_id = -1;
  f.elements.fill(0);
  f.contents[0] = records;
  f.contents[1] = offsets;
  f.contents[3] = edge_weights;
  f.max_adjacency_record_bytes = longest_record;
  f.max_edge_chain_record_bytes = 0;
  f.mapped_adjacency_bytes = static_cast<std::int32_t>(records.size());
  return f;
}

inline Bytes schema_bytes(const Index_files& f)
{
  Bytes out;
  put(out, f.version);
  for (std::int32_t v : {f.max_junction_eid, f.max_edge_eid, f.max_turn_eid, f.max_valence})
    put(out, v);
  for (const auto* ranges : {&f.junction_ranges, &f.edge_ranges}) {
    put<std::int32_t>(out, static_cast<std::int32_t>(ranges->size()));
    for (const auto& range : *ranges) {
      put(out, range.first);
      put(out, range.second);
    }
  }
  put<std::int32_t>(out, static_cast<std::int32_t>(f.weight_defs[0].size()));
  for (const auto& of_type : f.weight_defs)
    for (const Bytes& def : of_type) {
      put<std::int32_t>(out, static_cast<std::int32_t>(def.size()));
      out.insert(out.end(), def.begin(), def.end());
    }
  for (const auto* ids : {&f.junction_restrictions, &f.edge_restrictions, &f.turn_restrictions}) {
    put<std::int32_t>(out, static_cast<std::int32_t>(ids->size()));
    for (std::int32_t id : *ids)
      put(out, id);
  }
  if (f.version == 3) {
    for (std::int32_t count : f.sparse_counts)
      put(out, count);
    for (Byte flag : f.sparse_flags)
      out.push_back(flag);
  }
  put<std::int32_t>(out, static_cast<std::int32_t>(f.sources.size()));
  for (const Source_def& source : f.sources) {
    if (f.version == 3) {
      out.push_back(static_cast<Byte>(source.element_type));
      put(out, source.first_object_id);
    } else {
      put(out, source.element_type);
    }
    put(out, source.last_object_id);
  }
  put(out, f.max_profile_id);
  put(out, f.max_base_seconds);
  put(out, f.section_count_field);
  if (f.version >= 2) {
    for (std::size_t i = 0; i < section_count; ++i)
      put<std::int32_t>(out, f.byte_length(i) + f.length_adjustment[i]);
    for (std::int32_t v :
         {f.max_adjacency_record_bytes, f.max_edge_chain_record_bytes, f.mapped_adjacency_bytes,
          f.mapped_profile_bytes, f.mapped_edge_chain_bytes})
      put(out, v);
  } else {
    // Fifteen lengths: 0-5, the two profile offset sections as one, the
    // source data 10-12, the edge chains, then the turn source data.
    const auto length = [&](std::size_t i) { return f.byte_length(i) + f.length_adjustment[i]; };
    for (std::size_t i = 0; i < 6; ++i)
      put<std::int32_t>(out, length(i));
    put<std::int32_t>(out, length(6) + length(7));
    for (std::size_t i : {10, 11, 12, 8, 9, 13, 14, 15})
      put<std::int32_t>(out, length(i));
  }
  return out;
}

class Temp_dir {
public:
  Temp_dir()
  {
    std::random_device device;
    path_ = fs::temp_directory_path() / ("gavlin_network_index_" + std::to_string(device()));
    fs::create_directories(path_);
  }
  ~Temp_dir()
  {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string base() const { return (path_ / "Streets_ND").string(); }

private:
  fs::path path_;
};

// Writes the schema and the five data files at the base.
inline void write_files(const std::string& base, const Index_files& f,
                        std::int64_t cut_last_file = 0)
{
  const Bytes schema = schema_bytes(f);
  std::ofstream(base + "_schema", std::ios::binary)
      .write(reinterpret_cast<const char*>(schema.data()),
             static_cast<std::streamsize>(schema.size()));
  Bytes files[5];
  for (std::size_t i = 0; i < section_count; ++i)
    if (f.contents[i])
      files[file_of[i]].insert(files[file_of[i]].end(), f.contents[i]->begin(),
                               f.contents[i]->end());
    else
      for (std::int32_t k = 0; k < f.elements[i]; ++k) {
        if (int32_section[i])
          put<std::int32_t>(files[file_of[i]], pattern(i, k));
        else
          files[file_of[i]].push_back(static_cast<Byte>(pattern(i, k)));
      }
  files[4].resize(
      static_cast<std::size_t>(static_cast<std::int64_t>(files[4].size()) - cut_last_file));
  for (int file = 0; file < 5; ++file)
    std::ofstream(base + suffixes[file], std::ios::binary)
        .write(reinterpret_cast<const char*>(files[file].data()),
               static_cast<std::streamsize>(files[file].size()));
}

struct Cap_guard {
  explicit Cap_guard(std::int64_t cap) { Network_index::set_mappable_byte_cap_for_testing(cap); }
  ~Cap_guard() { Network_index::set_mappable_byte_cap_for_testing(-1); }
};

} // namespace network_index_test
