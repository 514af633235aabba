// On-device route parameters: each setter writes the core route settings at
// once and each network getter reads them back, through the mapping tables
// of output lines, U-turn policies and directions length units (the core
// numbers both of the latter differently from the public enumerations).
#include "local_route_task_parameters_impl.h"

#include "local_route_input.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/tn_features_as_feature.h"
#include "qt_api/internal/utf8_text.h"

#include "trevan/route_settings.h"

#include "common/date_time.h"

namespace Gavlin {

namespace trevan = Wexo_ostrel::Trevan;

namespace {

// Most values live in a core settings object shared through set_route_settings, so a getter shows
// whatever a holder of that object last wrote. Attaching settings does not replay earlier calls: a
// setter used before that leaves its value with the base class alone or drops it, so the settings
// have to be attached first for a value to reach the solver. Stops and barriers take another path,
// through the read functions, which are given the network spatial reference that was taken from
// the settings when they were attached.
std::vector<std::string> utf8_list(const QStringList& names)
{
  std::vector<std::string> list;
  list.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& name : names)
    list.push_back(name.toStdString());
  return list;
}

} // namespace

LocalRouteTaskParameters* make_local_route_task_parameters(QObject* parent)
{
  return new LocalRouteTaskParameters(parent);
}

LocalRouteTaskParameters::LocalRouteTaskParameters(QObject* parent)
    : RouteTaskParameters(new Local_route_task_parameters_impl(), parent)
{
}

LocalRouteTaskParameters::~LocalRouteTaskParameters() = default;

// The cast is unchecked and relies on the constructor above, which hands the base a
// Local_route_task_parameters_impl. A record of another type there would make every use of the
// result undefined.
Local_route_task_parameters_impl* LocalRouteTaskParameters::getImpl() const
{
  return static_cast<Local_route_task_parameters_impl*>(RouteTaskParameters::getImpl());
}

Local_route_task_parameters_impl::Local_route_task_parameters_impl(QObject* parent) : Route_task_parameters_impl(parent)
{
}

Local_route_task_parameters_impl::~Local_route_task_parameters_impl() = default;

// Null detaches the current settings and empties the network reference. Stops and barriers that
// were read before this call are not read again, so they stay as the earlier reference, or the
// lack of one, left them.
void Local_route_task_parameters_impl::set_route_settings(std::shared_ptr<trevan::Route_settings> settings)
{
  settings_ = std::move(settings);
  // Reads the member, since the argument was moved from on the line before and is now null. The
  // reference is taken once, so a later change to the settings' input reference is not seen until
  // settings are attached again.
  network_spatial_reference_ = settings_ && settings_->m_input_spatial_reference
                                   ? SpatialReference::fromCore(settings_->m_input_spatial_reference)
                                   : SpatialReference();
}

// The member takes what the reader returns and replaces the previous set. The settings pointer is
// passed on even when it is null, so the reader is called whether or not settings are attached.
void Local_route_task_parameters_impl::setPointBarriers(TNFeatures* barriers)
{
  point_barriers = read_point_barriers(barriers, network_spatial_reference_, settings_.get());
}

void Local_route_task_parameters_impl::setPolylineBarriers(TNFeatures* barriers)
{
  polyline_barriers = read_polyline_barriers(barriers, network_spatial_reference_, settings_.get());
}

void Local_route_task_parameters_impl::setPolygonBarriers(TNFeatures* barriers)
{
  polygon_barriers = read_polygon_barriers(barriers, network_spatial_reference_, settings_.get());
}

// Works as the barrier setters do. The stops() getter then answers the reader's result and not the
// settings' content.
void Local_route_task_parameters_impl::setStops(TNFeatures* stops)
{
  stops_ = read_stops(stops, network_spatial_reference_, settings_.get());
}

