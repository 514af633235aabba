// One satellite in view.
#include "qt_api/satellite.h"

namespace Gavlin {

struct Satellite_impl {
  int satellite_id = -1;
  int elevation = -1;
  int azimuth = -1;
  int signal_strength = -1;
  SatelliteSystem satellite_system = SatelliteSystem::Gpg;
};

Satellite::Satellite() = default;
Satellite::Satellite(const int& satelliteId, const int& elevation, const int& azimuth, const int& signalStrength,
                     const SatelliteSystem& satelliteSystem)
{
  impl_.write() = Satellite_impl{satelliteId, elevation, azimuth, signalStrength, satelliteSystem};
}
Satellite::Satellite(const Satellite& other) = default;
Satellite::Satellite(Satellite&& other) noexcept = default;
Satellite& Satellite::operator=(const Satellite& other) = default;
Satellite& Satellite::operator=(Satellite&& other) noexcept = default;
Satellite::~Satellite() = default;

bool Satellite::isEmpty() const
{
  const Satellite_impl& d = impl_.read();
  return d.satellite_id == -1 && d.elevation == -1 && d.azimuth == -1 && d.signal_strength == -1 &&
         d.satellite_system == SatelliteSystem::Gpg;
}

void Satellite::clear()
{
  if (impl_.has_record())
    impl_.write() = Satellite_impl();
}

int Satellite::satelliteId() const { return impl_.read().satellite_id; }
void Satellite::setSatelliteId(const int& satelliteId) { impl_.write().satellite_id = satelliteId; }
int Satellite::elevation() const { return impl_.read().elevation; }
void Satellite::setElevation(const int& elevation) { impl_.write().elevation = elevation; }
int Satellite::azimuth() const { return impl_.read().azimuth; }
void Satellite::setAzimuth(const int& azimuth) { impl_.write().azimuth = azimuth; }
int Satellite::signalStrength() const { return impl_.read().signal_strength; }
void Satellite::setSignalStrength(const int& signalStrength) { impl_.write().signal_strength = signalStrength; }
SatelliteSystem Satellite::satelliteSystem() const { return impl_.read().satellite_system; }
void Satellite::setSatelliteSystem(const SatelliteSystem& satelliteSystem)
{
  impl_.write().satellite_system = satelliteSystem;
}

} // namespace Gavlin
