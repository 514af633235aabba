// Writing the toolkit's JSON straight into one growing string, with no
// intermediate tree; coordinates carry 17 significant digits unless the
// flags take some off.
#include "operator_export_to_json_local.h"

#include "geometry/envelope.h"
#include "geometry/geographic_transformation.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Geometry {

using Common::JSON_writer;

std::shared_ptr<Operator_export_to_JSON> Operator_export_to_JSON::local()
{
  return operator_from_factory<Operator_export_to_JSON>(*Operator_factory_local::get_instance(),
                                                        Type_export_to_JSON);
}

std::shared_ptr<Operator_export_to_JSON>
Operator_export_to_JSON::from_engine(Operator_factory& factory)
{
  return operator_from_factory<Operator_export_to_JSON>(factory, Type_export_to_JSON);
}

namespace {

int digits_of(int flags)
{
  // A double needs up to 17 significant digits to read back unchanged. A field value of 3 leaves
  // 14, which makes shorter text at the price of that exactness.
  return 17 - ((flags >> 13) & 7);
}

// The attribute must be present and not stripped. The same answer drives the hasZ member and each
// vertex, so the two can't disagree.
bool writes_z(int flags, const Geometry& g)
{
  return (flags & Operator_export_to_JSON::export_strip_zs) == 0 &&
         g.has_attribute(Vertex_description::enum_z);
}

bool writes_m(int flags, const Geometry& g)
{
  return (flags & Operator_export_to_JSON::export_strip_ms) == 0 &&
         g.has_attribute(Vertex_description::enum_m);
}

// Nothing is written for an absent attribute; there is no member with the value false.
void write_has_zm(bool z, bool m, JSON_writer& w)
{
  if (z)
    w.add_pair("hasZ", true);
  if (m)
    w.add_pair("hasM", true);
}

// Equal, or both NaN: a closing vertex that repeats the first.
bool same_value(double a, double b)
{
  // NaN never equals itself, so a plain comparison would take two missing z values as different
  // and write the closing vertex a second time.
  return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// The values have no names, only the order x, y, z, m. With m but no z the array is [x, y, m], and
// the hasZ and hasM members written before the points tell a reader what the third value is.
void OperatorExportToJSONCursor::write_point(bool has_z, bool has_m, double x, double y, double z,
                                             double m, int digits, JSON_writer& w)
{
  w.start_array();
  w.add_double(x, digits);
  w.add_double(y, digits);
  if (has_z)
    w.add_double(z, digits);
  if (has_m)
    w.add_double(m, digits);
  w.end_array();
}

void OperatorExportToJSONCursor::export_point_to_json(int flags, const Point& p, JSON_writer& w)
{
  const bool z = writes_z(flags, p), m = writes_m(flags, p);
  const int digits = digits_of(flags);
  // JSON has no infinity: an infinite x or y would be written as null, which
  // the reader takes as a point without a place. Written as that empty
  // point at once, the text reads back to itself.
  if (p.is_empty() || !std::isfinite(p.get_x()) || !std::isfinite(p.get_y())) {
    // One infinite coordinate is enough to null both: x infinite and y = 2 gives null for x and
    // for y. The z and m members stay, also as null, so the text still shows which attributes the
    // point has.
    w.add_pair_null("x");
    w.add_pair_null("y");
    if (z)
      w.add_pair_null("z");
    if (m)
      w.add_pair_null("m");
    return;
  }
  w.add_field_name("x");
  w.add_double(p.get_x(), digits);
  w.add_field_name("y");
  w.add_double(p.get_y(), digits);
  if (z) {
    w.add_field_name("z");
    w.add_double(p.get_z(), digits);
  }
  if (m) {
    w.add_field_name("m");
    w.add_double(p.get_m(), digits);
  }
}

void OperatorExportToJSONCursor::export_envelope_to_json(int flags, const Envelope& e,
                                                         JSON_writer& w)
{
  const bool z = writes_z(flags, e), m = writes_m(flags, e);
  const int digits = digits_of(flags);
  // An infinite bound would be written as null, which empties the
  // envelope on reading: it is written as the empty envelope at once.
  const bool empty = e.is_empty() || !std::isfinite(e.get_xmin()) || !std::isfinite(e.get_ymin()) ||
                     !std::isfinite(e.get_xmax()) || !std::isfinite(e.get_ymax());
  // Writes one bound, or null for each of them once the envelope counts as empty. A single
  // infinite side therefore empties the x, y, z and m bounds together, and no half-valid envelope
  // is written.
  auto pair = [&](const char* name, double v) {
    if (empty) {
      w.add_pair_null(name);
    } else {
      w.add_field_name(name);
      w.add_double(v, digits);
    }
  };
  pair("xmin", e.get_xmin());
  pair("ymin", e.get_ymin());
  pair("xmax", e.get_xmax());
  pair("ymax", e.get_ymax());
  if (z) {
    // An envelope treated as empty is not asked for its interval; the default one only fills the
    // arguments, as pair writes null in that case.
    Envelope_1D i = empty ? Envelope_1D() : e.query_interval(Vertex_description::enum_z, 0);
    pair("zmin", i.vmin);
    pair("zmax", i.vmax);
  }
  if (m) {
    Envelope_1D i = empty ? Envelope_1D() : e.query_interval(Vertex_description::enum_m, 0);
    pair("mmin", i.vmin);
    pair("mmax", i.vmax);
  }
}

void OperatorExportToJSONCursor::export_multi_point_to_json(int flags, const Multi_point& mp,
                                                            JSON_writer& w)
{
  const bool z = writes_z(flags, mp), m = writes_m(flags, mp);
  const int digits = digits_of(flags);
  write_has_zm(z, m, w);
  w.add_field_name("points");
  w.start_array();
  // An empty multipoint still gets its points member, with an empty array.
  const int n = mp.is_empty() ? 0 : mp.get_point_count();
  for (int i = 0; i < n; ++i) {
    Point_2D p = mp.get_xy(i);
    double zv = z ? mp.get_attribute_as_dbl(Vertex_description::enum_z, i, 0) : 0.0;
    double mv = m ? mp.get_attribute_as_dbl(Vertex_description::enum_m, i, 0) : 0.0;
    write_point(z, m, p.x, p.y, zv, mv, digits, w);
  }
  w.end_array();
}

void OperatorExportToJSONCursor::export_multi_path_to_json(bool polygon, int flags,
                                                           const Multi_path& mp, JSON_writer& w)
{
  const bool z = writes_z(flags, mp), m = writes_m(flags, mp);
  const int digits = digits_of(flags);
  write_has_zm(z, m, w);
  // Rings and paths are built alike; the member name is the only thing that differs between a
  // polygon and a polyline. Rings keep the order of their stored vertices.
  w.add_field_name(polygon ? "rings" : "paths");
  w.start_array();
  const int paths = mp.is_empty() ? 0 : mp.get_path_count();
  for (int path = 0; path < paths; ++path) {
    w.start_array();
    const int start = mp.get_path_start(path), end = mp.get_path_end(path);
    // Returns the place of vertex i and hands z and m back through the references, as 0.0 when
    // they are not written. The main loop and the closing test thus read vertices in the same way.
    auto vertex = [&](int i, double& zv, double& mv) {
      zv = z ? mp.get_attribute_as_dbl(Vertex_description::enum_z, i, 0) : 0.0;
      mv = m ? mp.get_attribute_as_dbl(Vertex_description::enum_m, i, 0) : 0.0;
      return mp.get_xy(i);
    };
    for (int i = start; i < end; ++i) {
      double zv, mv;
      Point_2D p = vertex(i, zv, mv);
      write_point(z, m, p.x, p.y, zv, mv, digits, w);
    }
    // A closed path is written with its first vertex repeated at the end, unless the stored data
    // already ends that way. Vertices A, B, C give A, B, C, A, while stored A, B, C, A is written
    // as it is. A path of one vertex counts as repeating and is written once.
    if (end > start && mp.is_closed_path(path)) {
      double z0, m0, z1, m1;
      Point_2D first = vertex(start, z0, m0);
      Point_2D last = vertex(end - 1, z1, m1);
      // z and m take part only if they are written. With z stripped, two ends that differ in z
      // alone look the same in the text, so no extra vertex is added.
      bool repeats = first.x == last.x && first.y == last.y && (!z || same_value(z0, z1)) &&
                     (!m || same_value(m0, m1));
      if (!repeats)
        write_point(z, m, first.x, first.y, z0, m0, digits, w);
    }
    w.end_array();
  }
  w.end_array();
}

void OperatorExportToJSONCursor::export_to_JSON(int flags, const Geometry* geometry,
                                                const Spatial_reference* sr, JSON_writer& w)
{
  // With neither a geometry nor a spatial reference nothing is written, not even an empty object.
  // With a reference alone the object holds just the spatialReference member.
  if (!geometry && !sr)
    return;
  w.start_object();
  if (geometry) {
    switch (geometry->get_geometry_type()) {
    case Geometry::enum_point:
      export_point_to_json(flags, static_cast<const Point&>(*geometry), w);
      break;
    case Geometry::enum_envelope:
      export_envelope_to_json(flags, static_cast<const Envelope&>(*geometry), w);
      break;
    case Geometry::enum_multi_point:
      export_multi_point_to_json(flags, static_cast<const Multi_point&>(*geometry), w);
      break;
    case Geometry::enum_polyline:
      export_multi_path_to_json(false, flags, static_cast<const Multi_path&>(*geometry), w);
      break;
    case Geometry::enum_polygon:
      export_multi_path_to_json(true, flags, static_cast<const Multi_path&>(*geometry), w);
      break;
    // Reached by types that have no form here, such as a lone segment.
    default:
      throw_internal_error_exception("");
    }
  }
  if (sr) {
    w.add_field_name("spatialReference");
    export_spatial_reference_to_json(flags, *sr, w);
  }
  w.end_object();
}

void OperatorExportToJSONCursor::export_spatial_reference_to_json(int flags,
                                                                  const Spatial_reference& sr,
                                                                  JSON_writer& w)
{
  w.start_object();
  const int old_id = sr.get_old_ID();
  // The vertical IDs are looked at only under a positive wkid; without one the reference is
  // described by its text alone.
  if (old_id > 0) {
    w.add_pair("wkid", static_cast<std::int32_t>(old_id));
    const int latest = sr.get_latest_ID();
    // The newer ID is added only when it says something new. Web Mercator with old ID 102100 and
    // latest ID 3857 gives both members, while 4326 for both gives wkid alone.
    if (latest > 0 && latest != old_id)
      w.add_pair("latestWkid", static_cast<std::int32_t>(latest));
    const int vcs = sr.get_old_vertical_ID();
    if (vcs > 0) {
      w.add_pair("vcsWkid", static_cast<std::int32_t>(vcs));
      const int latest_vcs = sr.get_latest_vertical_ID();
      if (latest_vcs != vcs)
        w.add_pair("latestVcsWkid", static_cast<std::int32_t>(latest_vcs));
    }
  }
  // Without an ID the text is the only description and is always written. With one, it is added
  // only if the lowest flag bit is set.
  if (old_id <= 0 || (flags & 1) != 0)
    w.add_pair("wkt", sr.get_text());
  w.end_object();
}

void OperatorExportToJSONCursor::export_gt(int flags, const Geographic_transformation& gt,
                                           JSON_writer& w)
{
  w.start_object();
  const int old_id = gt.get_old_ID();
  if (old_id > 0) {
    w.add_pair("wkid", static_cast<std::int32_t>(old_id));
    const int latest = gt.get_latest_ID();
    if (latest > 0 && latest != old_id)
      w.add_pair("latestWkid", static_cast<std::int32_t>(latest));
  }
  // The same rule as for spatial references: text in place of a missing ID, or beside the ID on
  // request.
  if (old_id <= 0 || (flags & 1) != 0)
    w.add_pair("wkt", gt.get_text());
  // Always written, since ID and text name the transformation but not the direction in which it is
  // applied.
  w.add_pair("transformForward", !gt.is_inverted());
  w.end_object();
}

void OperatorExportToJSONCursor::export_composite_gt(int flags,
                                                     const Composite_geographic_transformation& gt,
                                                     JSON_writer& w)
{
  const int n = gt.count();
  // A chain with no steps becomes null, not an empty array, so it reads the same as a projection
  // transformation without any chain.
  if (n == 0) {
    w.add_null();
    return;
  }
  // The steps keep their order in the chain, each with its own direction.
  w.start_array();
  for (int i = 0; i < n; ++i)
    export_gt(flags, *gt.get_geog_tran(i), w);
  w.end_array();
}

void OperatorExportToJSONCursor::export_projection_transformation(
    int flags, const Projection_transformation& pt, JSON_writer& w)
{
  w.start_object();
  // The flags are passed on to both references and to every step of the chain, so a request for
  // text applies throughout the object.
  w.add_field_name("srIn");
  export_spatial_reference_to_json(flags, *pt.get_input_SR(), w);
  w.add_field_name("srOut");
  export_spatial_reference_to_json(flags, *pt.get_output_SR(), w);
  w.add_field_name("geoTransformations");
  auto chain = pt.get_geographic_transformations();
  if (chain)
    export_composite_gt(flags, *chain, w);
  else
    w.add_null();
  w.end_object();
}

void Operator_export_to_JSON_local::execute(int flags, const Geometry* geometry,
                                            const Spatial_reference* sr, std::string& out,
                                            Progress_tracker*) const
{
  // The writer takes over the caller's buffer and reset discards what it held, so a string used
  // for many exports can keep its storage. The text goes back into the same string at the end.
  Common::JSON_string_writer w(std::move(out));
  w.reset();
  OperatorExportToJSONCursor::export_to_JSON(flags, geometry, sr, w);
  w.move_JSON_to_string(out);
}

std::string Operator_export_to_JSON_local::execute(int flags, const Geometry* geometry,
                                                   const Spatial_reference* sr,
                                                   Progress_tracker* progress) const
{
  // Goes through the overload above with a fresh string, so both forms give the same text.
  std::string out;
  execute(flags, geometry, sr, out, progress);
  return out;
}

std::string Operator_export_to_JSON_local::export_spatial_reference(int flags,
                                                                    const Spatial_reference& sr,
                                                                    Progress_tracker*) const
{
  // This and the two exports below start with a writer of their own, as there is no caller's
  // string to reuse.
  Common::JSON_string_writer w;
  OperatorExportToJSONCursor::export_spatial_reference_to_json(flags, sr, w);
  return w.get_JSON_string();
}

std::string Operator_export_to_JSON_local::export_projection_transformation(
    int flags, const Projection_transformation& pt, Progress_tracker*) const
{
  Common::JSON_string_writer w;
  OperatorExportToJSONCursor::export_projection_transformation(flags, pt, w);
  return w.get_JSON_string();
}

std::string Operator_export_to_JSON_local::export_composite_geographic_transformation(
    int flags, const Composite_geographic_transformation& gt, Progress_tracker*) const
{
  Common::JSON_string_writer w;
  // The result is the bare array, or the text null for a chain without steps, with no enclosing
  // object.
  OperatorExportToJSONCursor::export_composite_gt(flags, gt, w);
  return w.get_JSON_string();
}

} // namespace Geometry
} // namespace Wexo_ostrel
