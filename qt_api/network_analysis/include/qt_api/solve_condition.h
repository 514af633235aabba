// What an on-device solve had to report: a condition code and its detail
// values (stop, barrier or name indexes), turned into readable texts with
// the route parameters that were solved. The routing result of a local
// solve makes one per condition and adds the texts to its messages.
#pragma once

#include "qt_api/object.h"

#include <QList>
#include <QStringList>

namespace Gavlin {

class RouteTaskParameters;
class Solve_condition_impl;

enum class SolveCode : int {
  InsufficientNumberOfStops = 0,
  StopUnlocated = 1,
  StopLocatedOnNonTraversableElement = 2,
  StopLocatedOnSoftRestrictedElement = 3,
  PointBarrierUnlocated = 4,
  PointBarrierInvalidAddedCostAttributeName = 5,
  LineBarrierInvalidScaledCostAttributeName = 6,
  LineBarrierDoesNotCoverAnyNetworkElements = 7,
  PolygonBarrierInvalidScaledCostAttributeName = 8,
  PolygonBarrierDoesNotCoverAnyNetworkElements = 9,
  InvalidImpedanceAttribute = 10,
  InvalidRestrictionAttribute = 11,
  InvalidAccumulateAttribute = 12,
  InvalidDirectionsTimeAttribute = 13,
  InvalidDirectionsDistanceAttribute = 14,
  InvalidAttributeParametersAttributeName = 15,
  InvalidAttributeParametersParameterName = 16,
  InvalidAttributeParametersValueType = 17,
  InvalidAttributeParametersRestrictionUsage = 18,
  NuetralAttributeParametersRestrictionUsageValue = 19,
  TraversedSoftRestrictionElement = 20,
  NetworkHasNoHierarchyAttributes = 21,
  NoPathFoundBetweenStops = 22,
  UndefinedInputSpatialReference = 23,
  UndefinedOuputSpatialReference = 24,
  InvalidDirectionsStyle = 25,
  InvalidDirectionsLanguage = 26,
  DirectionsTimeAndImpedanceAttributeMismatch = 27,
  InvalidDirectionsRoadClassAttribute = 28,
  LocalStartTimeInvalid = 29,
  UTCStartTimeAtStopsInvalid = 30,
  StopsLocalTimeWindowInvalid = 31,
  StopsUTCTimeWindowInvalid = 32,
  StopsTimeWindowInverted = 33,
  UnknownError = 34
};

class SolveCondition : public Object {
  Q_OBJECT
public:
  // UnknownError, no details.
  explicit SolveCondition(QObject* parent = nullptr);
  explicit SolveCondition(const SolveCode code, QObject* parent = nullptr);
  ~SolveCondition() override;

  // Fixed at construction.
  SolveCode solveCode() const;
  QList<int> details() const;
  void setDetails(const QList<int>& details);

  // Empty without parameters, and for UnknownError. A code that lists
  // stops, barriers or names gives one text per detail; a detail outside
  // the list it indexes names the index instead ("index 7",
  // "Stop at index 7").
  QStringList messagesForCondition(RouteTaskParameters* parameters) const;

private:
  Solve_condition_impl* impl_;
};

// The core's condition number as a code: 0 to 33 as they are, any other
// UnknownError.
SolveCode to_solve_code(int core_code);

} // namespace Gavlin
