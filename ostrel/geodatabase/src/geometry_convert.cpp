// Column spatial references made from the geometry engine's: the grid is
// read once here, because every blob of the column is written on it. A
// reference's row in the database is matched on its text, grid and
// tolerances exactly, every value bound.
#include "geodatabase/geometry_convert.h"

#include "geodatabase/binding.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <array>
#include <cmath>
#include <functional>

namespace Wexo_ostrel {
namespace Geodatabase {

// Keeps a column's coordinate system as plain values (text, ids, extent and a precision
// descriptor) beside an engine reference that is either stored at construction or made from the
// text on first use. The values come from an engine reference, from XML or from the database
// tables, and both the XML writer and the row lookup work from them alone. check_srid takes id and
// grid from the tables, while check_custom_srid searches for a row with these values and inserts
// one if none matches. The engine reference is exchanged atomically; the plain values are not, so
// fill them before sharing the object.
std::shared_ptr<Spatial_ref>
Spatial_ref::initialize(const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference)
{
  auto result = std::make_shared<Spatial_ref>();
  result->spatial_ref_.store(spatial_reference);
  if (spatial_reference) {
    spatial_reference->query_precision_descriptor(result->precision_);
    result->srid_ = spatial_reference->get_ID();
    result->wkid_ = result->srid_;
    result->latest_wkid_ = spatial_reference->get_latest_ID();
    result->text_ = spatial_reference->get_text();
    result->coordinate_system_type_ = spatial_reference->get_coordinate_system_type();
    if (result->coordinate_system_type_ == 1 ||
        (result->coordinate_system_type_ == 2 && spatial_reference->is_pannable()))
      result->extent_ = spatial_reference->get_pannable_extent();
  }
  return result;
}

// The tolerances are asked of the descriptor on each call, so a grid replaced by check_srid or by
// reading XML shows here at once.
double Spatial_ref::get_xy_tolerance() const
{
  return precision_.get_tolerance(Geometry::Vertex_description::Semantics::enum_xy);
}

double Spatial_ref::get_z_tolerance() const
{
  return precision_.get_tolerance(Geometry::Vertex_description::Semantics::enum_z);
}

double Spatial_ref::get_m_tolerance() const
{
  return precision_.get_tolerance(Geometry::Vertex_description::Semantics::enum_m);
}

// Every access to value_ goes through the atomic shared_ptr functions, because one thread may load
// it while another publishes. A plain read beside them would be a data race.
std::shared_ptr<Geometry::Spatial_reference> Spatial_ref::Published_reference::load() const
{
  return std::atomic_load(&value_);
}

// Replaces whatever is held, unlike publish. It is used on objects still being built, which no
// other thread can see yet.
void Spatial_ref::Published_reference::store(std::shared_ptr<Geometry::Spatial_reference> reference)
{
  std::atomic_store(&value_, std::move(reference));
}

// Installs the reference only if none is held yet. The expected value starts as null; when the
// exchange fails, it receives the reference already stored, and that one is returned instead of
// the caller's.
std::shared_ptr<Geometry::Spatial_reference>
Spatial_ref::Published_reference::publish(std::shared_ptr<Geometry::Spatial_reference> made)
{
  std::shared_ptr<Geometry::Spatial_reference> published;
  if (std::atomic_compare_exchange_strong(&value_, &published, made))
    return made;
  return published;
}

std::shared_ptr<Geometry::Spatial_reference> Spatial_ref::get_spatial_ref() const
{
  // A reference that is already held is returned without any work. With neither a reference nor a
  // text there is nothing to make one from, so the result is null and callers have to expect that.
  std::shared_ptr<Geometry::Spatial_reference> reference = spatial_ref_.load();
  if (reference || text_.empty())
    return reference;
  // Threads that come here together each make one; the first published is
  // the one all of them return.
  try {
    const auto made = text_ == "undefined" ? Geometry::Spatial_reference::create_local()
                                           : Geometry::Spatial_reference::create(text_);
    // The reference made from the text is rebuilt with precision_, so that callers get the
    // column's own grid and tolerances. If making it fails, nothing is published and the next call
    // tries again.
    if (made)
      return spatial_ref_.publish(
          Geometry::Spatial_reference::create_with_new_precision(*made, precision_));
  } catch (const std::exception&) {
    // A text the geometry engine cannot read: the column keeps its text, no reference.
  }
  return reference;
}

namespace {

// The names are the ones read_spatial_ref_ accepts, with the same numbers, so the two mappings
// must change together. For a type outside 0 to 2 the null result makes the writer leave the
// attribute out.
const char* coordinate_system_type_name(int type)
{
  switch (type) {
  case 0:
    return "typens:UnknownCoordinateSystem";
  case 1:
    return "typens:GeographicCoordinateSystem";
  case 2:
    return "typens:ProjectedCoordinateSystem";
  default:
    return nullptr;
  }
}

// Each "&quot;" a document still holds after decoding is one more double
// quote: texts were escaped twice by some writers.
std::string unquote_twice_escaped(std::string text)
{
  // The search resumes one past the quote just written, since each replacement shrinks six
  // characters to one. In "A[&quot;B&quot;]" the first match at 2 gives "A["B&quot;]", and the
  // search goes on from 3.
  for (std::size_t at = text.find("&quot;"); at != std::string::npos;
       at = text.find("&quot;", at + 1))
    text.replace(at, 6, "\"");
  return text;
}

} // namespace

void Spatial_ref::write_spatial_ref_(Xml_writer& writer) const
{
  writer.begin_start_element("SpatialReference");
  if (const char* type = coordinate_system_type_name(coordinate_system_type_))
    writer.add_attribute(Xml_types::XSITYPE, type);
  writer.end_start_element();
  // read_spatial_ref_ takes the elements from here to HighPrecision in this same order, so an
  // element added or moved here needs the same change there.
  write_element(writer, "WKT", text_);
  write_element(writer, "XOrigin", get_x_origin());
  write_element(writer, "YOrigin", get_y_origin());
  write_element(writer, "XYScale", get_xy_scale());
  write_element(writer, "ZOrigin", get_z_origin());
  write_element(writer, "ZScale", get_z_scale());
  write_element(writer, "MOrigin", get_m_origin());
  write_element(writer, "MScale", get_m_scale());
  write_element(writer, "XYTolerance", get_xy_tolerance());
  write_element(writer, "ZTolerance", get_z_tolerance());
  write_element(writer, "MTolerance", get_m_tolerance());
  const auto kind = precision_.get_precision();
  // Only the two integer kinds have a value in the document, and the reader accepts nothing but
  // "true" and "false".
  write_element(writer, "HighPrecision",
                kind == Geometry::Spatial_reference_precision_descriptor::enum_integer_64 ? "true"
                : kind == Geometry::Spatial_reference_precision_descriptor::enum_integer_32
                    ? "false"
                    : "");
  // An id of 0 means there is none, and the pair is left out. The reader then treats the element
  // as a local reference or finds the ids from the text.
  if (wkid_ != 0) {
    write_element(writer, "WKID", wkid_);
    write_element(writer, "LatestWKID", latest_wkid_);
  }
  if (vcs_wkid_ != 0) {
    write_element(writer, "VCSWKID", vcs_wkid_);
    write_element(writer, "LatestVCSWKID", latest_vcs_wkid_);
  }
  writer.add_end_element("SpatialReference");
}

// A filled extent carries its own copy of the spatial reference, and a second copy follows the
// Extent element. With an empty extent, Extent is marked nil and only the second copy is written,
// which is the one read takes.
void Spatial_ref::write(Xml_writer& writer) const
{
  writer.begin_start_element("Extent");
  if (extent_.is_empty()) {
    writer.add_attribute(Xml_types::XSI_IS_NIL, "true");
    writer.end_empty_element();
  } else {
    writer.add_attribute(Xml_types::XSITYPE, "typens:EnvelopeN");
    writer.end_start_element();
    write_element(writer, "XMin", extent_.xmin);
    write_element(writer, "YMin", extent_.ymin);
    write_element(writer, "XMax", extent_.xmax);
    write_element(writer, "YMax", extent_.ymax);
    write_spatial_ref_(writer);
    writer.add_end_element("Extent");
  }
  write_spatial_ref_(writer);
}

void Spatial_ref::read_spatial_ref_(Xml_reader& reader)
{
  if (!reader.is_element_name_equals("SpatialReference"))
    throw_bad_xml();
  const std::string type = reader.get_attribute_value(Xml_types::XSITYPE);
  // All values go into a copy that replaces this object at the very end, so a document refused
  // halfway leaves the object as it was. Members the element does not mention keep their present
  // values.
  Spatial_ref read(*this);
  // The held reference belongs to the former text and grid. If it stayed, get_spatial_ref would
  // return it and never look at the values read below.
  read.spatial_ref_.store(nullptr);
  if (type == "typens:ProjectedCoordinateSystem")
    read.coordinate_system_type_ = 2;
  else if (type == "typens:GeographicCoordinateSystem")
    read.coordinate_system_type_ = 1;
  else if (type == "typens:UnknownCoordinateSystem")
    read.coordinate_system_type_ = 0;
  else
    throw_bad_xml();
  if (!reader.move_to_inner() || !reader.is_element_name_equals("WKT"))
    throw_bad_xml();
  if (reader.has_content())
    read.text_ += unquote_twice_escaped(reader.get_content_as_string());
  if (!reader.move_next())
    throw_bad_xml();
  // After WKT the reader may stand on a text node instead of the next element; one such node is
  // stepped over.
  if (reader.is_element_name_equals("#text") && !reader.move_next())
    throw_bad_xml();
  const double x_origin = reader.read_double("XOrigin", true);
  const double y_origin = reader.read_double("YOrigin", true);
  const double xy_scale = reader.read_double("XYScale", true);
  const double z_origin = reader.read_double("ZOrigin", true);
  const double z_scale = reader.read_double("ZScale", true);
  const double m_origin = reader.read_double("MOrigin", true);
  const double m_scale = reader.read_double("MScale", true);
  const double xy_tolerance = reader.read_double("XYTolerance", true);
  const double z_tolerance = reader.read_double("ZTolerance", true);
  const double m_tolerance = reader.read_double("MTolerance", true);
  if (!reader.is_element_name_equals("HighPrecision"))
    throw_bad_xml();
  const std::string kind = reader.get_content_as_string();
  using Descriptor = Geometry::Spatial_reference_precision_descriptor;
  if (kind == "true")
    read.precision_.set_precision(Descriptor::enum_integer_64);
  else if (kind == "false")
    read.precision_.set_precision(Descriptor::enum_integer_32);
  else
    throw_bad_xml();
  using Semantics = Geometry::Vertex_description::Semantics;
  read.precision_.set_grid_params(x_origin, y_origin, xy_scale);
  read.precision_.set_z_params(z_origin, z_scale);
  read.precision_.set_m_params(m_origin, m_scale);
  read.precision_.set_tolerance(Semantics::enum_xy, xy_tolerance);
  read.precision_.set_tolerance(Semantics::enum_z, z_tolerance);
  read.precision_.set_tolerance(Semantics::enum_m, m_tolerance);

  // Ids given in the document are taken as they are, without asking the engine. srid_ starts out
  // equal to wkid_ and may part from it later, when a database row supplies its own srid.
  if (reader.move_next("WKID")) {
    read.wkid_ = reader.read_int32("WKID", true);
    read.srid_ = read.wkid_;
    read.latest_wkid_ = reader.read_int32("LatestWKID", false);
    if (reader.move_next()) {
      read.vcs_wkid_ = reader.read_int32("VCSWKID", true);
      read.latest_vcs_wkid_ = reader.read_int32("LatestVCSWKID", false);
    }
  } else if (read.coordinate_system_type_ == 0 &&
             (read.text_.empty() || read.text_ == "undefined")) {
    // A local reference is written without a text and without ids (as
    // create makes it from a code below 1): it reads back as one.
    read.wkid_ = read.srid_ = read.latest_wkid_ = 0;
  } else {
    // The ids come from the text; a text that names nothing would leave a
    // column without a coordinate system.
    std::shared_ptr<Geometry::Spatial_reference> made;
    try {
      made = Geometry::Spatial_reference::create(read.text_);
    } catch (const std::exception&) {
      // Reported just below as a document naming no known reference.
    }
    if (!made)
      throw_bad_xml();
    // The engine reference serves only to supply the ids here and is then dropped. get_spatial_ref
    // makes its own later, with the grid that was read.
    read.wkid_ = made->get_ID();
    read.srid_ = read.wkid_;
    read.latest_wkid_ = made->get_latest_ID();
    if (made->has_vertical_coordinate_system()) {
      read.vcs_wkid_ = made->get_vertical_ID();
      read.latest_vcs_wkid_ = made->get_latest_vertical_ID();
    }
  }
  reader.move_out_of_inner();
  *this = std::move(read);
}

// Expects the reader on Extent and takes the spatial reference from the element after it. The copy
// inside a filled Extent is passed over by leaving the element once the four coordinates are read.
// An Extent of another type, such as a nil one, keeps the present extent.
void Spatial_ref::read(Xml_reader& reader)
{
  if (!reader.is_element_name_equals("Extent"))
    throw_bad_xml();
  Geometry::Envelope_2D extent = extent_;
  if (reader.get_attribute_value(Xml_types::XSITYPE) == "typens:EnvelopeN") {
    if (!reader.move_to_inner())
      throw_bad_xml();
    const double xmin = reader.read_double("XMin", true);
    const double ymin = reader.read_double("YMin", true);
    const double xmax = reader.read_double("XMax", true);
    const double ymax = reader.read_double("YMax", true);
    extent.set_coords(xmin, ymin, xmax, ymax);
    reader.move_out_of_inner();
  }
  if (!reader.move_next())
    throw_bad_xml();
  read_spatial_ref_(reader);
  // This has to follow read_spatial_ref_, which replaces the whole object with a copy still
  // holding the old extent. Set earlier, the new extent would be overwritten.
  extent_ = extent;
}

void Spatial_ref::check_srid(std::shared_ptr<Database>& db, const std::string& table)
{
  // SQLite fails to prepare a query on a table that does not exist, so the catalogue is asked
  // first. A database without gdb_layers leaves the object unchanged, as does a table that is not
  // listed there or has a null srid.
  Cursor layers = db->query("select 1 from sqlite_master where type in ('table', 'view') and "
                            "name = 'gdb_layers' collate nocase");
  if (!layers.next())
    return;
  Cursor layer = db->query("select srid from gdb_layers where table_name = ? collate nocase");
  layer.bind(1, table);
  if (!layer.next() || layer["srid"].is_null())
    return;
  srid_ = layer["srid"];
  Cursor row = db->query("select * from st_aux_spatial_reference_systems where srid = ?");
  row.bind(1, srid_);
  if (!row.next())
    return;
  const auto number = [&row](const char* column) { return static_cast<double>(row[column]); };
  // auth_srid fills the latest id, with null read as 0, while wkid_ keeps its value. The stored
  // grid and tolerances then replace those held so far.
  latest_wkid_ = row["auth_srid"].is_null() ? 0 : static_cast<int>(row["auth_srid"]);
  using Semantics = Geometry::Vertex_description::Semantics;
  precision_.set_grid_params(number("falsex"), number("falsey"), number("xyunits"));
  precision_.set_z_params(number("falsez"), number("zunits"));
  precision_.set_m_params(number("falsem"), number("munits"));
  precision_.set_tolerance(Semantics::enum_xy, number("xycluster_tol"));
  precision_.set_tolerance(Semantics::enum_z, number("zcluster_tol"));
  precision_.set_tolerance(Semantics::enum_m, number("mcluster_tol"));
}

namespace {

// Turns both ways the engine can fail, an exception or a null result, into the same
// Bad_xml_exception. Both create overloads therefore never return null.
std::shared_ptr<Spatial_ref>
initialize_known(const std::function<std::shared_ptr<Geometry::Spatial_reference>()>& make)
{
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference;
  try {
    spatial_reference = make();
  } catch (const std::exception&) {
    // Reported just below as a document naming no known reference.
  }
  if (!spatial_reference)
    throw Bad_xml_exception("", Common::component_geodatabase);
  return Spatial_ref::initialize(spatial_reference);
}

} // namespace

// Codes below 1 give a local reference: 0 and -1 do, while 4326 is looked up by the engine.
std::shared_ptr<Spatial_ref> Spatial_ref::create(Geometry::Spatial_reference::Code code)
{
  return initialize_known([code] {
    return code < 1 ? Geometry::Spatial_reference::create_local()
                    : Geometry::Spatial_reference::create(code);
  });
}

std::shared_ptr<Spatial_ref> Spatial_ref::create(const std::string& text)
{
  return initialize_known([&text] {
    return text == "undefined" ? Geometry::Spatial_reference::create_local()
                               : Geometry::Spatial_reference::create(text);
  });
}

namespace {

// Parameters 1 to 11 of both statements: the text, the grid, the tolerances.
std::array<double, 10>
description_numbers(const Geometry::Spatial_reference_precision_descriptor& p)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  // The order is that of the columns in the two lookups and the insert. Swapping two entries would
  // still compile, yet would match and store values under the wrong columns.
  return {p.get_false_x(),
          p.get_false_y(),
          p.get_xy_units(),
          p.get_false_z(),
          p.get_z_units(),
          p.get_false_m(),
          p.get_m_units(),
          p.get_tolerance(Semantics::enum_xy),
          p.get_tolerance(Semantics::enum_z),
          p.get_tolerance(Semantics::enum_m)};
}

void bind_description(Binding& binding, const std::string& text,
                      const Geometry::Spatial_reference_precision_descriptor& p)
{
  binding.bind(1, text);
  const std::array<double, 10> numbers = description_numbers(p);
  // Parameter 1 is the text, so entry i goes to parameter 2 + i: falsex is bound at 2 and
  // mcluster_tol, entry 9, at 11.
  for (int i = 0; i < 10; ++i)
    binding.bind(2 + i, numbers[static_cast<std::size_t>(i)]);
}

} // namespace

// On a match it takes srid_ and latest_wkid_ from the row; on a miss it changes nothing. The
// numbers are compared for equality, so a tolerance of 0.001 does not match a row holding 0.0011.
// Among several rows without text, the lowest srid wins.
bool Spatial_ref::find_row_(Database& db)
{
  // The reference table answers a lookup by an empty text with no row at
  // all, though it lists such rows (a NULL text reads as empty there too).
  // A reference without text is therefore looked for where it is inserted,
  // among the stored rows, with the same key; the rows other programs wrote
  // without a text are found the same way.
  Cursor cursor = db.query(
      text_.empty()
          ? "select srid, auth_srid from st_aux_spatial_reference_systems where "
            "coalesce(srtext, '') = ? collate nocase and falsex = ? and falsey = ? and "
            "xyunits = ? and falsez = ? and zunits = ? and falsem = ? and munits = ? and "
            "xycluster_tol = ? and zcluster_tol = ? and mcluster_tol = ? order by srid"
          : "select srid, auth_srid from st_spatial_reference_systems where srtext = ? collate "
            "nocase and falsex = ? and falsey = ? and xyunits = ? and falsez = ? and zunits = ? "
            "and falsem = ? and munits = ? and xycluster_tol = ? and zcluster_tol = ? and "
            "mcluster_tol = ?");
  bind_description(cursor, text_, precision_);
  if (!cursor.next())
    return false;
  srid_ = cursor["srid"];
  latest_wkid_ = cursor["auth_srid"].is_null() ? 0 : static_cast<int>(cursor["auth_srid"]);
  return true;
}

// Makes sure a row for this reference exists and leaves its id in srid_. Calling it again with the
// same values finds the row and inserts nothing.
void Spatial_ref::check_custom_srid(std::shared_ptr<Database>& db)
{
  if (find_row_(*db))
    return;
  // SQLite stores a NaN as NULL, which no lookup matches: such a row would
  // be registered again on every call.
  for (double number : description_numbers(precision_))
    if (std::isnan(number))
      throw Invalid_argument_exception("a spatial reference grid or tolerance is not a number",
                                       Common::component_geodatabase);
  // No srid is given in the insert, so the id becomes known only when the lookup afterwards reads
  // it back. Parameters 1 to 11 are the shared description, and 12 and 13 are the authority name
  // and id.
  Command insert = db->create_command(
      "insert into st_aux_spatial_reference_systems (srtext, falsex, falsey, xyunits, falsez, "
      "zunits, falsem, munits, xycluster_tol, zcluster_tol, mcluster_tol, auth_name, auth_srid, "
      "object_flags) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
  bind_description(insert, text_, precision_);
  // The name depends on whether the latest id differs from srid_: 3857 with an srid of 102100
  // gives "EPSG", while 4326 with 4326, or a latest id of 0, gives "WEXO".
  insert.bind(12, std::string(latest_wkid_ != 0 && latest_wkid_ != srid_ ? "EPSG" : "WEXO"));
  insert.bind(13, latest_wkid_);
  insert.execute();
  // A value the table cannot compare (a NaN stored as NULL) would never be
  // found: one insert, then an error rather than another.
  if (!find_row_(*db))
    throw Item_not_found_exception("the registered spatial reference was not found again",
                                   Common::component_geodatabase);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
