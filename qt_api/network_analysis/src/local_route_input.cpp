// The conversion of input features into core stops and barriers. Curb
// approaches 1 and 2 name the two sides the other way round in the core, so
// they swap; a point barrier of type 2 (added cost) is the core's type 1.
// A time window that is no positive count of milliseconds stays unset, as
// StopGraphic's setters leave it: the epoch would fail the solve.
#include "local_route_input.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/graphic.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/tn_features_as_feature.h"

#include "trevan/route_settings.h"

#include "common/date_time.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <optional>
#include <stdexcept>

namespace Gavlin {

namespace trevan = Wexo_ostrel::Trevan;
using Wexo_ostrel::Common::Date_time;

namespace {

const QString attr_prefix = QStringLiteral("Attr_");

int core_curb_approach(const QVariant& value)
{
  const int code = value.toInt();
  return code == 1 ? 2 : code == 2 ? 1 : code;
}

std::optional<Date_time> time_window(const QVariant& value)
{
  bool ok = false;
  const qint64 ms = value.toLongLong(&ok);
  if (!ok || ms <= 0)
    return std::nullopt;
  return Date_time::from_unix_milliseconds(ms);
}

std::string cost_name(const QString& key)
{
  QString name = key;
  return name.remove(attr_prefix).toStdString();
}

double number_or(const QVariant& value, double fallback)
{
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? number : fallback;
}

// The feature's geometry in the network's reference, or a null geometry for
// a null feature or one of another kind.
Geometry network_geometry(const Graphic* feature, GeometryType kind, const SpatialReference& network)
{
  if (!feature)
    return Geometry();
  Geometry geometry = feature->geometry();
  if (geometry.isNull() || geometry.geometryType() != kind)
    return Geometry();
  const SpatialReference sr = geometry.spatialReference();
  if (!sr.isEmpty() && !network.isEmpty() && sr != network)
    geometry = GeometryEngine::project(geometry, network);
  return geometry;
}

template <typename Core>
std::shared_ptr<Core> core_of(const Geometry& geometry)
{
  return std::dynamic_pointer_cast<Core>(geometry.core());
}

// Calls add(geometry, attributes) for each feature of the kind.
template <typename Add>
TNFeaturesAsFeature* read_features(TNFeatures* features, GeometryType kind, const SpatialReference& network,
                                   const Add& add)
{
  auto* as_feature = qobject_cast<TNFeaturesAsFeature*>(features);
  if (!as_feature)
    return nullptr;
  for (const Graphic* feature : as_feature->features()) {
    const Geometry geometry = network_geometry(feature, kind, network);
    if (!geometry.isNull())
      add(geometry, feature->attributes());
  }
  return as_feature;
}

} // namespace

TNFeaturesAsFeature* read_stops(TNFeatures* features, const SpatialReference& network, trevan::Route_settings* settings)
{
  if (settings)
    settings->m_stops.clear();
  return read_features(features, GeometryType::Point, network,
                       [&](const Geometry& geometry, const QVariantMap& attributes) {
                         int curb_approach = 0;
                         QString name;
                         std::optional<Date_time> window_start;
                         std::optional<Date_time> window_end;
                         std::vector<std::pair<std::string, double>> added_costs;
                         for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
                           const QString& key = it.key();
                           if (key == QLatin1String("CurbApproach"))
                             curb_approach = core_curb_approach(it.value());
                           else if (key == QLatin1String("Name"))
                             name = it.value().toString();
                           else if (key == QLatin1String("TimeWindowStart"))
                             window_start = time_window(it.value());
                           else if (key == QLatin1String("TimeWindowEnd"))
                             window_end = time_window(it.value());
                           else if (key.startsWith(attr_prefix))
                             added_costs.emplace_back(cost_name(key), number_or(it.value(), 0.0));
                         }
                         if (!settings)
                           return;
                         trevan::Stop stop(name.isEmpty() ? std::string("unnamed stop") : name.toStdString(),
                                           core_of<Wexo_ostrel::Geometry::Point>(geometry));
                         stop.m_curb_approach = static_cast<trevan::Curb_approach>(curb_approach);
                         stop.m_solved_curb_approach = stop.m_curb_approach;
                         stop.m_time_window_start = window_start;
                         stop.m_time_window_end = window_end;
                         for (const auto& cost : added_costs)
                           stop.set_added_cost(cost.first, cost.second);
                         settings->m_stops.push_back(std::move(stop));
                       });
}

TNFeaturesAsFeature* read_point_barriers(TNFeatures* features, const SpatialReference& network,
                                         trevan::Route_settings* settings)
{
  if (settings)
    settings->m_point_barriers.clear();
  return read_features(
      features, GeometryType::Point, network, [&](const Geometry& geometry, const QVariantMap& attributes) {
        if (!settings)
          return;
        trevan::Point_barrier barrier(core_of<Wexo_ostrel::Geometry::Point>(geometry));
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
          const QString& key = it.key();
          if (key == QLatin1String("CurbApproach")) {
            try {
              barrier.set_curb_approach(static_cast<trevan::Curb_approach>(core_curb_approach(it.value())));
            } catch (const std::exception&) {
              // The core takes no "no U-turn" approach for a point barrier:
              // the barrier keeps its default one.
              continue;
            }
          } else if (key == QLatin1String("BarrierType")) {
            const int type = it.value().toInt();
            barrier.m_barrier_type = type == 2 ? 1 : type;
          } else if (key.startsWith(attr_prefix)) {
            barrier.set_added_cost(cost_name(key), number_or(it.value(), 1.0));
          }
        }
        settings->m_point_barriers.push_back(std::move(barrier));
      });
}

namespace {

template <typename Core, typename Barrier>
TNFeaturesAsFeature* read_area_barriers(TNFeatures* features, GeometryType kind, const SpatialReference& network,
                                        std::vector<Barrier>* list, double fallback)
{
  if (list)
    list->clear();
  return read_features(features, kind, network, [&](const Geometry& geometry, const QVariantMap& attributes) {
    if (!list)
      return;
    Barrier barrier(core_of<Core>(geometry));
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
      if (it.key() == QLatin1String("BarrierType"))
        barrier.m_barrier_type = it.value().toInt();
      else if (it.key().startsWith(attr_prefix))
        barrier.set_scale_factor_for_cost(cost_name(it.key()), number_or(it.value(), fallback));
    }
    list->push_back(std::move(barrier));
  });
}

} // namespace

TNFeaturesAsFeature* read_polyline_barriers(TNFeatures* features, const SpatialReference& network,
                                            trevan::Route_settings* settings)
{
  return read_area_barriers<Wexo_ostrel::Geometry::Polyline>(features, GeometryType::Polyline, network,
                                                             settings ? &settings->m_line_barriers : nullptr, 0.0);
}

TNFeaturesAsFeature* read_polygon_barriers(TNFeatures* features, const SpatialReference& network,
                                           trevan::Route_settings* settings)
{
  return read_area_barriers<Wexo_ostrel::Geometry::Polygon>(features, GeometryType::Polygon, network,
                                                            settings ? &settings->m_polygon_barriers : nullptr, 1.0);
}

} // namespace Gavlin
