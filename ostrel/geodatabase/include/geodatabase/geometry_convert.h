// The spatial reference of a geometry column as the geodatabase keeps it:
// the geometry engine's spatial reference (with the column's precision
// grid) and the id under which the database registers it. The id is 0
// while the reference is not registered; check_custom_srid finds the
// database's row for it, or registers one.
#pragma once

#include "geometry/envelope_2d.h"
#include "geometry/spatial_reference.h"
#include "geometry/spatial_reference_precision_descriptor.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Xml_reader;
class Xml_writer;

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
  int get_latest_wkid() const { return latest_wkid_; }
  int get_vcs_wkid() const { return vcs_wkid_; }
  int get_latest_vcs_wkid() const { return latest_vcs_wkid_; }
  // 0 neither geographic nor projected, 1 geographic, 2 projected.
  int get_coordinate_system_type() const { return coordinate_system_type_; }
  std::string get_coordsys() const { return text_; }
  void set_coordsys(std::string text) { text_ = std::move(text); }
  // The extent of the data; empty when there is none.
  const Geometry::Envelope_2D& get_extent() const { return extent_; }
  void set_extent(const Geometry::Envelope_2D& extent) { extent_ = extent; }
  double get_x_origin() const { return precision_.get_false_x(); }
  double get_y_origin() const { return precision_.get_false_y(); }
  double get_xy_scale() const { return precision_.get_xy_units(); }
  double get_z_origin() const { return precision_.get_false_z(); }
  double get_z_scale() const { return precision_.get_z_units(); }
  double get_m_origin() const { return precision_.get_false_m(); }
  double get_m_scale() const { return precision_.get_m_units(); }
  double get_xy_tolerance() const;
  double get_z_tolerance() const;
  double get_m_tolerance() const;

  // The "Extent" and "SpatialReference" elements of a geometry field; a
  // non-empty extent carries the spatial reference inside it as well.
  void write(Xml_writer& writer) const;
  // Bad_xml_exception for elements out of place or a precision kind that
  // is neither "true" nor "false".
  void read(Xml_reader& reader);
  void write_spatial_ref_(Xml_writer& writer) const;
  void read_spatial_ref_(Xml_reader& reader);

  int get_srid() const { return srid_; }
  void set_srid(int srid) { srid_ = srid; }
  const Geometry::Spatial_reference_precision_descriptor& get_precision() const
  {
    return precision_;
  }
  // Made from the text and the grid at the first call when the reference
  // was read from a document; empty when the text names nothing.
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_ref() const;
  // Takes the srid (and well-known id) of the database's row with the same
  // text, grid and tolerances, inserting the row first when there is none.
  // Both lookups change this object: copy it first when it is shared.
  void check_custom_srid(std::shared_ptr<Database>& db);
  // Takes the srid, grid and tolerances registered for the table's geometry
  // column; nothing changes when the database has no layer table or row.
  void check_srid(std::shared_ptr<Database>& db, const std::string& table);

private:
  bool find_row_(Database& db);

  int srid_ = 0;
  int wkid_ = 0;
  int latest_wkid_ = 0;
  int vcs_wkid_ = 0;
  int latest_vcs_wkid_ = 0;
  int coordinate_system_type_ = 0;
  std::string text_;
  Geometry::Envelope_2D extent_;
  Geometry::Spatial_reference_precision_descriptor precision_;
  // The engine's reference, made at most once: the first request may come
  // from several threads at once (queries of one network's source tables
  // from parallel route solves), and every one of them must get the one
  // made, never an object another thread is replacing. Copies read it the
  // same way.
  class Published_reference {
  public:
    Published_reference() = default;
    Published_reference(const Published_reference& other) : value_(other.load()) {}
    Published_reference& operator=(const Published_reference& other)
    {
      store(other.load());
      return *this;
    }
    std::shared_ptr<Geometry::Spatial_reference> load() const;
    void store(std::shared_ptr<Geometry::Spatial_reference> reference);
    // The reference already published when there is one, else made.
    std::shared_ptr<Geometry::Spatial_reference>
    publish(std::shared_ptr<Geometry::Spatial_reference> made);

  private:
    std::shared_ptr<Geometry::Spatial_reference> value_;
  };
  mutable Published_reference spatial_ref_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
