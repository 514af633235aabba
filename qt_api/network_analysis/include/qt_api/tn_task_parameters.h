// What every network-analysis solve shares: barriers, attribute parameter
// values, the out spatial reference, cost and restriction attributes,
// U-turn and hierarchy settings, output precision and the "return" flags,
// and the texts the online services use for the network enumerations.
//
// Each field has one unset form that keeps it out of the request, so that
// the service applies its own default. Parameters are QObjects held by
// pointer; barriers and attribute parameter values stay their owner's.
#pragma once

#include "qt_api/geometry/unit.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Gavlin {

class AttributeParameterValue;
class TNFeatures;
class TN_task_parameters_impl;

enum class TNOutputLine : int { NoLine = 0, Straight = 1, TrueShape = 2, TrueShapeWithMeasure = 3, ServerDefault = 4 };
enum class UTurnRestriction : int {
  AllowBacktrack = 0,
  AtDeadEndsOnly = 1,
  NoBackTrack = 2,
  AtDeadEndsAndIntersections = 3,
  ServerDefault = 4
};
enum class TNOutputPolygon : int { NoOutput = 0, Simplified = 1, Detailed = 2, ServerDefault = 3 };
enum class TNTravelDirection : int { FromFacility = 0, ToFacility = 1, ServerDefault = 2 };
enum class DirectionsOutputType : int {
  Complete = 0,
  CompleteNoEvents = 1,
  InstructionsOnly = 2,
  Standard = 3,
  SummaryOnly = 4
};
enum class DirectionsLengthUnit : int {
  Feet = 0,
  Kilometers = 1,
  Meters = 2,
  Miles = 3,
  NauticalMiles = 4,
  Yards = 5,
  ServerDefault = 6
};
enum class TNTimeOfDayUsage : int { StartTime = 0, EndTime = 1, NotUsed = 2, ServerDefault = 3 };

class TNTaskParameters : public Object {
  Q_OBJECT
public:
  explicit TNTaskParameters(QObject* parent = nullptr);
  ~TNTaskParameters() override;

  TN_task_parameters_impl* getImpl() const { return impl_; }

  virtual TNFeatures* pointBarriers() const;
  virtual void setPointBarriers(TNFeatures* barriers);
  virtual TNFeatures* polylineBarriers() const;
  virtual void setPolylineBarriers(TNFeatures* barriers);
  virtual TNFeatures* polygonBarriers() const;
  virtual void setPolygonBarriers(TNFeatures* barriers);
  virtual QList<AttributeParameterValue*> attributeParameterValues() const;
  virtual void setAttributeParameterValues(QList<AttributeParameterValue*> values);
  virtual bool isReturnPointBarriers() const;
  virtual void setReturnPointBarriers(const bool& value);
  virtual bool isReturnPolylineBarriers() const;
  virtual void setReturnPolylineBarriers(const bool& value);
  virtual bool isReturnPolygonBarriers() const;
  virtual void setReturnPolygonBarriers(const bool& value);
  virtual SpatialReference outSpatialReference() const;
  virtual void setOutSpatialReference(const SpatialReference& sr);
  virtual TNOutputLine outputLines() const;
  virtual void setOutputLines(const TNOutputLine& lines);
  virtual QStringList accumulateAttributeNames() const;
  virtual void setAccumulateAttributeNames(const QStringList& names);
  virtual QString impedanceAttributeName() const;
  virtual void setImpedanceAttributeName(const QString& name);
  virtual QStringList restrictionAttributeNames() const;
  virtual void setRestrictionAttributeNames(const QStringList& names);
  virtual UTurnRestriction restrictUTurns() const;
  virtual void setRestrictUTurns(const UTurnRestriction& restriction);
  // False while unset.
  virtual bool useHierarchy() const;
  virtual void setUseHierarchy(const bool& value);
  // NaN while unset.
  virtual double outputGeometryPrecision() const;
  virtual void setOutputGeometryPrecision(const double& precision);
  // WexoUnitUnknown while unset.
  virtual WexoUnit outputGeometryPrecisionUnits() const;
  virtual void setOutputGeometryPrecisionUnits(const WexoUnit& unit);
  virtual bool isReturnZ() const;
  virtual void setReturnZ(const bool& value);

  // A value outside the enumeration gives a null text for the first four;
  // the other three answer their stated default text.
  static QString TNOutputLineToString(const TNOutputLine& value);
  static QString UTurnRestrictionToString(const UTurnRestriction& value);
  static QString TNOutputPolygonToString(const TNOutputPolygon& value);
  static QString TNTravelDirectionToString(const TNTravelDirection& value);
  static QString DirectionsOutputTypeToString(DirectionsOutputType value);
  static QString DirectionsLengthUnitToString(DirectionsLengthUnit value);
  static QString TNTimeOfDayUsageToString(TNTimeOfDayUsage value);

  // Case-sensitive; an unknown text (and "default") gives ServerDefault,
  // or Standard for the directions output type.
  static TNOutputLine StringToTNOutputLine(const QString& text);
  static UTurnRestriction StringToUTurnRestriction(const QString& text);
  static TNOutputPolygon StringToTNOutputPolygon(const QString& text);
  static TNTravelDirection StringToTNTravelDirection(const QString& text);
  static DirectionsOutputType StringToDirectionsOutputType(QString text);
  static DirectionsLengthUnit StringToDirectionsLengthUnit(QString text);
  static TNTimeOfDayUsage StringToTNTimeOfDayUsage(QString text);

protected:
  // Adopts impl as a Qt child.
  TNTaskParameters(TN_task_parameters_impl* impl, QObject* parent);

private:
  TN_task_parameters_impl* impl_;
};

} // namespace Gavlin