// The base is given the list first and the loop then walks the base's member, because values has
// been moved from and must not be read again.
void Local_route_task_parameters_impl::setAttributeParameterValues(QList<AttributeParameterValue*> values)
{
  TN_task_parameters_impl::setAttributeParameterValues(std::move(values));
  if (!settings_)
    return;
  // Values already in the settings stay: a later call adds or overwrites.
  for (const AttributeParameterValue* value : attribute_parameter_values) {
    // An entry that lacks either name or a value is skipped and does not count as a removal.
    // Setting a parameter to "10" and later to an empty text leaves "10" in the settings.
    if (!value || value->attributeName().isEmpty() || value->parameterName().isEmpty() || value->value().isEmpty())
      continue;
    settings_->set_attribute_parameter_value(value->attributeName().toStdString(), value->parameterName().toStdString(),
                                             value->value().toStdString());
  }
}

// Answers from the settings alone. Without them the result is empty even if setOutSpatialReference
// was called before, as the base's copy is not consulted.
SpatialReference Local_route_task_parameters_impl::outSpatialReference() const
{
  return settings_ && settings_->m_output_spatial_reference
             ? SpatialReference::fromCore(settings_->m_output_spatial_reference)
             : SpatialReference();
}

void Local_route_task_parameters_impl::setOutSpatialReference(const SpatialReference& sr)
{
  TN_task_parameters_impl::setOutSpatialReference(sr);
  if (!settings_)
    return;
  // An empty reference is stored as null, which the getter turns back into an empty one.
  settings_->m_output_spatial_reference = sr.isEmpty() ? nullptr : sr.core();
  // Raised on every call that finds settings, even when the reference is the one already set.
  // setImpedanceAttributeName differs here, as it compares first.
  settings_->m_relocate_stops = true;
}

TNOutputLine Local_route_task_parameters_impl::outputLines() const
{
  if (!settings_)
    return TNOutputLine::TrueShapeWithMeasure;
  switch (settings_->m_output_lines) {
  case trevan::Route_shape_type::none:
    return TNOutputLine::NoLine;
  case trevan::Route_shape_type::straight_line:
    return TNOutputLine::Straight;
  // true_shape comes through here, and so does any other core shape without a case of its own.
  default:
    return TNOutputLine::TrueShapeWithMeasure;
  }
}

void Local_route_task_parameters_impl::setOutputLines(const TNOutputLine& lines)
{
  TN_task_parameters_impl::setOutputLines(lines);
  if (!settings_)
    return;
  // Only NoLine and Straight keep their identity. Any other public value becomes true_shape, so
  // the getter answers TrueShapeWithMeasure for it afterwards.
  settings_->m_output_lines = lines == TNOutputLine::NoLine     ? trevan::Route_shape_type::none
                              : lines == TNOutputLine::Straight ? trevan::Route_shape_type::straight_line
                                                                : trevan::Route_shape_type::true_shape;
}

QStringList Local_route_task_parameters_impl::accumulateAttributeNames() const
{
  return settings_ ? utf8_texts(settings_->m_accumulate_attribute_names) : QStringList();
}

// The new list replaces the old one as a whole, in the given order and with any duplicates. An
// empty list therefore clears the accumulated attributes.
void Local_route_task_parameters_impl::setAccumulateAttributeNames(const QStringList& names)
{
  TN_task_parameters_impl::setAccumulateAttributeNames(names);
  if (settings_)
    settings_->m_accumulate_attribute_names = utf8_list(names);
}

QString Local_route_task_parameters_impl::impedanceAttributeName() const
{
  return settings_ ? utf8_text(settings_->m_impedance_attribute_name) : QString();
}

void Local_route_task_parameters_impl::setImpedanceAttributeName(const QString& name)
{
  TN_task_parameters_impl::setImpedanceAttributeName(name);
  if (!settings_)
    return;
  // Converted before the comparison because the settings hold UTF-8. The comparison is exact, so
  // replacing "time" with "Time" counts as a change and sets m_relocate_stops.
  std::string utf8 = name.toStdString();
  // The same name leaves the changed marker as it is: another setter may
  // have set it since the last solve.
  if (utf8 != settings_->m_impedance_attribute_name) {
    settings_->m_impedance_attribute_name = std::move(utf8);
    settings_->m_relocate_stops = true;
  }
}

