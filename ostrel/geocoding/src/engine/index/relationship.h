// Relationships of a locator index (".REL", ".WDR" and ".STR" items): for
// each id of one index element, a list of ids of another, compressed by
// runs and pairs. The list of an id is handed out as a result browser that
// holds its own copy of the list's words.
//
// Threading: one thread at a time per relationship (reads move the link
// array's block cache); an enumerator belongs to the caller that asked.
#pragma once

#include "engine/index/compressed_storage.h"
#include "engine/index/memory_manager.h"
#include "engine/results_browser.h"
#include "storage/bit_stream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

// Reads a field count and that many field indexes, each mapped through
// field_map, as the headers of index items hold them. Throws
// Unsupported_file_format_exception for an index outside the map or a
// count the item cannot hold.
void read_mapped_fields(Bit_stream& stream, const std::vector<std::uint32_t>& field_map,
                        std::vector<std::uint32_t>& fields);

class Relationship {
public:
  virtual ~Relationship() = default;
  virtual std::uint32_t num_ids() = 0;
  // The linked ids of id; an empty browser for an id the relationship does
  // not have.
  virtual std::shared_ptr<Search_results> get_links(std::uint32_t id) = 0;
  virtual std::uint32_t num_fields() const = 0;
  // The configuration field position of the relationship's field; throws
  // std::out_of_range "Field position is out of range" past the last.
  virtual std::uint32_t get_field(std::uint32_t position) const = 0;
};

// The ids of one link list. Entry words: an id (below 0x80000000); a run
// (0xFFFFFFFF, first id, count); a pair (bit 31 set over the first id).
class Comp_id_enum final : public Search_results {
public:
  // The words must be whole: every run marker followed by its two words.
  explicit Comp_id_enum(std::vector<std::uint32_t> words);

  void reset() override;
  // Writes the id and clears the item's other members.
  bool next(Search_result_item* item) override;
  // Whether the entries not yet counted hold an id; counting moves to the
  // end, so a second call without reset() answers false.
  bool has_results() const override;
  std::shared_ptr<Search_results> clone() const override;

private:
  std::vector<std::uint32_t> words_;
  // Ids still to produce from the current run or pair, and the one
  // produced last from it.
  std::uint32_t chain_ = 0;
  std::uint32_t current_ = 0;
  std::size_t pos_ = 0;
  mutable std::size_t counted_pos_ = 0;
};

class Relationship_impl final : public Relationship, public Memory_consumer_proxy {
public:
  // Reads the field indexes of a relationship stream's header from its
  // start, mapped through field_map. Throws
  // Unsupported_file_format_exception for an index outside the map.
  static void get_fields(Bit_stream& stream, const std::vector<std::uint32_t>& field_map,
                         std::vector<std::uint32_t>& fields);

  // The stream stands at its start.
  void initialize(std::shared_ptr<Bit_stream> stream, const std::vector<std::uint32_t>& field_map);

  std::uint32_t num_ids() override { return num_ids_; }
  std::shared_ptr<Search_results> get_links(std::uint32_t id) override;
  std::uint32_t num_fields() const override { return static_cast<std::uint32_t>(fields_.size()); }
  std::uint32_t get_field(std::uint32_t position) const override;

protected:
  Memory_consumer* _mc_get_child_consumer() override { return &links_; }
  std::uint32_t _mc_get_own_consumption() override;

private:
  std::shared_ptr<Bit_stream> stream_;
  Compressed_storage_uint32 links_;
  std::uint32_t num_ids_ = 0;
  std::vector<std::uint32_t> fields_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
