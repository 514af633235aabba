// The planar half of the public geometry engine: each call checks its
// inputs, runs one operator of the core engine on their core geometries and
// wraps the result with the first input's spatial reference. JSON of the
// toolkit's geometry format goes through the core's JSON operators; the
// loose point and envelope readers take the services' JSON (numbers as
// text, missing members) through the variant conversion instead.
#include "qt_api/geometry/geometry_engine.h"

#include "geometry_engine_support.h"
#include "qt_api/geometry/unit.h"
#include "qt_api/json_conversion.h"
#include "error_text.h"

#include "geometry/envelope_2d.h"
#include "geometry/geometry_cursor.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/operators/operator_buffer.h"
#include "geometry/operators/operator_clip.h"
#include "geometry/operators/operator_densify.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_distance.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_offset.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_proximity_2d.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_union.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;

namespace engine {

namespace {

// Runs the core's planar operators for the public engine and turns their results back into public
// geometries. A typical call checks for empty inputs, checks the references, calls the operator
// and wraps the result, often inside guarded() with a fallback value. Refusals come back as a null
// geometry, false, -1 or an empty list, with the reason left in the one Error_text object that
// error() reads and clearError() wipes. The relation tests share relation(), the nearest-point
// calls share proximity(), and the offset overloads end in the list version.
Error_text& error_text()
{
  static Error_text text;
  return text;
}

} // namespace

void set_error(const QString& text) { error_text().set(text); }

// The first geometry decides the reference. Later ones may have none and are then taken to be in
// the first one's: references 4326, none, 4326 pass, while none, 4326 fails and 4326, 3857 fails.
// An empty list is refused, so callers may use first() once this returned true.
bool check_spatial_reference(const QList<Geometry>& geometries, const QString& name)
{
  if (geometries.isEmpty()) {
    set_error(name + QStringLiteral(":Input geometries cannot be empty."));
    return false;
  }
  const SpatialReference first = geometries.first().spatialReference();
  if (first.isEmpty()) {
    set_error(name + empty_reference);
    return false;
  }
  for (const Geometry& g : geometries) {
    const SpatialReference sr = g.spatialReference();
    if (!sr.isEmpty() && sr != first) {
      set_error(name + QStringLiteral(":Input geometries contain a different spatial reference."));
      return false;
    }
  }
  return true;
}

// The same rule for two operands, without building a list; the name becomes a QString only when a
// message is needed. The order matters: a must have a reference, b may lack one.
bool check_spatial_reference(const Geometry& a, const Geometry& b, const char* name)
{
  const SpatialReference& first = reference_of(a);
  if (first.isEmpty()) {
    set_error(QLatin1String(name) + empty_reference);
    return false;
  }
  const SpatialReference& second = reference_of(b);
  if (!second.isEmpty() && second != first) {
    set_error(QLatin1String(name) + QStringLiteral(":Input geometries contain a different spatial reference."));
    return false;
  }
  return true;
}

} // namespace engine

