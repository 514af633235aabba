// Solve conditions and their texts. Templates are built once and shared.
// Details index lists the caller can change between the solve and the
// reading of its messages, so every index is checked: one outside its list
// fills the template with "index N" (stops: "Stop at index N") instead of
// reading past the list.
#include "solve_condition_impl.h"

#include "qt_api/attribute_parameter_value.h"
#include "qt_api/graphic.h"
#include "qt_api/route_task_parameters.h"
#include "qt_api/tn_features_as_feature.h"

namespace Gavlin {

namespace {

// Indexed by code, 0 to 33.
const QStringList& templates()
{
  // The position in this list is the code, so an entry added, dropped or moved shifts the text of
  // every code after it. The list has 34 entries, and the bound 33 in to_solve_code() and
  // messagesForCondition() has to change with it. The local static is built on the first call, and
  // callers may keep references into it.
  static const QStringList texts = {
      QStringLiteral("Insufficient number of stops"),
      QStringLiteral("%1 was not located"),
      QStringLiteral("%1 is located on a non traversable element"),
      QStringLiteral("%1 is located on a soft restricted element"),
      QStringLiteral("Point barrer at index %1 was not located"),
      QStringLiteral("Point barrier at index %1 has an invalid added cost attribute name"),
      QStringLiteral("Line barrier at index %1 has an invalid scaled cost attribute name"),
      QStringLiteral("Line barrier at index %1 does not cover any network elements"),
      QStringLiteral("Polygon barrier at index %1 has an invalid scaled cost attribute name"),
      QStringLiteral("Polygon barrier at index %1 does not cover any network elements"),
      QStringLiteral("%1 is an invalid impedance attribute"),
      QStringLiteral("%1 is an invalid restriction attribute"),
      QStringLiteral("%1 is an invalid accumulate attribute"),
      QStringLiteral("%1 is an invalid directions time attribute"),
      QStringLiteral("%1 is an invalid directions distance attribute"),
      QStringLiteral("%1 is an invalid attribute parameter value attribute name"),
      QStringLiteral("%1 is an invalid attribute parameter value parameter value"),
      QStringLiteral("%1 is an invalid attribute paramater value type"),
      QStringLiteral("%1 is an invalid attribute parameter restrictions usage value"),
      QStringLiteral("%1 is a neutral attribute parameter restrictions usage value"),
      QStringLiteral("Elements with soft restriction: %1 were traversed"),
      QStringLiteral("Network has no hierarchy attribute"),
      QStringLiteral("No path was found between the stops"),
      QStringLiteral("Undefined input spatial reference"),
      QStringLiteral("Undefined output spatial reference"),
      QStringLiteral("Invalid directions style"),
      QStringLiteral("Invalid directions language"),
      QStringLiteral("Directions and time attribute mismatch"),
      QStringLiteral("Invalid directions road class attribute"),
      QStringLiteral("The earliest supported start time is the unix epoch (January 1st, 1970)."),
      QStringLiteral("One or more stops has a start time before the unix epoch (January 1st, 1970)."),
      QStringLiteral("One or more stops has a local time window before the unix epoch (January 1st, 1970)."),
      QStringLiteral("One or more stops has a UTC time window before the unix epoch (January 1st, 1970)."),
      QStringLiteral("One or more stops has a time window end that occurs before its time window start.")};
  return texts;
}

// Looks the stop up by its position in the current stops list and falls back to the numbered text
// if there is no usable name.
QString stop_name(RouteTaskParameters& parameters, int index)
{
  // The cast gives null when the stops are unset or are another kind of input, such as a layer
  // query. No graphics can be looked up then, and the numbered text is used.
  if (const auto* stops = qobject_cast<TNFeaturesAsFeature*>(parameters.stops())) {
    const QList<Graphic*> graphics = stops->features();
    // The null test matters because the feature list can hold null entries. With two stops, index
    // 1 reads the second graphic, while 2 or -1 gives "Stop at index 2" or "Stop at index -1".
    if (index >= 0 && index < graphics.size() && graphics[index]) {
      QString name = graphics[index]->attributeValue(QStringLiteral("Name")).toString();
      if (!name.isEmpty())
        return name;
    }
  }
  return QStringLiteral("Stop at index %1").arg(index);
}

// The index is printed as it came, counted from 0.
QString index_text(int index) { return QStringLiteral("index %1").arg(index); }

// For the names {"A", "B"}, index 1 gives "B" and index 5 gives "index 5".
QString name_at(const QStringList& names, int index)
{
  return index >= 0 && index < names.size() ? names[index] : index_text(index);
}

} // namespace

// Maps a solver's number to the enum and folds everything outside the template range into
// UnknownError: 33 is cast, while 34 and -1 become UnknownError.
SolveCode to_solve_code(int core_code)
{
  return core_code >= 0 && core_code <= 33 ? static_cast<SolveCode>(core_code) : SolveCode::UnknownError;
}

SolveCondition::SolveCondition(QObject* parent) : SolveCondition(SolveCode::UnknownError, parent) {}

// The record is created with this condition as its QObject parent. Its code is const, so a
// condition keeps the code it was built with and only the details can change later.
SolveCondition::SolveCondition(const SolveCode code, QObject* parent)
    : Object(parent), impl_(new Solve_condition_impl(code, this))
{
}

SolveCondition::~SolveCondition() = default;

SolveCode SolveCondition::solveCode() const { return impl_->code; }
QList<int> SolveCondition::details() const { return impl_->details; }
// The indexes are stored unchecked; messagesForCondition() checks them where it looks them up in a
// list.
void SolveCondition::setDetails(const QList<int>& details) { impl_->details = details; }

// Builds the texts on each call from the code, the details and the parameters as they are now, so
// changing the parameters after the solve can change the result. Codes about listed items give one
// message per detail and none when the details are empty; the other codes give a single message.
QStringList SolveCondition::messagesForCondition(RouteTaskParameters* parameters) const
{
  QStringList messages;
  if (!parameters)
    return messages;
  const int code = static_cast<int>(impl_->code);
  // An unknown error yields an empty list. It is tested before the range check so that it can't
  // come out as the generic text there.
  if (code == static_cast<int>(SolveCode::UnknownError))
    return messages;
  // The constructor takes any SolveCode, so this check is what keeps the index into templates()
  // within the list.
  if (code < 0 || code > 33) {
    messages.append(QStringLiteral("Trevan Error"));
    return messages;
  }
  const QString& text = templates()[code];
  const QList<int>& details = impl_->details;
  switch (impl_->code) {
  case SolveCode::StopUnlocated:
  case SolveCode::StopLocatedOnNonTraversableElement:
  case SolveCode::StopLocatedOnSoftRestrictedElement:
    // A stop listed twice in the details gets two messages.
    for (int index : details)
      messages.append(text.arg(stop_name(*parameters, index)));
    break;
  case SolveCode::PointBarrierUnlocated:
  case SolveCode::PointBarrierInvalidAddedCostAttributeName:
  case SolveCode::LineBarrierInvalidScaledCostAttributeName:
  case SolveCode::LineBarrierDoesNotCoverAnyNetworkElements:
  case SolveCode::PolygonBarrierInvalidScaledCostAttributeName:
  case SolveCode::PolygonBarrierDoesNotCoverAnyNetworkElements:
    // Barriers are reported by number only. The barrier lists are not consulted, so no bounds
    // check is needed: detail 3 simply prints as 3.
    for (int index : details)
      messages.append(text.arg(index));
    break;
  case SolveCode::InvalidImpedanceAttribute:
    // The parameters hold one impedance name, so there is one message and the details are not
    // used.
    messages.append(text.arg(parameters->impedanceAttributeName()));
    break;
  case SolveCode::InvalidRestrictionAttribute:
  case SolveCode::InvalidAccumulateAttribute:
  case SolveCode::TraversedSoftRestrictionElement: {
    // Accumulate errors index the accumulate names; the other two codes share the restriction
    // names.
    const QStringList names = impl_->code == SolveCode::InvalidAccumulateAttribute
                                  ? parameters->accumulateAttributeNames()
                                  : parameters->restrictionAttributeNames();
    // With no names at all nothing is reported, even if there are details. The "index N" fallback
    // applies only when the list has entries but the index misses them: with the names {"A", "B"},
    // details {1, 5} give one message for "B" and one for "index 5".
    if (names.isEmpty())
      break;
    for (int index : details)
      messages.append(text.arg(name_at(names, index)));
    break;
  }
  case SolveCode::InvalidDirectionsTimeAttribute:
    messages.append(text.arg(parameters->directionsTimeAttributeName()));
    break;
  case SolveCode::InvalidDirectionsDistanceAttribute:
    messages.append(text.arg(TNTaskParameters::DirectionsLengthUnitToString(parameters->directionsLengthUnit())));
    break;
  case SolveCode::InvalidAttributeParametersAttributeName:
  case SolveCode::InvalidAttributeParametersParameterName:
  case SolveCode::InvalidAttributeParametersValueType:
  case SolveCode::InvalidAttributeParametersRestrictionUsage:
  case SolveCode::NuetralAttributeParametersRestrictionUsageValue: {
    const QList<AttributeParameterValue*> values = parameters->attributeParameterValues();
    // As with the attribute names above, an empty list gives no messages, whatever the details
    // hold.
    if (values.isEmpty())
      break;
    for (int index : details) {
      // An index outside the list still gets a message, with its number in place of a name,
      // whereas a null entry inside the list is skipped without one.
      if (index < 0 || index >= values.size()) {
        messages.append(text.arg(index_text(index)));
        continue;
      }
      const AttributeParameterValue* value = values[index];
      if (!value)
        continue;
      // The code picks which part of the entry fills the template: the attribute name, the
      // parameter name or, for the remaining three codes, the value.
      messages.append(
          text.arg(impl_->code == SolveCode::InvalidAttributeParametersAttributeName   ? value->attributeName()
                   : impl_->code == SolveCode::InvalidAttributeParametersParameterName ? value->parameterName()
                                                                                       : value->value()));
    }
    break;
  }
  default:
    // The codes left over have their template appended as it stands, without filling anything in,
    // and their details are ignored.
    messages.append(text);
    break;
  }
  return messages;
}

} // namespace Gavlin
