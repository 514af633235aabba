// One reference record as the matcher sees it: an id, field texts by field
// number and a geometry. The record cursor reads them from the index; a
// virtual row computes them from its data fields.
#pragma once

#include "geometry/point_2d.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {
class Geometry;
} // namespace Geometry

namespace Geocoding {

class Database_record {
public:
  virtual ~Database_record() = default;
  virtual std::uint32_t get_id() = 0;
  // Fills text with the field's text; false when the record has none.
  virtual bool get_value(std::uint32_t field, std::wstring& text) = 0;
  // The same text without a copy where the record keeps it: a pointer into
  // the record's own storage, valid until the record changes or goes, or
  // else to scratch filled by get_value; null when get_value would fail.
  virtual const std::wstring* get_value_view(std::uint32_t field, std::wstring& scratch)
  {
    return get_value(field, scratch) ? &scratch : nullptr;
  }
  virtual bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) = 0;
  // The same geometry without taking a share where the record holds it: a
  // pointer to the record's own pointer, valid until the record changes or
  // goes, or else to scratch filled by get_geometry; null when get_geometry
  // would fail. Readers of many records use it so that no reference count
  // is touched per record.
  virtual const std::shared_ptr<Geometry::Geometry>*
  get_geometry_view(std::shared_ptr<Geometry::Geometry>& scratch)
  {
    return get_geometry(scratch) ? &scratch : nullptr;
  }
  // The x, y of the first and of the last vertex of the record's geometry
  // when that is a multipath with vertices; false otherwise (no geometry,
  // another kind, no vertices). A record whose store can say where a
  // shape starts and ends answers without making the geometry, so that a
  // search that passes most records over by their ends builds few
  // geometries; this one reads the geometry.
  virtual bool get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last);
  // The same ends where the record keeps them beside the geometry that
  // get_geometry_view lends (see Held_geometry); false at no cost where it
  // keeps none. A reader that has the geometry already takes the ends from
  // here rather than from the geometry's vertex storage.
  virtual bool get_kept_path_ends(Geometry::Point_2D&, Geometry::Point_2D&) { return false; }
  // A box holding every vertex of the record's geometry where its store
  // tells one without making the geometry (it may be larger than the
  // geometry's own extent); false where it cannot, at no cost. A nearest
  // search skips the records whose box lies farther than its best answer.
  virtual bool get_stored_bounds(Geometry::Point_2D&, Geometry::Point_2D&) { return false; }
  // A new geometry equal to get_geometry's where the record's store makes
  // it from what a search already read, without reading the record again;
  // null where it cannot, at no cost. The record does not keep it.
  virtual std::shared_ptr<Geometry::Geometry> get_stored_geometry() { return nullptr; }

protected:
  // A geometry a record keeps, together with its path's two ends, which
  // are taken whenever a geometry is set. A record holding a built
  // geometry answers get_path_ends from here: a search that passes most
  // records over by their ends then reads the record alone, not the
  // geometry and its vertex storage as well. Records place it first among
  // their members, so that the ends share a cache line with the record's
  // start.
  class Held_geometry {
  public:
    Held_geometry() = default;
    explicit Held_geometry(std::shared_ptr<Geometry::Geometry> geometry)
    {
      set(std::move(geometry));
    }
    void set(std::shared_ptr<Geometry::Geometry> geometry);
    const std::shared_ptr<Geometry::Geometry>& get() const { return geometry_; }
    explicit operator bool() const { return static_cast<bool>(geometry_); }
    // As Database_record::get_path_ends for the held geometry.
    bool get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) const
    {
      if (!has_ends_)
        return false;
      first = first_;
      last = last_;
      return true;
    }

  private:
    Geometry::Point_2D first_;
    Geometry::Point_2D last_;
    bool has_ends_ = false;
    std::shared_ptr<Geometry::Geometry> geometry_;
  };

  // The ends get_path_ends tells for a geometry (null: none).
  static bool path_ends_of(const Geometry::Geometry* geometry, Geometry::Point_2D& first,
                           Geometry::Point_2D& last);

  Database_record() = default;
  Database_record(const Database_record&) = default;
  Database_record& operator=(const Database_record&) = default;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
