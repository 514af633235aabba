// The area of interest of a replica: a geometry stored as a fragment of
// markup inside the replica document, with its extent and spatial
// reference when the fragment holds them. The fragment is kept exactly as
// read (entities undecoded), so that writing it back reproduces the same
// markup and never turns escaped text from a service into elements.
#pragma once

#include "geodatabase/geometry_convert.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry.h"
#include "geometry/multi_point.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

class Xml_reader;
class Xml_writer;

class Query_geometry {
public:
  Query_geometry() = default;

  // On a "QueryGeometry" element: the fragment is appended to the text and
  // the geometry, extent and spatial reference read from it; the reader
  // then stands on the next element, which must exist. Any other element
  // is left alone. Bad_xml_exception for a fragment out of order.
  void read(Xml_reader& reader);
  // An empty element without text; else the fragment as markup.
  void write(Xml_writer& writer) const;

  std::shared_ptr<Geometry::Geometry> get_geometry_() const { return geometry_; }
  const Geometry::Envelope_2D& get_extent() const { return extent_; }
  const std::string& get_text() const { return text_; }
  bool get_has_id() const { return has_id_; }
  bool get_has_z() const { return has_z_; }
  bool get_has_m() const { return has_m_; }
  // The geometry engine's reference of the fragment; empty without one.
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_ref() const;
  // The geometry projected into the target when both references are known
  // and differ; otherwise the geometry itself.
  std::shared_ptr<Geometry::Geometry>
  get_geometry(const std::shared_ptr<Geometry::Spatial_reference>& target) const;

  // The texts, ASCII letters compared without regard to case.
  bool operator==(const Query_geometry& other) const;
  bool operator!=(const Query_geometry& other) const { return !(*this == other); }

  std::shared_ptr<Geometry::Geometry> read_geometry_point(Xml_reader& reader);
  std::shared_ptr<Geometry::Geometry> read_geometry_envelope(Xml_reader& reader, bool must_follow);
  std::shared_ptr<Geometry::Geometry> read_geometry_multipoint(Xml_reader& reader);
  std::shared_ptr<Geometry::Geometry> read_geometry_polyline(Xml_reader& reader);
  std::shared_ptr<Geometry::Geometry> read_geometry_polygon(Xml_reader& reader);
  std::shared_ptr<Geometry::Multi_point> read_point_array(Xml_reader& reader, bool move_on);
  void read_extent(Xml_reader& reader);

private:
  void read_flags_(Xml_reader& reader);
  template <typename Multi_path>
  std::shared_ptr<Geometry::Geometry> read_paths_(Xml_reader& reader, const char* array,
                                                  const char* element);

  std::shared_ptr<Geometry::Geometry> geometry_;
  Geometry::Envelope_2D extent_;
  std::shared_ptr<Spatial_ref> spatial_ref_;
  std::string text_;
  bool has_id_ = false;
  bool has_z_ = false;
  bool has_m_ = false;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