QStringList Local_route_task_parameters_impl::restrictionAttributeNames() const
{
  return settings_ ? utf8_texts(settings_->m_restriction_attribute_names) : QStringList();
}

// Replaces the whole list, so a caller who wants to add one restriction has to pass the present
// names along with the new one.
void Local_route_task_parameters_impl::setRestrictionAttributeNames(const QStringList& names)
{
  TN_task_parameters_impl::setRestrictionAttributeNames(names);
  if (settings_)
    settings_->m_restriction_attribute_names = utf8_list(names);
}

UTurnRestriction Local_route_task_parameters_impl::restrictUTurns() const
{
  if (!settings_)
    return UTurnRestriction::NoBackTrack;
  // These numbers must match the ones setRestrictUTurns writes. Policy 2 has no writer in that
  // setter, so it is read here only if the settings got it in another way.
  switch (settings_->m_uturn_policy) {
  case 0:
    return UTurnRestriction::NoBackTrack;
  case 1:
    return UTurnRestriction::AtDeadEndsOnly;
  case 2:
    return UTurnRestriction::ServerDefault;
  case 3:
    return UTurnRestriction::AtDeadEndsAndIntersections;
  default:
    return UTurnRestriction::NoBackTrack;
  }
}

void Local_route_task_parameters_impl::setRestrictUTurns(const UTurnRestriction& restriction)
{
  TN_task_parameters_impl::setRestrictUTurns(restriction);
  if (!settings_)
    return;
  // AllowBacktrack and ServerDefault keep the policy: no network policy
  // allows U-turns everywhere.
  switch (restriction) {
  case UTurnRestriction::AtDeadEndsOnly:
    settings_->m_uturn_policy = 1;
    break;
  case UTurnRestriction::NoBackTrack:
    settings_->m_uturn_policy = 0;
    break;
  case UTurnRestriction::AtDeadEndsAndIntersections:
    settings_->m_uturn_policy = 3;
    break;
  // The base has already been given the new value, but the core policy stays. With policy 3 in
  // place, setting ServerDefault leaves 3, and the getter still answers
  // AtDeadEndsAndIntersections.
  default:
    break;
  }
}

// Without settings this answers false, whatever was given to the setter earlier.
bool Local_route_task_parameters_impl::useHierarchy() const { return settings_ && settings_->m_use_hierarchy; }

void Local_route_task_parameters_impl::setUseHierarchy(const bool& value)
{
  TN_task_parameters_impl::setUseHierarchy(value);
  if (settings_)
    settings_->m_use_hierarchy = value;
}

bool Local_route_task_parameters_impl::isReturnDirections() const
{
  return settings_ && settings_->m_return_directions;
}

void Local_route_task_parameters_impl::setReturnDirections(const bool& value)
{
  // No base setter is called here, so without settings the value is lost: true set before the
  // attach still reads back as false. The sequence, first stop, last stop, start time and
  // directions setters behave the same way.
  if (settings_)
    settings_->m_return_directions = value;
}

bool Local_route_task_parameters_impl::findBestSequence() const { return settings_ && settings_->m_find_best_sequence; }

void Local_route_task_parameters_impl::setFindBestSequence(const bool& value)
{
  if (settings_)
    settings_->m_find_best_sequence = value;
}

bool Local_route_task_parameters_impl::preserveFirstStop() const
{
  return settings_ && settings_->m_preserve_first_stop;
}

void Local_route_task_parameters_impl::setPreserveFirstStop(const bool& value)
{
  if (settings_)
    settings_->m_preserve_first_stop = value;
}

bool Local_route_task_parameters_impl::preserveLastStop() const { return settings_ && settings_->m_preserve_last_stop; }

