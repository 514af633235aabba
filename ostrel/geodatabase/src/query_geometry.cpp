// Query geometries of replica documents: reading the geometry out of the
// stored fragment, writing the fragment back, and projecting the geometry
// for a caller's spatial reference.
#include "geodatabase/query_geometry.h"

#include "geodatabase/field_definition.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "geometry/envelope.h"
#include "geometry/operators/operator_project.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"

namespace Wexo_ostrel {
namespace Geodatabase {

// Reads a query geometry from XML while keeping its raw text, writes that text back and projects
// the geometry on request. read chooses a reader by the type attribute, and after it looks for a
// SpatialReference at the cursor, so each reader must stop just past its own elements.
// Multipoints, polylines and polygons take flags, extent and point arrays in that order. Writing
// and comparing work from the text, with the geometry supplying only the type attribute.
std::shared_ptr<Geometry::Geometry> Query_geometry::read_geometry_point(Xml_reader& reader)
{
  const double x = reader.read_double("X", true);
  const double y = reader.read_double("Y", true);
  return std::make_shared<Geometry::Point>(x, y);
}

// Also stores the box in extent_, whether it is the geometry itself or the Extent of another one.
// must_follow is false inside an Extent, where YMax is the last value read, and true for a whole
// envelope, after which read looks for a SpatialReference.
std::shared_ptr<Geometry::Geometry> Query_geometry::read_geometry_envelope(Xml_reader& reader,
                                                                           bool must_follow)
{
  const double xmin = reader.read_double("XMin", true);
  const double ymin = reader.read_double("YMin", true);
  const double xmax = reader.read_double("XMax", true);
  const double ymax = reader.read_double("YMax", must_follow);
  extent_.set_coords(xmin, ymin, xmax, ymax);
  return std::make_shared<Geometry::Envelope>(xmin, ymin, xmax, ymax);
}

void Query_geometry::read_extent(Xml_reader& reader)
{
  if (!reader.is_element_name_equals("Extent"))
    throw_bad_xml();
  if (reader.get_attribute_value(Xml_types::XSITYPE) == "typens:EnvelopeN") {
    if (!reader.move_to_inner())
      throw_bad_xml();
    // Called for its effect on extent_; the returned envelope is dropped.
    read_geometry_envelope(reader, false);
    reader.move_out_of_inner();
  }
  // Stands outside the type test so that an Extent of another type, which leaves extent_
  // unchanged, is stepped over too.
  move_next_or_throw(reader);
}

// move_on steps past the array. A multipoint needs that so read can see what follows; a path does
// not, as its caller leaves the enclosing element next.
std::shared_ptr<Geometry::Multi_point> Query_geometry::read_point_array(Xml_reader& reader,
                                                                        bool move_on)
{
  if (!reader.is_element_name_equals("PointArray") || !reader.move_to_inner())
    throw_bad_xml();
  auto points = std::make_shared<Geometry::Multi_point>();
  do {
    // The first element that is not a Point ends the array, and the points read so far are kept.
    if (!reader.is_element_name_equals("Point"))
      break;
    if (!reader.move_to_inner())
      throw_bad_xml();
    const double x = reader.read_double("X", true);
    const double y = reader.read_double("Y", false);
    points->add(x, y);
    reader.move_out_of_inner();
  } while (reader.move_next());
  reader.move_out_of_inner();
  if (move_on)
    reader.move_next();
  return points;
}

void Query_geometry::read_flags_(Xml_reader& reader)
{
  has_id_ = reader.read_bool("HasID", true);
  has_z_ = reader.read_bool("HasZ", true);
  has_m_ = reader.read_bool("HasM", true);
}

std::shared_ptr<Geometry::Geometry> Query_geometry::read_geometry_multipoint(Xml_reader& reader)
{
  read_flags_(reader);
  read_extent(reader);
  return read_point_array(reader, true);
}

// Polylines and polygons differ only in the element names and in the class built, which needs a
// default constructor and add_path.
template <typename Multi_path>
std::shared_ptr<Geometry::Geometry>
Query_geometry::read_paths_(Xml_reader& reader, const char* array, const char* element)
{
  read_flags_(reader);
  read_extent(reader);
  if (!reader.is_element_name_equals(array))
    throw_bad_xml();
  auto paths = std::make_shared<Multi_path>();
  // An array with nothing inside gives a geometry without paths, whereas an empty Path or Ring is
  // an error.
  if (reader.move_to_inner()) {
    do {
      // In a do-while loop, continue goes to the condition, so move_next still runs and other
      // elements are skipped.
      if (!reader.is_element_name_equals(element))
        continue;
      if (!reader.move_to_inner())
        throw_bad_xml();
      const auto points = read_point_array(reader, false);
      const std::vector<Geometry::Point_2D> coordinates = points->get_coordinates_2D();
      paths->add_path(coordinates.data(), static_cast<int>(coordinates.size()), true);
      reader.move_out_of_inner();
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  reader.move_next();
  return paths;
}

std::shared_ptr<Geometry::Geometry> Query_geometry::read_geometry_polyline(Xml_reader& reader)
{
  return read_paths_<Geometry::Polyline>(reader, "PathArray", "Path");
}

std::shared_ptr<Geometry::Geometry> Query_geometry::read_geometry_polygon(Xml_reader& reader)
{
  return read_paths_<Geometry::Polygon>(reader, "RingArray", "Ring");
}

void Query_geometry::read(Xml_reader& reader)
{
  // Another element is left where it is, so the caller can go on to read it.
  if (!reader.is_element_name_equals("QueryGeometry"))
    return;
  geometry_.reset();
  // Taken before move_to_inner, while the cursor is still on the element whose content is wanted.
  const std::string fragment = reader.get_content_raw();
  text_ += fragment;
  const std::string type = reader.get_attribute_value(Xml_types::XSITYPE);
  // move_to_inner comes last so that the cursor goes down only when there is something to read,
  // matching the move_out_of_inner below. Otherwise the geometry stays null.
  if (!fragment.empty() && !type.empty() && reader.move_to_inner()) {
    if (type == "typens:PointN")
      geometry_ = read_geometry_point(reader);
    else if (type == "typens:EnvelopeN")
      geometry_ = read_geometry_envelope(reader, true);
    else if (type == "typens:MultipointN")
      geometry_ = read_geometry_multipoint(reader);
    else if (type == "typens:PolylineN")
      geometry_ = read_geometry_polyline(reader);
    else if (type == "typens:PolygonN")
      geometry_ = read_geometry_polygon(reader);
    else
      throw_bad_xml();
    if (reader.is_element_name_equals("SpatialReference")) {
      auto spatial_ref = Spatial_ref::init();
      spatial_ref->read_spatial_ref_(reader);
      spatial_ref_ = std::move(spatial_ref);
    }
    reader.move_out_of_inner();
  }
  move_next_or_throw(reader);
}

void Query_geometry::write(Xml_writer& writer) const
{
  // The start tag stays open until end_start_element, so the type attribute must be added in
  // between.
  writer.begin_start_element("QueryGeometry");
  if (text_.empty()) {
    writer.end_empty_element();
    return;
  }
  // A fragment read without a type has no geometry and is written back without the attribute.
  if (geometry_) {
    using Type = Geometry::Geometry::Geometry_type;
    switch (geometry_->get_geometry_type()) {
    case Type::enum_point:
      writer.add_attribute(Xml_types::XSITYPE, "typens:PointN");
      break;
    case Type::enum_envelope:
      writer.add_attribute(Xml_types::XSITYPE, "typens:EnvelopeN");
      break;
    case Type::enum_multi_point:
      writer.add_attribute(Xml_types::XSITYPE, "typens:MultipointN");
      break;
    case Type::enum_polyline:
      writer.add_attribute(Xml_types::XSITYPE, "typens:PolylineN");
      break;
    case Type::enum_polygon:
      writer.add_attribute(Xml_types::XSITYPE, "typens:PolygonN");
      break;
    default:
      break;
    }
  }
  writer.end_start_element();
  // The fragment as it was read: well-formed markup with its entities.
  writer.add_raw_content(text_);
  writer.add_end_element("QueryGeometry");
}

std::shared_ptr<Geometry::Spatial_reference> Query_geometry::get_spatial_ref() const
{
  return spatial_ref_ ? spatial_ref_->get_spatial_ref() : nullptr;
}

std::shared_ptr<Geometry::Geometry>
Query_geometry::get_geometry(const std::shared_ptr<Geometry::Spatial_reference>& target) const
{
  const auto own = get_spatial_ref();
  // With no target, no known reference of its own or equal references there is nothing to project,
  // and the stored object itself is returned, shared with the caller. The null tests must come
  // before equals.
  if (!target || !own || !geometry_ || own->equals(*target))
    return geometry_;
  const auto transformation = Geometry::Projection_transformation::create(own, target);
  return Geometry::Operator_project::local()->execute(geometry_, transformation, nullptr);
}

// Only text is compared: the same point written with 1 and with 1.0 counts as different.
bool Query_geometry::operator==(const Query_geometry& other) const
{
  return names_equal(text_, other.text_);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
