// The route operations of a parameters implementation. This plain one
// keeps nothing: the online and on-device parameters override each pair
// with stored values.
#pragma once

#include "tn_task_parameters_impl.h"

#include "qt_api/route_task_parameters.h"

namespace Gavlin {

// Answers every getter with a fixed empty value and drops whatever a setter is given, so a value
// set through these bodies can't be read back. Constructors are inherited from
// TN_task_parameters_impl. An override must repeat the exact signature, including the const
// reference the setters take: a function that differs would hide the virtual one, and calls
// through this class would still land in the empty body.
class Route_task_parameters_impl : public TN_task_parameters_impl {
public:
  using TN_task_parameters_impl::TN_task_parameters_impl;

  // Null stands for no stops, so a caller has to test the pointer before using it.
  virtual TNFeatures* stops() const { return nullptr; }
  virtual void setStops(TNFeatures*) {}
  virtual bool isReturnDirections() const { return false; }
  virtual void setReturnDirections(const bool&) {}
  virtual bool isReturnRoutes() const { return false; }
  virtual void setReturnRoutes(const bool&) {}
  virtual bool isReturnStops() const { return false; }
  virtual void setReturnStops(const bool&) {}
  virtual bool ignoreInvalidLocations() const { return false; }
  virtual void setIgnoreInvalidLocations(const bool&) {}
  virtual bool findBestSequence() const { return false; }
  virtual void setFindBestSequence(const bool&) {}
  virtual bool preserveFirstStop() const { return false; }
  virtual void setPreserveFirstStop(const bool&) {}
  virtual bool preserveLastStop() const { return false; }
  virtual void setPreserveLastStop(const bool&) {}
  virtual bool useTimeWindows() const { return false; }
  virtual void setUseTimeWindows(const bool&) {}
  virtual QDateTime startTime() const { return QDateTime(); }
  virtual void setStartTime(const QDateTime&) {}
  virtual QString directionsLanguage() const { return QString(); }
  virtual void setDirectionsLanguage(const QString&) {}
  virtual QString directionsStyleName() const { return QString(); }
  virtual void setDirectionsStyleName(const QString&) {}
  // An enumeration value has to be returned here, so Feet doesn't show that a unit was chosen.
  virtual DirectionsLengthUnit directionsLengthUnit() const { return DirectionsLengthUnit::Feet; }
  virtual void setDirectionsLengthUnit(const DirectionsLengthUnit&) {}
  virtual QString directionsTimeAttributeName() const { return QString(); }
  virtual void setDirectionsTimeAttributeName(const QString&) {}
};

} // namespace Gavlin
