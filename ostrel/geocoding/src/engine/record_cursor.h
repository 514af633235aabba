// The reader that turns the record ids of a search into reference records.
// A record reads its field texts (through the reverse relationship, and the
// field's dictionary where the index keeps the values as key ids) and its
// geometry lazily, each at most once, so that the parser pays only for the
// fields its matchers look at. An envelope can restrict the records to
// those whose stored extent meets it.
//
// Ownership: the cursor must be held by a shared pointer; every record it
// hands out keeps the cursor alive, so records outlive the search result
// that produced them.
//
// Threading: one thread at a time (reading moves the index's caches).
#pragma once

#include "engine/database_record.h"
#include "engine/results_browser.h"

#include "geometry/envelope.h"
#include "geometry/spatial_reference.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Data_manager;
class Dictionary;
class Geometry_storage;
class Relationship_reverse;

class Record_cursor {
public:
  virtual ~Record_cursor() = default;
  virtual void reset() = 0;
  // The next record; false, leaving out alone, when the ids are exhausted.
  virtual bool next(std::shared_ptr<Database_record>& out) = 0;
  // Throws std::runtime_error "Spatial reference is not defined" when the
  // index stores no geometries.
  virtual std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() = 0;
};

class Record_cursor_impl final : public Record_cursor,
                                 public std::enable_shared_from_this<Record_cursor_impl> {
public:
  // Reads the index layout: the first geometry storage and its field, the
  // first reverse relationship, and for each field its column and its
  // dictionary. Throws std::runtime_error "Cannot find geometry ID via
  // reverse relationship" when the index has no reverse relationship.
  void initialize(const std::shared_ptr<Data_manager>& data_manager);

  // Starts over on a new list of record ids, unfiltered.
  void set_search_result(std::shared_ptr<Search_results> browser);
  // The same, skipping records whose stored extent misses the envelope
  // (no filtering when the index stores no geometries).
  void set_search_result(std::shared_ptr<Search_results> browser,
                         const Geometry::Envelope& envelope);

  void reset() override;
  // Throws std::runtime_error "Cannot find geometry ID via reverse
  // relationship" for an id whose geometry number cannot be read.
  bool next(std::shared_ptr<Database_record>& out) override;
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() override;

  // One field text of one record: false for a field outside the layout,
  // the geometry field and failed reads; true with an empty text for a
  // field no column holds.
  bool get_field_value(std::uint32_t record, std::uint32_t field, std::wstring& text);
  // A new geometry; false without a geometry storage or for a number past it.
  bool get_geometry(std::uint32_t geometry_id, std::shared_ptr<Geometry::Geometry>& out);
  // The ends of the polyline get_geometry would make, where the storage
  // tells them without making it; false otherwise.
  bool get_polyline_ends(std::uint32_t geometry_id, Geometry::Point_2D& first,
                         Geometry::Point_2D& last);
  // A box around the geometry get_geometry would make, where the storage
  // keeps one; false otherwise.
  bool get_record_bounds(std::uint32_t geometry_id, Geometry::Point_2D& lower,
                         Geometry::Point_2D& upper);
  // The geometry get_geometry would make, where the storage makes it from
  // what it holds; null otherwise.
  std::shared_ptr<Geometry::Geometry> get_held_geometry(std::uint32_t geometry_id);

  std::uint32_t field_count() const { return field_count_; }
  std::uint32_t geometry_field() const { return geometry_field_; }

private:
  std::shared_ptr<Search_results> browser_;
  Geometry::Envelope filter_envelope_;
  bool filter_ = false;
  std::shared_ptr<Relationship_reverse> reverse_;
  std::shared_ptr<Geometry_storage> storage_;
  std::uint32_t geometry_field_ = 0;
  std::uint32_t field_count_ = 0;
  std::vector<std::shared_ptr<Dictionary>> dictionaries_by_field_;
  std::vector<std::int32_t> columns_by_field_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
