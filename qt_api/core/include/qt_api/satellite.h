// One satellite in a receiver's view: identifier, elevation and azimuth in
// whole degrees, signal strength and the constellation it belongs to; -1
// where the receiver gave nothing.
#pragma once

#include <QMetaType>

#include "qt_api/value_record.h"

namespace Gavlin {

enum class SatelliteSystem { Gpg = 0, Sbas = 1, Glonass = 2 };

struct Satellite_impl;

class Satellite {
public:
  Satellite();
  Satellite(const int& satelliteId, const int& elevation, const int& azimuth, const int& signalStrength,
            const SatelliteSystem& satelliteSystem);
  Satellite(const Satellite& other);
  Satellite(Satellite&& other) noexcept;
  Satellite& operator=(const Satellite& other);
  Satellite& operator=(Satellite&& other) noexcept;
  ~Satellite();

  // Empty while the four numbers are -1 and the system is Gpg.
  bool isEmpty() const;
  void clear();

  int satelliteId() const;
  void setSatelliteId(const int& satelliteId);
  int elevation() const;
  void setElevation(const int& elevation);
  int azimuth() const;
  void setAzimuth(const int& azimuth);
  int signalStrength() const;
  void setSignalStrength(const int& signalStrength);
  SatelliteSystem satelliteSystem() const;
  void setSatelliteSystem(const SatelliteSystem& satelliteSystem);

private:
  Value_record<Satellite_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::Satellite)
