// The answer of GeometryEngine::geodesicDistanceBetweenPoints: the distance
// in the unit asked for (meters when none was) and the azimuths, in
// degrees, at each point towards the other. A value: copies share their
// data until one of them is cleared.
#pragma once

#include <QSharedDataPointer>

namespace Gavlin {

class Unit;

class GeodesicDistanceResult {
public:
  // Empty: NaN values and no unit.
  GeodesicDistanceResult();
  // The unit is stored as given and stays the caller's.
  GeodesicDistanceResult(const double& distance, Unit* unit, const double& azimuthFrom1To2,
                         const double& azimuthFrom2To1);
  GeodesicDistanceResult(const GeodesicDistanceResult& other);
  GeodesicDistanceResult& operator=(const GeodesicDistanceResult& other);
  ~GeodesicDistanceResult();

  double distance() const;
  Unit* unit() const;
  double azimuthFrom1To2() const;
  double azimuthFrom2To1() const;

  bool isEmpty() const;
  // Empties this copy only.
  void clear();

private:
  class Data;
  QSharedDataPointer<Data> d_;
};

} // namespace Gavlin
