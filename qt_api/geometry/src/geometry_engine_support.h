// What the planar and the geodesic halves of the public geometry engine
// share: the process-wide error text, the spatial-reference check every
// operation runs on its inputs, and the guard that turns a core exception
// into the error text and the operation's failure result.
#pragma once

#include "geometry_impl.h"
#include "qt_api/geometry/geometry.h"
#include "qt_api/spatial_reference.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <utility>

namespace Gavlin {
namespace engine {

inline const QString empty_reference = QStringLiteral("Spatial Reference cannot be empty");
inline const QString inputs_empty = QStringLiteral("Input geometries cannot be empty.");
inline const QString input_empty = QStringLiteral("The input geometry cannot be empty.");
inline const QString bad_segment_length = QStringLiteral("maxSegmentLength cannot be negative.");

void set_error(const QString& text);

// The name, then the message: ":Input geometries cannot be empty." for an
// empty list, "Spatial Reference cannot be empty" (no separator) when the
// first geometry has none, ":Input geometries contain a different spatial
// reference." for the first that differs. Geometries without a reference
// pass.
bool check_spatial_reference(const QList<Geometry>& geometries, const QString& name);
// The same for two geometries, without building a list: the relations run
// it on every call.
bool check_spatial_reference(const Geometry& a, const Geometry& b, const char* name);

// A geometry's spatial reference and core without copying the handles
// (each copy is two atomic count changes, which showed against the core's
// envelope shortcuts).
inline const SpatialReference& reference_of(const Geometry& g)
{
  static const SpatialReference none;
  const Geometry_impl* impl = geometry_impl_of(g);
  return impl ? impl->m_spatial_reference : none;
}
// Geometry::isEmpty without the handle's own dispatch (no public kind
// overrides it; the implementations do).
inline bool is_empty(const Geometry& g)
{
  const Geometry_impl* impl = geometry_impl_of(g);
  return !impl || impl->isEmpty();
}

inline const Wexo_ostrel::Geometry::Geometry* core_of_handle(const Geometry& g)
{
  const Geometry_impl* impl = geometry_impl_of(g);
  return impl ? impl->core().get() : nullptr;
}

// Runs the call; a core exception leaves its text as the error text and
// gives the failure result, so no exception reaches a Qt slot or QML.
template <class R, class F>
R guarded(R failure, F&& call)
{
  try {
    return std::forward<F>(call)();
  } catch (const std::exception& e) {
    // Some core exceptions carry no text; the caller still learns it failed.
    const QString text = QString::fromUtf8(e.what());
    set_error(text.isEmpty() ? QStringLiteral("The geometry operation failed.") : text);
  } catch (...) {
    set_error(QStringLiteral("The geometry operation failed."));
  }
  return failure;
}

// The core geometry of a public one wrapped with a spatial reference; a
// null core gives a null geometry.
inline Geometry wrap(std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core, const SpatialReference& sr)
{
  return core ? Geometry(std::move(core), sr) : Geometry();
}

// The projection folds longitudes into a half-open turn, so a point named on
// the eastern edge of its system (longitude 180, or x at the pannable
// maximum) comes out on the western edge of the target's. Both edges are
// one place on the earth, but the caller named the east: such a point is
// moved back by one period (and a point named on the west edge that came
// out on the east, likewise). Only points and multipoints, whose vertices
// pair one to one with the source's; paths keep their cut at the edge.
struct Named_edges {
  bool active = false; // both references pannable, with extents
  double in_min = 0.0;
  double in_max = 0.0;
  double out_min = 0.0;
  double out_max = 0.0;
};
Named_edges named_edges(const SpatialReference& from, const SpatialReference& to);
void keep_named_edge(const Wexo_ostrel::Geometry::Geometry& source, Wexo_ostrel::Geometry::Geometry& projected,
                     const Named_edges& edges);

} // namespace engine
} // namespace Gavlin
