// Which network attributes a route solve uses for its totals: the route
// solver's attribute helper, made from a core route task or from the
// attribute lists of a service's network description, and the call that
// completes a solve's impedance and accumulate names with the time and
// distance attributes and their unit factors.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Wexo_ostrel {
namespace Trevan {
class Route_task;
class Route_task_attribute_helper;
} // namespace Trevan
} // namespace Wexo_ostrel

namespace Gavlin {

class NetworkDescription;

using Attribute_resolver = std::shared_ptr<Wexo_ostrel::Trevan::Route_task_attribute_helper>;

// The attribute names and unit factors one solve was completed with:
// names [impedance, time attribute, distance attribute], factors
// [minutes, miles, kilometres per unit]. Unresolved, the names are empty
// and the factors 1.0.
struct Route_rescale {
  QStringList names{QString(), QString(), QString()};
  QList<double> factors{1.0, 1.0, 1.0};
};

// The network unit code of a service unit name (exact case); 0, the
// unknown unit, for a name outside the table.
int attribute_unit_code(const QString& unit_name);

// With a task, the resolver reads the task's network. Without one it is
// built from the lists; false, and the resolver unchanged, when either list
// is empty. Every unit name gives one code, so the lists stay parallel.
bool create_attribute_helper(Attribute_resolver& resolver, const Wexo_ostrel::Trevan::Route_task* task,
                             const QStringList& cost_attribute_names, const QStringList& unit_names,
                             const QString& default_impedance, const QStringList& default_accumulate_names,
                             const QString& time_attribute_name);

// The list form over a service's network description: its cost attributes
// with their units, its impedance, accumulate names and directions time
// attribute. False, and no resolver, while it offers no cost attribute.
bool create_attribute_helper(Attribute_resolver& resolver, const NetworkDescription& description);

// Writes [impedance, time attribute, distance attribute] into names and
// [minutes, miles, kilometres per unit] into factors and returns the
// accumulate names to solve with. Without a resolver, or with lists not of
// three entries, it returns an empty list and changes nothing.
QStringList augment_route_attributes(const Attribute_resolver& resolver, const QString& impedance,
                                     const QStringList& accumulate_names, QStringList& names, QList<double>& factors);

} // namespace Gavlin
