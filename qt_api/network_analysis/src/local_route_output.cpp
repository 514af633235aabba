// The four conversions of solved entries back into graphics. Cost texts use
// the settings' impedance and accumulate names, which the solve resolved,
// each name once. A stop's "Status" is 1 for a stop the solver located
// (nearest or not) and 0 for one it could not place.
#include "local_route_output.h"

#include "local_route_task_parameters_impl.h"

#include "qt_api/graphic.h"
#include "qt_api/stop_graphic.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/internal/utf8_text.h"

#include "trevan/route_settings.h"

#include <algorithm>

namespace Gavlin {

namespace trevan = Wexo_ostrel::Trevan;

namespace {

// Undoes the swap read_stops and read_point_barriers make, so the caller gets back the side it
// named: core code 1 gives 2 and 2 gives 1. The variant's type differs by branch: swapped codes
// are integers, while others are text, so code 0 leaves as "0".
QVariant curb_approach_value(trevan::Curb_approach approach)
{
  const int code = static_cast<int>(approach);
  if (code == 1)
    return 2;
  if (code == 2)
    return 1;
  return QString::number(code);
}

// Unix milliseconds as decimal text. An unset time gives an empty text, so the attribute's key is
// present either way.
QVariant optional_time(const std::optional<Wexo_ostrel::Common::Date_time>& time)
{
  return time ? QVariant(QString::number(time->to_unix_milliseconds())) : QVariant(QString());
}

// The impedance, then each accumulate name not seen yet.
std::vector<std::string> cost_names(const trevan::Route_settings& settings)
{
  // The impedance comes first even when it is accumulated too: impedance "A" with accumulate names
  // "B", "A", "B" gives "A", "B".
  std::vector<std::string> names{settings.m_impedance_attribute_name};
  for (const std::string& name : settings.m_accumulate_attribute_names)
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  return names;
}

// Puts back the "Attr_" prefix that cost_name strips on input. The cost callback picks the getter,
// since stops and point barriers hold added costs and area barriers scale factors. Six significant
// digits are kept: 12.3456789 becomes "12.3457" and 1234567 becomes "1.23457e+06".
template <typename Entry, typename Cost>
void add_costs(QVariantMap& attributes, const std::vector<std::string>& names, const Entry& entry, const Cost& cost)
{
  for (const std::string& name : names)
    attributes.insert(QStringLiteral("Attr_") + utf8_text(name), QString::number(cost(entry, name), 'g', 6));
}

// make(entry, feature) for each pair; empty when the lists do not pair up.
template <typename Entry, typename Make>
QList<Graphic*> pair_entries(TNFeatures* stored, const std::vector<Entry>& entries, const Make& make)
{
  QList<Graphic*> graphics;
  const auto* features = qobject_cast<TNFeaturesAsFeature*>(stored);
  if (!features)
    return graphics;
  // Nulls are dropped because read_features made no entry for them. The removal changes this local
  // list, not the caller's features.
  QList<Graphic*> inputs = features->features();
  inputs.removeAll(nullptr);
  // Features without a core graphic or with another geometry kind also got no entry but stay in
  // inputs: three non-null features, one of the wrong kind, leave two entries, and the result is
  // empty. Counts alone are compared; matching by position rests on both lists keeping feature
  // order.
  if (static_cast<std::size_t>(inputs.size()) != entries.size())
    return graphics;
  graphics.reserve(inputs.size());
  // Equal sizes keep k in range for both lists, and the null removal above allows the dereference.
  for (int k = 0; k < inputs.size(); ++k)
    graphics.append(make(entries[static_cast<std::size_t>(k)], *inputs[k]));
  return graphics;
}

// Shared by polyline and polygon barriers. BarrierType passes through unchanged as text, since
// read_area_barriers does not remap it either.
template <typename Barrier>
QList<Graphic*> area_barriers(TNFeatures* stored, const std::vector<Barrier>& barriers,
                              const std::vector<std::string>& names, QObject* parent)
{
  return pair_entries(stored, barriers, [&](const Barrier& barrier, const Graphic& input) -> Graphic* {
    QVariantMap attributes{{QStringLiteral("BarrierType"), QString::number(barrier.m_barrier_type)}};
    add_costs(attributes, names, barrier,
              [](const Barrier& b, const std::string& name) { return b.get_scale_factor_for_cost(name); });
    return new Graphic(input.geometry(), input.symbol(), attributes, parent);
  });
}

} // namespace

// Reads the live settings, into which finish_ copies the solver's stops; the graphics therefore
// show the latest state written there. Each call creates new graphics under parent.
QList<Graphic*> local_route_stops(const Local_route_task_parameters_impl& parameters, QObject* parent)
{
  // The local pointer keeps the settings, and so the entries being read, alive until the graphics
  // are built.
  const auto settings = parameters.route_settings();
  if (!settings)
    return {};
  const std::vector<std::string> names = cost_names(*settings);
  return pair_entries(
      parameters.stops(), settings->m_stops, [&](const trevan::Stop& stop, const Graphic& input) -> Graphic* {
        QVariantMap attributes{
            {QStringLiteral("CurbApproach"), curb_approach_value(stop.m_curb_approach)},
            {QStringLiteral("Name"), utf8_text(stop.m_name)},
            {QStringLiteral("Status"), stop.m_location_status == trevan::Location_status::not_located ? 0 : 1},
            {QStringLiteral("Sequence"), QString::number(stop.m_sequence)},
            {QStringLiteral("ArriveTime"), optional_time(stop.m_arrive_time)},
            {QStringLiteral("DepartTime"), optional_time(stop.m_depart_time)}};
        add_costs(attributes, names, stop,
                  [](const trevan::Stop& s, const std::string& name) { return s.get_added_cost(name); });
        return new StopGraphic(input.geometry(), attributes, parent);
      });
}

// Unlike for stops, Status is the core's location code as text, not reduced to 0 or 1.
QList<Graphic*> local_route_point_barriers(const Local_route_task_parameters_impl& parameters, QObject* parent)
{
  const auto settings = parameters.route_settings();
  if (!settings)
    return {};
  const std::vector<std::string> names = cost_names(*settings);
  return pair_entries(
      parameters.pointBarriers(), settings->m_point_barriers,
      [&](const trevan::Point_barrier& barrier, const Graphic& input) -> Graphic* {
        // A caller's type 2 is stored as core type 1 and leaves as the integer 2 again; other
        // types leave as text, such as "0".
        QVariantMap attributes{
            {QStringLiteral("CurbApproach"), curb_approach_value(barrier.m_curb_approach)},
            {QStringLiteral("Status"), QString::number(static_cast<int>(barrier.m_location_status))},
            {QStringLiteral("BarrierType"),
             barrier.m_barrier_type == 1 ? QVariant(2) : QVariant(QString::number(barrier.m_barrier_type))}};
        add_costs(attributes, names, barrier,
                  [](const trevan::Point_barrier& b, const std::string& name) { return b.get_added_cost(name); });
        return new Graphic(input.geometry(), input.symbol(), attributes, parent);
      });
}

QList<Graphic*> local_route_polyline_barriers(const Local_route_task_parameters_impl& parameters, QObject* parent)
{
  const auto settings = parameters.route_settings();
  if (!settings)
    return {};
  // The features and the settings list must be of the same kind, as they are paired by position.
  return area_barriers(parameters.polylineBarriers(), settings->m_line_barriers, cost_names(*settings), parent);
}

QList<Graphic*> local_route_polygon_barriers(const Local_route_task_parameters_impl& parameters, QObject* parent)
{
  const auto settings = parameters.route_settings();
  if (!settings)
    return {};
  return area_barriers(parameters.polygonBarriers(), settings->m_polygon_barriers, cost_names(*settings), parent);
}

} // namespace Gavlin