namespace {

using engine::guarded;
using engine::set_error;
using engine::wrap;

// Indexed by the numeric value of GeometryType, 1 to 6, so the order must follow the enum. Slot 0
// only fills the gap.
const char* const type_names[] = {"",
                                  "wexoGeometryPoint",
                                  "wexoGeometryLine",
                                  "wexoGeometryEnvelope",
                                  "wexoGeometryMultipoint",
                                  "wexoGeometryPolyline",
                                  "wexoGeometryPolygon"};

// Missing members read as 0; JSON null and the text "NaN" as NaN, which
// makes the value empty.
double coordinate(const QVariantMap& map, const char* key)
{
  const auto found = map.constFind(QLatin1String(key));
  if (found == map.constEnd())
    return 0.0;
  const QVariant& v = *found;
  // Must come before the conversion below, which would turn a null into 0 and make an empty value
  // look like a real coordinate.
  if (v.isNull())
    return std::numeric_limits<double>::quiet_NaN();
  if (v.type() == QVariant::String && v.toString().compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
    return std::numeric_limits<double>::quiet_NaN();
  bool ok = false;
  // Text converts as well, so "12.5" gives 12.5. Text that is no number, such as "abc", counts as
  // 0 like a missing member.
  const double d = v.toDouble(&ok);
  return ok ? d : 0.0;
}

// Only a JSON object with at least one member is read; anything else gives an empty reference. The
// object is turned back into JSON text because SpatialReference reads itself from that.
SpatialReference reference_of(const QVariantMap& map)
{
  const QVariant sr = map.value(QStringLiteral("spatialReference"));
  if (sr.type() != QVariant::Map || sr.toMap().isEmpty())
    return SpatialReference();
  SpatialReference result;
  result.fromJson(variant_to_json(sr));
  return result;
}

// One entry per geometry, in list order, which the list form of buffer() needs to pair geometries
// with distances.
std::shared_ptr<core::Geometry_cursor> cursor_of(const QList<Geometry>& geometries)
{
  std::vector<std::shared_ptr<core::Geometry>> cores;
  cores.reserve(static_cast<std::size_t>(geometries.size()));
  for (const Geometry& g : geometries)
    cores.push_back(g.core());
  return std::make_shared<core::Simple_geometry_cursor>(std::move(cores));
}

// The distance in the spatial reference's unit: false (with the message)
// when the caller's unit is of another kind.
bool convert_to_reference_unit(Unit* unit, const SpatialReference& sr, QList<double>& distances)
{
  // Without a unit, the caller's numbers are taken to be in the reference's unit already. Without
  // a reference there is nothing to convert to, and callers that must refuse this case do so
  // themselves.
  if (!unit || sr.isEmpty())
    return true;
  Unit* own = sr.unit();
  if (!own || own->wkid() == unit->wkid())
    return true;
  // A length cannot be turned into an angle: meters given for a reference in degrees end here.
  if (own->unitType() != unit->unitType()) {
    set_error(QStringLiteral("The input unit and the spatial reference unit are not of the same unit type."));
    return false;
  }
  // For example, 2 kilometers become 2000 for a reference in meters.
  distances = Unit::convertUnits(distances, unit, own);
  return true;
}

// Body of the six yes/no tests; Relation names the core operator to run. An empty operand gives
// false for each of them, disjoint() included, so only error() tells a refusal from a real false.
template <class Relation>
bool relation(const Geometry& a, const Geometry& b, const char* name)
{
  return guarded(false, [&] {
    if (engine::is_empty(a) || engine::is_empty(b)) {
      set_error(engine::inputs_empty);
      return false;
    }
    if (!engine::check_spatial_reference(a, b, name))
      return false;
    // Fetched once per Relation on the first call that passes the checks, then reused; the
    // language makes this first initialization thread-safe.
    static const auto op = Relation::local();
    // The test runs in a's reference, which the check above has made certain is there and not
    // contradicted by b's.
    return op->execute(*engine::core_of_handle(a), *engine::core_of_handle(b),
                       core_reference_of(engine::reference_of(a)), nullptr);
  });
}

// Checks the inputs, lets query call the proximity operator and turns each core result into a
// public one. Callers differ only in the query they pass, which returns a vector even for a single
// hit.
template <class Query>
QList<Proximity2DResult> proximity(const Geometry& geometry, const Point& point, const char* name, Query&& query)
{
  return guarded(QList<Proximity2DResult>(), [&] {
    QList<Proximity2DResult> results;
    if (geometry.isEmpty() || point.isEmpty()) {
      set_error(engine::inputs_empty);
      return results;
    }
    // The geometry stands first, so its reference is required and a point without one is read in
    // the same coordinates.
    if (!engine::check_spatial_reference({geometry, point}, QLatin1String(name)))
      return results;
    const SpatialReference sr = geometry.spatialReference();
    for (const core::Proximity_2D_result& r :
         query(*core::Operator_proximity_2D::local(), *geometry.core(), core::Point_2D(point.x(), point.y()))) {
      // An empty core result still adds a default entry, so the list keeps the core's count and
      // order.
      if (r.is_empty())
        results.append(Proximity2DResult());
      else
        results.append(Proximity2DResult(Point(r.get_coordinate().x, r.get_coordinate().y, sr), r.get_vertex_index(),
                                         r.get_distance()));
    }
    return results;
  });
}

// The list is empty when proximity() refused its inputs, so those calls give a default result and
// leave the reason in error().
Proximity2DResult first_or_default(const QList<Proximity2DResult>& results)
{
  return results.isEmpty() ? Proximity2DResult() : results.first();
}

} // namespace

QString GeometryEngine::error(const bool& clear) { return engine::error_text().read(clear); }

void GeometryEngine::clearError() { engine::error_text().clear(); }

QString GeometryEngine::toStringfromGeometryType(const GeometryType& type)
{
  const int i = static_cast<int>(type);
  // Keeps the index inside the table: a value such as 0 or 7 gives a null string instead of a read
  // past the names.
  if (i < 1 || i > 6)
    return QString();
  return QString::fromLatin1(type_names[i]);
}

// The match is exact and case-sensitive. Slot 0 is not tried, so an empty name falls through to
// GeometryType::Geometry like an unknown one. The names all differ, so the order of trial does not
// affect the answer.
GeometryType GeometryEngine::toGeometryTypefromString(const QString& name)
{
  for (int i : {1, 3, 2, 6, 5, 4})
    if (name == QLatin1String(type_names[i]))
      return static_cast<GeometryType>(i);
  return GeometryType::Geometry;
}

QString GeometryEngine::geometryToJson(const Geometry& geometry)
{
  return guarded(QString(), [&] {
    if (!geometry.core())
      return QString();
    // Kept in a local because the operator gets a raw pointer, which must stay valid during the
    // call. A geometry without a core has already returned an empty string, with no message.
    const auto sr = geometry.spatialReference().core();
    return QString::fromStdString(
        core::Operator_export_to_JSON::local()->execute(0, geometry.core().get(), sr.get(), nullptr));
  });
}

// Uses its own try block instead of guarded() so that whatever the reader throws ends in the same
// fixed message.
Geometry GeometryEngine::fromJsonToGeometry(const QString& json)
{
  std::shared_ptr<core::Map_geometry> read;
  try {
    read =
        core::Operator_import_from_JSON::local()->execute(0, core::Geometry::enum_unknown, json.toStdString(), nullptr);
  } catch (...) {
    set_error(QStringLiteral("The Geometry JSON is invalid."));
    return Geometry();
  }
  // Input that was read but holds no geometry gives a null geometry without setting a message.
  if (!read || !read->get_geometry())
    return Geometry();
  // The whole core reference, so one given only as text survives.
  return Geometry(read->get_geometry(), SpatialReference::fromCore(read->get_spatial_reference()));
}

// Lenient reader: {"x": "12.5"} gives the point (12.5, 0), as a missing y reads as 0, while {"x":
// 1, "y": null} gives an empty point.
Point GeometryEngine::fromJsonToPoint(const QString& json)
{
  return guarded(Point(), [&] {
    QVariantMap map;
    json_to_variant_map(map, json);
    const double x = coordinate(map, "x"), y = coordinate(map, "y");
    if (std::isnan(x) || std::isnan(y))
      return Point();
    return Point(x, y, reference_of(map));
  });
}

Envelope GeometryEngine::fromJsonToEnvelope(const QString& json)
{
  return guarded(Envelope(), [&] {
    QVariantMap map;
    json_to_variant_map(map, json);
    const double xmin = coordinate(map, "xmin"), ymin = coordinate(map, "ymin");
    const double xmax = coordinate(map, "xmax"), ymax = coordinate(map, "ymax");
    // One NaN corner is enough to make the whole envelope empty; a missing corner reads as 0 and
    // does not.
    if (std::isnan(xmin) || std::isnan(ymin) || std::isnan(xmax) || std::isnan(ymax))
      return Envelope();
    return Envelope(xmin, ymin, xmax, ymax, reference_of(map));
  });
}

namespace {

// Within a trillionth of the extent's width of the edge.
bool on_edge(double x, double edge, double width) { return std::fabs(x - edge) <= 1e-12 * width; }

} // namespace

namespace engine {

// Collects the west and east x edges of both references for keep_named_edge(). The edges stay
// inactive unless both references are pannable and have an extent, so other projections pass
// through untouched.
Named_edges named_edges(const SpatialReference& from, const SpatialReference& to)
{
  Named_edges edges;
  if (!from.isPannable() || !to.isPannable())
    return edges;
  const Envelope in = from.pannableExtent();
  const Envelope out = to.pannableExtent();
  if (in.isEmpty() || out.isEmpty())
    return edges;
  edges.active = true;
  edges.in_min = in.xMin();
  edges.in_max = in.xMax();
  edges.out_min = out.xMin();
  edges.out_max = out.xMax();
  return edges;
}

// Undoes a jump across the map's seam: a point given on one edge of the source must not be drawn
// on the opposite edge of the target. It changes projected in place and handles points and
// multipoints only; other kinds stay as projected.
void keep_named_edge(const core::Geometry& source, core::Geometry& projected, const Named_edges& edges)
{
  if (!edges.active)
    return;
  // The widths scale the tolerance of on_edge(): a width of 360 allows a difference of 3.6e-10.
  const double in_width = edges.in_max - edges.in_min;
  const double out_width = edges.out_max - edges.out_min;
  auto keep = [&](const core::Point_2D& named, core::Point_2D& drawn) {
    // With source edges -180 and 180 and target edges -1000 and 1000, a point named at 180 but
    // drawn at -1000 moves by the width of 2000 to 1000. Both conditions are needed, as a point
    // drawn at -1000 may truly have been named at -180.
    if (on_edge(named.x, edges.in_max, in_width) && on_edge(drawn.x, edges.out_min, out_width)) {
      drawn.x += out_width;
      return true;
    }
    // Rounding in the projection can put a point named on the west edge a
    // hair beyond it, which the fold then carries to the east edge.
    if (on_edge(named.x, edges.in_min, in_width) && on_edge(drawn.x, edges.out_max, out_width)) {
      drawn.x -= out_width;
      return true;
    }
    return false;
  };
  const int type = source.get_geometry_type();
  // The casts below treat both geometries as the same kind, so a projection that changed the kind
  // ends the work here.
  if (type != projected.get_geometry_type())
    return;
  if (type == core::Geometry::enum_point) {
    const auto& named = static_cast<const core::Point&>(source);
    auto& drawn = static_cast<core::Point&>(projected);
    if (named.is_empty() || drawn.is_empty())
      return;
    // Works on a copy and writes it back only when an edge was corrected, so other points keep
    // their exact projected values.
    core::Point_2D xy = drawn.get_xy();
    if (keep(named.get_xy(), xy))
      drawn.set_xy(xy);
  } else if (type == core::Geometry::enum_multi_point) {
    const auto& named = static_cast<const core::Multi_point&>(source);
    auto& drawn = static_cast<core::Multi_point&>(projected);
    // Points the projection dropped (beyond a horizon) break the pairing.
    if (named.get_point_count() != drawn.get_point_count())
      return;
    // Point i of the source is paired with point i of the result, which holds only while the
    // counts are equal.
    for (int i = 0; i < drawn.get_point_count(); ++i) {
      core::Point_2D xy = drawn.get_xy(i);
      if (keep(named.get_xy(i), xy))
        drawn.set_xy(i, xy);
    }
  }
}

} // namespace engine

Geometry GeometryEngine::project(const Geometry& geometry, const SpatialReference& target)
{
  return guarded(Geometry(), [&] {
    const SpatialReference source = geometry.spatialReference();
    // Both references must be set and have a core object, and the target must have text too. A
    // geometry without a core is tested only afterwards and gives a null geometry without a
    // message.
    if (source.isEmpty() || target.isEmpty() || target.text().isEmpty() || !source.core() || !target.core()) {
      set_error(engine::empty_reference);
      return Geometry();
    }
    if (!geometry.core())
      return Geometry();
    std::shared_ptr<core::Projection_transformation> transformation;
    try {
      transformation = core::Projection_transformation::create(source.core(), target.core());
    } catch (const std::exception&) {
      // Reported just below, as any reference pair without a transformation.
    }
    if (!transformation) {
      // A null geometry, never an envelope standing in for the result.
      set_error(QStringLiteral("Failed to create the ProjectionTransformation."));
      return Geometry();
    }
    const std::shared_ptr<core::Geometry> projected =
        core::Operator_project::local()->execute(geometry.core(), transformation, nullptr);
    // If the operator hands back the input object itself, correcting it would change the caller's
    // geometry, so the edge step runs only on a separate result.
    if (projected && projected != geometry.core())
      engine::keep_named_edge(*geometry.core(), *projected, engine::named_edges(source, target));
    // The result carries the target reference, unlike the other operators, which keep the input's.
    return wrap(projected, target);
  });
}

// Reads x as longitude and y as latitude in 4326 (WGS 84). A failed projection gives an empty
// point, with the message left by the other overload.
Point GeometryEngine::project(const double& x, const double& y, const SpatialReference& target)
{
  const Geometry projected = project(Point(x, y, SpatialReference(4326)), target);
  return projected.isNull() ? Point() : Point(projected);
}

// Sets no message: empty input, a missing reference and an exception all give a null geometry.
// Where the reference is not pannable there is no range to fold into, and the input comes back
// unchanged.
Geometry GeometryEngine::normalizeCentralMeridianOfGeometry(const Geometry& geometry)
{
  if (geometry.isEmpty())
    return Geometry();
  const SpatialReference sr = geometry.spatialReference();
  if (sr.isEmpty())
    return Geometry();
  if (!sr.isPannable())
    return geometry;
  try {
    return wrap(core::Operator_project::local()->fold_into_360_range(geometry.core(), sr.core()), sr);
  } catch (...) {
    return Geometry();
  }
}

bool GeometryEngine::contains(const Geometry& a, const Geometry& b)
{
  return relation<core::Operator_contains>(a, b, "contains");
}

bool GeometryEngine::crosses(const Geometry& a, const Geometry& b)
{
  return relation<core::Operator_crosses>(a, b, "crosses");
}

bool GeometryEngine::disjoint(const Geometry& a, const Geometry& b)
{
  return relation<core::Operator_disjoint>(a, b, "disjoint");
}

// Asks the core's relation operator with a's reference. Geometry::operator== answers differently:
// it needs equal references and kinds, takes two empties of one kind as equal, and sets no
// message.
bool GeometryEngine::equals(const Geometry& a, const Geometry& b)
{
  return relation<core::Operator_equals>(a, b, "equals");
}

bool GeometryEngine::touches(const Geometry& a, const Geometry& b)
{
  return relation<core::Operator_touches>(a, b, "touches");
}

bool GeometryEngine::within(const Geometry& a, const Geometry& b)
{
  return relation<core::Operator_within>(a, b, "within");
}

Geometry GeometryEngine::clip(const Geometry& geometry, const Envelope& envelope)
{
  return guarded(Geometry(), [&] {
    // Nothing to clip, or nothing to clip with: the geometry comes back as it is, without a
    // message.
    if (geometry.isEmpty() || envelope.isEmpty())
      return geometry;
    if (!engine::check_spatial_reference({geometry, envelope}, QStringLiteral("clip")))
      return Geometry();
    core::Envelope_2D rectangle(envelope.xMin(), envelope.yMin(), envelope.xMax(), envelope.yMax());
    rectangle.normalize();
    const SpatialReference sr = geometry.spatialReference();
    return wrap(core::Operator_clip::local()->execute(geometry.core(), rectangle, sr.core(), nullptr), sr);
  });
}

// Takes b away from a, so the order of the operands matters. A b without a reference is read in
// a's, and the result carries a's.
Geometry GeometryEngine::difference(const Geometry& a, const Geometry& b)
{
  return guarded(Geometry(), [&] {
    if (a.isEmpty() || b.isEmpty()) {
      set_error(engine::inputs_empty);
      return Geometry();
    }
    if (!engine::check_spatial_reference({a, b}, QStringLiteral("difference")))
      return Geometry();
    const SpatialReference sr = a.spatialReference();
    return wrap(core::Operator_difference::local()->execute(a.core(), b.core(), sr.core(), nullptr), sr);
  });
}

Geometry GeometryEngine::intersect(const Geometry& a, const Geometry& b)
{
  return guarded(Geometry(), [&] {
    if (a.isEmpty() || b.isEmpty()) {
      set_error(engine::inputs_empty);
      return Geometry();
    }
    if (!engine::check_spatial_reference({a, b}, QStringLiteral("intersect")))
      return Geometry();
    if (!a.core() || !b.core()) {
      set_error(QStringLiteral("Geometries cannot be empty."));
      return Geometry();
    }
    const SpatialReference sr = a.spatialReference();
    return wrap(core::Operator_intersection::local()->execute(a.core(), b.core(), sr.core(), nullptr), sr);
  });
}

Geometry GeometryEngine::join(const QList<Geometry>& geometries)
{
  return guarded(Geometry(), [&] {
    if (!engine::check_spatial_reference(geometries, QStringLiteral("join")))
      return Geometry();
    // Reading the first entry relies on the check above, which refuses an empty list.
    const SpatialReference sr = geometries.first().spatialReference();
    const auto results = core::Operator_union::local()->execute(cursor_of(geometries), sr.core(), nullptr);
    // The union's cursor is read once, so only its first geometry is returned; without a cursor
    // the result is a null geometry.
    return results ? wrap(results->next(), sr) : Geometry();
  });
}

Geometry GeometryEngine::simplify(const Geometry& geometry)
{
  return guarded(Geometry(), [&] {
    if (geometry.isEmpty()) {
      set_error(engine::inputs_empty);
      return Geometry();
    }
    // With a single entry, this only requires that the geometry has a reference.
    if (!engine::check_spatial_reference({geometry}, QStringLiteral("simplify")))
      return Geometry();
    const SpatialReference sr = geometry.spatialReference();
    return wrap(core::Operator_simplify::local()->execute(geometry.core(), sr.core(), false, nullptr), sr);
  });
}

// Needs no reference, as the operator gets only the length, which therefore counts in the units of
// the coordinates. An exception from the operator gives a null geometry without a message.
Geometry GeometryEngine::densifyGeometry(const Geometry& geometry, const double& maxSegmentLength)
{
  if (geometry.isEmpty()) {
    set_error(engine::input_empty);
    return Geometry();
  }
  if (!(maxSegmentLength > 0.0)) { // NaN too
    set_error(engine::bad_segment_length);
    return Geometry();
  }
  try {
    return wrap(core::Operator_densify_by_length::local()->execute(geometry.core(), maxSegmentLength, nullptr),
                geometry.spatialReference());
  } catch (...) {
    return Geometry();
  }
}

Polygon GeometryEngine::buffer(const Geometry& geometry, const double& distance, Unit* unit)
{
  return guarded(Polygon(), [&] {
    const SpatialReference sr = geometry.spatialReference();
    // A unit can only be converted through a reference. Without a unit an empty reference is
    // accepted, and the distance counts in coordinate units.
    if (sr.isEmpty() && unit) {
      set_error(engine::empty_reference);
      return Polygon();
    }
    // Held as a list of one because the unit conversion works on lists and changes them in place.
    QList<double> distances{distance};
    if (!convert_to_reference_unit(unit, sr, distances))
      return Polygon();
    if (!geometry.core())
      return Polygon();
    return Polygon(
        wrap(core::Operator_buffer::local()->execute(geometry.core(), sr.core(), distances.first(), nullptr), sr));
  });
}

QList<Polygon> GeometryEngine::buffer(const QList<Geometry>& geometries, const QList<double>& distances, Unit* unit,
                                      const bool& unionResult)
{
  return guarded(QList<Polygon>(), [&] {
    QList<Polygon> results;
    // Either list being empty is not an error here: the result is an empty list without a message.
    if (geometries.isEmpty() || distances.isEmpty())
      return results;
    // The first geometry's reference serves the whole list: distances are converted to its unit
    // and each result carries it.
    const SpatialReference sr = geometries.first().spatialReference();
    if (sr.isEmpty() && unit) {
      set_error(engine::empty_reference);
      return results;
    }
    // Drops surplus distances before converting: with 2 geometries and 3 distances, only the first
    // 2 remain.
    QList<double> converted = distances.mid(0, geometries.size());
    if (!convert_to_reference_unit(unit, sr, converted))
      return results;
    // Fewer distances than geometries: the last one serves the rest, as
    // the core operator reads its list.
    std::vector<double> per_geometry(converted.begin(), converted.end());
    const auto buffers =
        core::Operator_buffer::local()->execute(cursor_of(geometries), sr.core(), per_geometry, false, nullptr);
    if (!buffers)
      return results;
    // The union consumes the buffers cursor, so this branch must return before the loop below. It
    // yields at most one polygon.
    if (unionResult) {
      const auto united = core::Operator_union::local()->execute(buffers, sr.core(), nullptr);
      if (united)
        if (auto one = united->next())
          results.append(Polygon(wrap(one, sr)));
      return results;
    }
    // The cursor signals its end with a null pointer, which stops the loop.
    while (auto one = buffers->next())
      results.append(Polygon(wrap(one, sr)));
    return results;
  });
}

QList<Geometry> GeometryEngine::offset(const QList<Geometry>& geometries, Unit* unit, const double& distance,
                                       const GeometryEngineJoinType& joinType, const double& bevelRatio,
                                       const double& flattenError)
{
  if (!engine::check_spatial_reference(geometries, QStringLiteral("offset")))
    return QList<Geometry>();
  const SpatialReference sr = geometries.first().spatialReference();
  // Comes before the unit conversion, so a distance of 0 returns the inputs even when the unit
  // would not suit the reference.
  if (distance == 0.0)
    return geometries;
  QList<double> d{distance};
  if (!convert_to_reference_unit(unit, sr, d))
    return QList<Geometry>();
  const int join = static_cast<int>(joinType);
  // Join values outside 0 to 3 fall back to 0, so a 7 becomes 0. The cast relies on the public and
  // core enums numbering the joins alike.
  const auto core_join = static_cast<core::Operator_offset::Join_type>(join >= 0 && join <= 3 ? join : 0);
  std::shared_ptr<core::Geometry_cursor> offsets;
  try {
    offsets = core::Operator_offset::local()->execute(cursor_of(geometries), sr.core(), d.first(), core_join,
                                                      bevelRatio, flattenError, nullptr);
    // Failures from here on return the inputs with a message, whereas the refusals above return an
    // empty list. Callers must look at error() to tell unchanged inputs from offset ones.
    if (!offsets) {
      set_error(QStringLiteral("Failed to create offset geometries."));
      return geometries;
    }
    QList<Geometry> results;
    // If next() throws midway, the results gathered so far are dropped and the catch block returns
    // the original list.
    while (auto one = offsets->next())
      results.append(wrap(one, sr));
    return results;
  } catch (...) {
    set_error(QStringLiteral("Failed to create offset geometries. Point and Multipoint geometries are not supported."));
    return geometries;
  }
}

QList<Geometry> GeometryEngine::offset(const QList<Geometry>& geometries, Unit* unit, const double& distance)
{
  return offset(geometries, unit, distance, GeometryEngineJoinTypeSquare, 0.0, 0.0);
}

Geometry GeometryEngine::offset(const Geometry& geometry, Unit* unit, const double& distance)
{
  return offset(geometry, unit, distance, GeometryEngineJoinTypeSquare, 0.0, 0.0);
}

Geometry GeometryEngine::offset(const Geometry& geometry, Unit* unit, const double& distance,
                                const GeometryEngineJoinType& joinType, const double& bevelRatio,
                                const double& flattenError)
{
  // Goes through the list version and takes the first entry. A refused input gives a null
  // geometry, a failed operator gives the input geometry back, and further results are not
  // returned.
  const QList<Geometry> results = offset(QList<Geometry>{geometry}, unit, distance, joinType, bevelRatio, flattenError);
  return results.isEmpty() ? Geometry() : results.first();
}

// The value -1 marks a refusal or failure, as a real distance is never negative. The operator gets
// no reference or unit, so the result is in the units of the coordinates.
double GeometryEngine::distance(const Geometry& a, const Geometry& b)
{
  return guarded(-1.0, [&] {
    if (a.isEmpty() || b.isEmpty()) {
      set_error(engine::inputs_empty);
      return -1.0;
    }
    if (!engine::check_spatial_reference({a, b}, QStringLiteral("distance")))
      return -1.0;
    return core::Operator_distance::local()->execute(*a.core(), *b.core(), nullptr);
  });
}

// The core gives one result, which the lambda puts in a vector so that proximity() can treat it
// like the many of nearestVertices().
Proximity2DResult GeometryEngine::nearestCoordinate(const Geometry& geometry, const Point& point,
                                                    const bool& testPolygonInterior)
{
  return first_or_default(proximity(
      geometry, point, "nearestCoordinate",
      [&](const core::Operator_proximity_2D& op, const core::Geometry& g, const core::Point_2D& p) {
        return std::vector<core::Proximity_2D_result>{op.get_nearest_coordinate(g, p, testPolygonInterior, false)};
      }));
}

// Considers only the geometry's vertices, where nearestCoordinate() may also answer with a place
// between them.
Proximity2DResult GeometryEngine::nearestVertex(const Geometry& geometry, const Point& point)
{
  return first_or_default(
      proximity(geometry, point, "nearestVertex",
                [](const core::Operator_proximity_2D& op, const core::Geometry& g, const core::Point_2D& p) {
                  return std::vector<core::Proximity_2D_result>{op.get_nearest_vertex(g, p)};
                }));
}

QList<Proximity2DResult> GeometryEngine::nearestVertices(const Geometry& geometry, const Point& point,
                                                         const double& searchRadius, const int& maxVertexCount)
{
  // A negative count asks for nothing (as unsigned it would ask for all).
  const unsigned count = maxVertexCount > 0 ? static_cast<unsigned>(maxVertexCount) : 0u;
  return proximity(geometry, point, "nearestVertices",
                   [&](const core::Operator_proximity_2D& op, const core::Geometry& g, const core::Point_2D& p) {
                     // Tested inside the query, after proximity() has checked the inputs, so empty
                     // inputs or differing references are still reported when no vertices are
                     // asked for.
                     if (count == 0)
                       return std::vector<core::Proximity_2D_result>();
                     return op.get_nearest_vertices(g, p, searchRadius, count);
                   });
}

} // namespace Gavlin
