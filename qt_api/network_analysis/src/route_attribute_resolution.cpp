// The resolver's inputs cross from Qt texts to the core's UTF-8 strings
// here, in one place, for the online and on-device tasks alike.
#include "route_attribute_resolution.h"

#include "network_description_impl.h"

#include "qt_api/attribute_units.h"
#include "qt_api/internal/utf8_text.h"

#include "trevan/route_task_attributes.h"

#include <iterator>
#include <string>
#include <vector>

namespace Gavlin {

namespace {

namespace trevan = Wexo_ostrel::Trevan;

// In code order: a name's index is its network unit code.
const char* const unit_names_by_code[] = {"wexoUnknownUnits",      "wexoTNUFeet",       "wexoTNUMiles",
                                          "wexoTNUMeters",         "wexoTNUKilometers", "wexoTNUNauticalMiles",
                                          "wexoTNUDecimalDegrees", "wexoTNUMinutes",    "wexoTNUHours"};

// Keeps the order and gives one string per text, so a converted list still matches its partner
// index by index.
std::vector<std::string> utf8_list(const QStringList& texts)
{
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(texts.size()));
  for (const QString& text : texts)
    out.push_back(text.toStdString());
  return out;
}

} // namespace

int attribute_unit_code(const QString& unit_name)
{
  // "wexoTNUMiles" gives 2 and "wexoTNUHours" gives 8, while "wexotnumiles" gives 0, the same as
  // "wexoUnknownUnits".
  for (std::size_t code = 0; code < std::size(unit_names_by_code); ++code)
    if (unit_name == QLatin1String(unit_names_by_code[code]))
      return static_cast<int>(code);
  return 0;
}

bool create_attribute_helper(Attribute_resolver& resolver, const trevan::Route_task* task,
                             const QStringList& cost_attribute_names, const QStringList& unit_names,
                             const QString& default_impedance, const QStringList& default_accumulate_names,
                             const QString& time_attribute_name)
{
  // A task takes precedence: the lists, the impedance and the time attribute are then ignored,
  // even when filled.
  if (task) {
    resolver = std::make_shared<trevan::Route_task_attribute_helper>(*task);
    return true;
  }
  // Only emptiness is tested; giving both lists the same length is up to the caller.
  if (cost_attribute_names.isEmpty() || unit_names.isEmpty())
    return false;
  std::vector<trevan::Attribute_units> units;
  units.reserve(static_cast<std::size_t>(unit_names.size()));
  // An unknown name still adds a 0. Skipping it would shift the later units onto the wrong
  // attributes: minutes, unknown, miles must become 7, 0, 2. The cast relies on the core's
  // enumerators having the same numbers as the table's indexes.
  for (const QString& name : unit_names)
    units.push_back(static_cast<trevan::Attribute_units>(attribute_unit_code(name)));
  // Assigning replaces only this caller's share; a solve that copied the earlier resolver keeps it
  // alive.
  resolver = std::make_shared<trevan::Route_task_attribute_helper>(
      utf8_list(cost_attribute_names), units, default_impedance.toStdString(), utf8_list(default_accumulate_names),
      time_attribute_name.toStdString());
  return true;
}

bool create_attribute_helper(Attribute_resolver& resolver, const NetworkDescription& description)
{
  QStringList names;
  QStringList units;
  // Each attribute adds to both lists, which keeps them parallel. The unit travels as text and is
  // looked up again by name, so its text has to match the table's spelling or it ends as 0.
  for (const CostAttribute& attribute : description.costAttributes()) {
    names.append(attribute.name());
    units.append(AttributeUnitsUtils::toString(attribute.units()));
  }
  const Network_description& fields = Network_description_fields::of(description);
  // The null task selects the list form, which also turns a description without cost attributes
  // into false.
  return create_attribute_helper(resolver, nullptr, names, units, fields.impedance_attribute,
                                 fields.accumulate_attribute_names, fields.directions_time_attribute);
}

QStringList augment_route_attributes(const Attribute_resolver& resolver, const QString& impedance,
                                     const QStringList& accumulate_names, QStringList& names, QList<double>& factors)
{
  // The sizes are checked before the writes by index below. An empty return is no proof of
  // failure, since a resolved solve may have no accumulate names either.
  if (!resolver || names.size() != 3 || factors.size() != 3)
    return {};
  const trevan::Route_task_augmented_attributes resolved =
      resolver->augment_attributes(impedance.toStdString(), utf8_list(accumulate_names));
  names[0] = utf8_text(resolved.m_impedance_attribute_name);
  names[1] = utf8_text(resolved.m_time_attribute_name);
  names[2] = utf8_text(resolved.m_distance_attribute_name);
  // The same order as the last three parameters of Route_impl::apply_unit_factors(); names[1] and
  // names[2] fit its first two.
  factors[0] = resolved.m_time_factor;
  factors[1] = resolved.m_miles_factor;
  factors[2] = resolved.m_kilometers_factor;
  return utf8_texts(resolved.m_accumulate_attribute_names);
}

} // namespace Gavlin