void Local_route_task_parameters_impl::setPreserveLastStop(const bool& value)
{
  if (settings_)
    settings_->m_preserve_last_stop = value;
}

QDateTime Local_route_task_parameters_impl::startTime() const
{
  if (!settings_ || !settings_->m_start_time)
    return QDateTime();
  // Only the instant is kept, not the time zone it was given in. The result is in local time, so
  // 12:00 UTC reads back as 14:00 on a device two hours ahead of UTC.
  return QDateTime::fromMSecsSinceEpoch(settings_->m_start_time->to_unix_milliseconds());
}

void Local_route_task_parameters_impl::setStartTime(const QDateTime& time)
{
  if (!settings_)
    return;
  // A null time is how a caller removes the start time. It must not reach the conversion below,
  // which would store a real instant in place of none.
  if (time.isNull())
    settings_->m_start_time.reset();
  else
    settings_->m_start_time = Wexo_ostrel::Common::Date_time::from_unix_milliseconds(time.toMSecsSinceEpoch());
}

QString Local_route_task_parameters_impl::directionsLanguage() const
{
  return settings_ ? utf8_text(settings_->m_directions_language) : QString();
}

void Local_route_task_parameters_impl::setDirectionsLanguage(const QString& language)
{
  // An empty text is stored as it is, and so is an empty style name. Only the time attribute name
  // below refuses one.
  if (settings_)
    settings_->m_directions_language = language.toStdString();
}

QString Local_route_task_parameters_impl::directionsStyleName() const
{
  return settings_ ? utf8_text(settings_->m_directions_style_name) : QString();
}

void Local_route_task_parameters_impl::setDirectionsStyleName(const QString& style)
{
  if (settings_)
    settings_->m_directions_style_name = style.toStdString();
}

DirectionsLengthUnit Local_route_task_parameters_impl::directionsLengthUnit() const
{
  if (!settings_)
    return DirectionsLengthUnit::ServerDefault;
  switch (settings_->m_directions_length_units) {
  case trevan::Distance_units::feet:
    return DirectionsLengthUnit::Feet;
  case trevan::Distance_units::miles:
    return DirectionsLengthUnit::Miles;
  case trevan::Distance_units::meters:
    return DirectionsLengthUnit::Meters;
  case trevan::Distance_units::kilometers:
    return DirectionsLengthUnit::Kilometers;
  // A core unit without a case above reads as ServerDefault, so that answer does not prove that no
  // unit is set.
  default:
    return DirectionsLengthUnit::ServerDefault;
  }
}

void Local_route_task_parameters_impl::setDirectionsLengthUnit(const DirectionsLengthUnit& unit)
{
  if (!settings_)
    return;
  // The core has no nautical miles or yards: those keep the unit.
  switch (unit) {
  case DirectionsLengthUnit::Feet:
    settings_->m_directions_length_units = trevan::Distance_units::feet;
    break;
  case DirectionsLengthUnit::Kilometers:
    settings_->m_directions_length_units = trevan::Distance_units::kilometers;
    break;
  case DirectionsLengthUnit::Meters:
    settings_->m_directions_length_units = trevan::Distance_units::meters;
    break;
  case DirectionsLengthUnit::Miles:
    settings_->m_directions_length_units = trevan::Distance_units::miles;
    break;
  // ServerDefault ends here too. After Miles, setting ServerDefault leaves miles in the settings,
  // and the getter goes on answering Miles.
  default:
    break;
  }
}

QString Local_route_task_parameters_impl::directionsTimeAttributeName() const
{
  return settings_ ? utf8_text(settings_->m_directions_time_attribute_name) : QString();
}

void Local_route_task_parameters_impl::setDirectionsTimeAttributeName(const QString& name)
{
  // An empty name is ignored and the earlier one stays, so this setter can replace the attribute
  // but not clear it.
  if (settings_ && !name.isEmpty())
    settings_->m_directions_time_attribute_name = name.toStdString();
}

} // namespace Gavlin
