// The spatial reference of a geometry column as the geodatabase keeps it:
// the geometry engine's spatial reference (with the column's precision
// grid) and the id under which the database registers it. The id is 0
// while the reference is not registered; check_custom_srid finds the
// database's row for it, or registers one.
#pragma once

#include "geometry/spatial_reference.h"
#include "geometry/spatial_reference_precision_descriptor.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;

class Spatial_ref {
public:
  // Takes the reference's grid and its well-known id as the srid.
  static std::shared_ptr<Spatial_ref>
  initialize(const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference);
  static std::shared_ptr<Spatial_ref> init() { return std::make_shared<Spatial_ref>(); }
  // Codes below 1 and the text "undefined" give a local reference without a
  // unit. Bad_xml_exception for a code or text the library does not know:
  // an empty reference would be written out as a column without one.
  static std::shared_ptr<Spatial_ref> create(Geometry::Spatial_reference::Code code);
  static std::shared_ptr<Spatial_ref> create(const std::string& text);

  // The latest well-known id when there is one, else the original.
  int get_wkid() const { return latest_wkid_ != 0 ? latest_wkid_ : wkid_; }

  int get_srid() const { return srid_; }
  void set_srid(int srid) { srid_ = srid; }
  const Geometry::Spatial_reference_precision_descriptor& get_precision() const
  {
    return precision_;
  }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_ref() const { return spatial_ref_; }
  // Takes the srid (and well-known id) of the database's row with the same
  // text, grid and tolerances, inserting the row first when there is none.
  void check_custom_srid(std::shared_ptr<Database>& db);

private:
  bool find_row_(Database& db);

  int srid_ = 0;
  int wkid_ = 0;
  int latest_wkid_ = 0;
  std::string text_;
  Geometry::Spatial_reference_precision_descriptor precision_;
  std::shared_ptr<Geometry::Spatial_reference> spatial_ref_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
