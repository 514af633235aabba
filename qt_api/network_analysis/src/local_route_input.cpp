// The conversion of input features into core stops and barriers. Curb
// approaches 1 and 2 name the two sides the other way round in the core, so
// they swap; a point barrier of type 2 (added cost) is the core's type 1.
// A time window that is no positive count of milliseconds stays unset, as
// StopGraphic's setters leave it: the epoch would fail the solve.
#include "local_route_input.h"

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/graphic.h"
#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/feature_impl.h"
#include "qt_api/json_conversion.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/tn_features_as_feature.h"

#include "trevan/route_settings.h"

#include "common/date_time.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <stdexcept>

namespace Gavlin {

namespace trevan = Wexo_ostrel::Trevan;
using Wexo_ostrel::Common::Date_time;
using Wexo_ostrel::Map_renderer::Variant;

namespace {

const std::string attr_prefix = "Attr_";

bool is_cost_key(const std::string& key) { return key.compare(0, attr_prefix.size(), attr_prefix) == 0; }

// Exact, case-sensitive; sizes first, since most keys differ in size.
bool key_is(const std::string& key, std::string_view word)
{
  return key.size() == word.size() && std::memcmp(key.data(), word.data(), word.size()) == 0;
}

// An integer attribute as QVariant::toInt reads it (0 when it is none, or
// a number no int holds), without a QVariant for the plain integers
// attributes nearly always are.
int int_value(const Variant& value)
{
  switch (value.type()) {
  case Variant::kind_int16:
  case Variant::kind_uint16:
  case Variant::kind_int32:
    return value.value_as_int32();
  default:
    return variant_to_int(from_core_value(value));
  }
}

int core_curb_approach(const Variant& value)
{
  const int code = int_value(value);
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

// The key with every "Attr_" removed.
std::string cost_name(const std::string& key)
{
  std::string name = key;
  for (std::size_t at = name.find(attr_prefix); at != std::string::npos; at = name.find(attr_prefix, at))
    name.erase(at, attr_prefix.size());
  return name;
}

double number_or(const QVariant& value, double fallback)
{
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? number : fallback;
}

// The network's reference as the features' references are compared with
// it, read once per list. known_equal: the last core reference found equal
// to the network's, so features sharing one reference compare it once.
class Network_reference {
public:
  explicit Network_reference(const SpatialReference& network)
      : network_(network), core_(core_reference_of(network).get()), empty_(network.isEmpty())
  {
  }

  // The feature's core geometry in the network's reference, or null for
  // one of another kind. Read from the graphic's record: a solve of many
  // stops makes no public geometry handle for each.
  template <typename Core>
  std::shared_ptr<Core> geometry_of(const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& geometry, int core_kind,
                                    const SpatialReference& sr)
  {
    if (!geometry || geometry->get_geometry_type() != core_kind)
      return nullptr;
    const void* core_sr = core_reference_of(sr).get();
    if (!core_sr || empty_ || core_sr == core_ || core_sr == known_equal_)
      return std::static_pointer_cast<Core>(geometry);
    if (sr == network_) {
      known_equal_ = core_sr;
      return std::static_pointer_cast<Core>(geometry);
    }
    return std::static_pointer_cast<Core>(
        GeometryEngine::project(create_geometry_from_core(geometry, sr), network_).core());
  }

private:
  const SpatialReference& network_;
  const void* core_;
  bool empty_;
  const void* known_equal_ = nullptr;
};

// Calls add(core geometry, attributes) for each feature of the kind, where
// attributes(read) calls read(key, value) for each attribute in key order.
// Each graphic's record is locked once, for its geometry and attributes
// together; add must not reach back into the graphic.
template <typename Core, typename Add>
TNFeaturesAsFeature* read_features(TNFeatures* features, const SpatialReference& network, const Add& add)
{
  auto* as_feature = qobject_cast<TNFeaturesAsFeature*>(features);
  if (!as_feature)
    return nullptr;
  const int core_kind = Core().get_geometry_type();
  Network_reference reference(network);
  // Held const: a loop over the returned list itself would detach it and
  // copy every pointer.
  const QList<Graphic*> graphics = as_feature->features();
  for (const Graphic* feature : graphics) {
    if (!feature || !feature->featureImpl()->core_graphic)
      continue;
    const Feature_impl& impl = *feature->featureImpl();
    impl.core_graphic->read_geometry_and_attributes(
        [&](const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& stored, const Container_graphic::Attributes& list) {
          const std::shared_ptr<Core> geometry = reference.geometry_of<Core>(stored, core_kind, impl.spatial_reference);
          if (!geometry)
            return;
          const auto attributes = [&list](const auto& read) {
            for (const auto& entry : list)
              read(entry.first, entry.second);
          };
          add(geometry, attributes);
        });
  }
  return as_feature;
}

} // namespace

TNFeaturesAsFeature* read_stops(TNFeatures* features, const SpatialReference& network, trevan::Route_settings* settings)
{
  if (settings) {
    settings->m_stops.clear();
    if (const auto* as_feature = qobject_cast<TNFeaturesAsFeature*>(features))
      settings->m_stops.reserve(static_cast<std::size_t>(as_feature->features().size()));
  }
  return read_features<Wexo_ostrel::Geometry::Point>(
      features, network, [&](const auto& geometry, const auto& attributes) {
        if (!settings)
          return;
        // Made first and filled from the attributes in place: a list of
        // many stops copies no name or cost twice.
        trevan::Stop& stop = settings->m_stops.emplace_back(std::string(), geometry);
        attributes([&](const std::string& key, const Variant& value) {
          if (key_is(key, "CurbApproach"))
            stop.m_curb_approach = static_cast<trevan::Curb_approach>(core_curb_approach(value));
          else if (key_is(key, "Name"))
            stop.m_name = value.type() == Variant::kind_string ? value.value_as_const_string_ref()
                                                               : from_core_value(value).toString().toStdString();
          else if (key_is(key, "TimeWindowStart"))
            stop.m_time_window_start = time_window(from_core_value(value));
          else if (key_is(key, "TimeWindowEnd"))
            stop.m_time_window_end = time_window(from_core_value(value));
          else if (is_cost_key(key))
            stop.set_added_cost(cost_name(key), number_or(from_core_value(value), 0.0));
        });
        if (stop.m_name.empty())
          stop.m_name = "unnamed stop";
        stop.m_solved_curb_approach = stop.m_curb_approach;
      });
}

TNFeaturesAsFeature* read_point_barriers(TNFeatures* features, const SpatialReference& network,
                                         trevan::Route_settings* settings)
{
  if (settings)
    settings->m_point_barriers.clear();
  return read_features<Wexo_ostrel::Geometry::Point>(
      features, network, [&](const auto& geometry, const auto& attributes) {
        if (!settings)
          return;
        trevan::Point_barrier barrier(geometry);
        attributes([&](const std::string& key, const Variant& core_value) {
          if (key_is(key, "CurbApproach")) {
            try {
              barrier.set_curb_approach(static_cast<trevan::Curb_approach>(core_curb_approach(core_value)));
            } catch (const std::exception&) {
              // The core takes no "no U-turn" approach for a point barrier:
              // the barrier keeps its default one.
              return;
            }
          } else if (key_is(key, "BarrierType")) {
            const int type = int_value(core_value);
            barrier.m_barrier_type = type == 2 ? 1 : type;
          } else if (is_cost_key(key)) {
            barrier.set_added_cost(cost_name(key), number_or(from_core_value(core_value), 1.0));
          }
        });
        settings->m_point_barriers.push_back(std::move(barrier));
      });
}

namespace {

template <typename Core, typename Barrier>
TNFeaturesAsFeature* read_area_barriers(TNFeatures* features, const SpatialReference& network,
                                        std::vector<Barrier>* list, double fallback)
{
  if (list)
    list->clear();
  return read_features<Core>(features, network, [&](const auto& geometry, const auto& attributes) {
    if (!list)
      return;
    Barrier barrier(geometry);
    attributes([&](const std::string& key, const Variant& core_value) {
      if (key_is(key, "BarrierType"))
        barrier.m_barrier_type = int_value(core_value);
      else if (is_cost_key(key))
        barrier.set_scale_factor_for_cost(cost_name(key), number_or(from_core_value(core_value), fallback));
    });
    list->push_back(std::move(barrier));
  });
}

} // namespace

TNFeaturesAsFeature* read_polyline_barriers(TNFeatures* features, const SpatialReference& network,
                                            trevan::Route_settings* settings)
{
  return read_area_barriers<Wexo_ostrel::Geometry::Polyline>(features, network,
                                                             settings ? &settings->m_line_barriers : nullptr, 0.0);
}

TNFeaturesAsFeature* read_polygon_barriers(TNFeatures* features, const SpatialReference& network,
                                           trevan::Route_settings* settings)
{
  return read_area_barriers<Wexo_ostrel::Geometry::Polygon>(features, network,
                                                            settings ? &settings->m_polygon_barriers : nullptr, 1.0);
}

} // namespace Gavlin
