// Column spatial references made from the geometry engine's: the grid is
// read once here, because every blob of the column is written on it. A
// reference's row in the database is matched on its text, grid and
// tolerances exactly, every value bound.
#include "geodatabase/geometry_convert.h"

#include "geodatabase/binding.h"
#include "geodatabase/database.h"
#include "geodatabase/geodatabase_exception.h"

#include <functional>

namespace Wexo_ostrel {
namespace Geodatabase {

std::shared_ptr<Spatial_ref>
Spatial_ref::initialize(const std::shared_ptr<Geometry::Spatial_reference>& spatial_reference)
{
  auto result = std::make_shared<Spatial_ref>();
  result->spatial_ref_ = spatial_reference;
  if (spatial_reference) {
    spatial_reference->query_precision_descriptor(result->precision_);
    result->srid_ = spatial_reference->get_ID();
    result->wkid_ = result->srid_;
    result->latest_wkid_ = spatial_reference->get_latest_ID();
    result->text_ = spatial_reference->get_text();
  }
  return result;
}

namespace {

std::shared_ptr<Spatial_ref>
initialize_known(const std::function<std::shared_ptr<Geometry::Spatial_reference>()>& make)
{
  std::shared_ptr<Geometry::Spatial_reference> spatial_reference;
  try {
    spatial_reference = make();
  } catch (const std::exception&) {
  }
  if (!spatial_reference)
    throw Bad_xml_exception("", Common::component_geodatabase);
  return Spatial_ref::initialize(spatial_reference);
}

} // namespace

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
void bind_description(Binding& binding, const std::string& text,
                      const Geometry::Spatial_reference_precision_descriptor& p)
{
  using Semantics = Geometry::Vertex_description::Semantics;
  binding.bind(1, text);
  const double numbers[10] = {p.get_false_x(),
                              p.get_false_y(),
                              p.get_xy_units(),
                              p.get_false_z(),
                              p.get_z_units(),
                              p.get_false_m(),
                              p.get_m_units(),
                              p.get_tolerance(Semantics::enum_xy),
                              p.get_tolerance(Semantics::enum_z),
                              p.get_tolerance(Semantics::enum_m)};
  for (int i = 0; i < 10; ++i)
    binding.bind(2 + i, numbers[i]);
}

} // namespace

bool Spatial_ref::find_row_(Database& db)
{
  Cursor cursor = db.query(
      "select srid, auth_srid from st_spatial_reference_systems where srtext = ? collate nocase "
      "and falsex = ? and falsey = ? and xyunits = ? and falsez = ? and zunits = ? and falsem = ? "
      "and munits = ? and xycluster_tol = ? and zcluster_tol = ? and mcluster_tol = ?");
  bind_description(cursor, text_, precision_);
  if (!cursor.next())
    return false;
  srid_ = cursor["srid"];
  latest_wkid_ = cursor["auth_srid"].is_null() ? 0 : static_cast<int>(cursor["auth_srid"]);
  return true;
}

void Spatial_ref::check_custom_srid(std::shared_ptr<Database>& db)
{
  if (find_row_(*db))
    return;
  Command insert = db->create_command(
      "insert into st_aux_spatial_reference_systems (srtext, falsex, falsey, xyunits, falsez, "
      "zunits, falsem, munits, xycluster_tol, zcluster_tol, mcluster_tol, auth_name, auth_srid, "
      "object_flags) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
  bind_description(insert, text_, precision_);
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
