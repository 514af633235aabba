// The serial-port GPS layer's connecting step: the library's port
// detection, then a serial driver on the port it found.
#pragma once

#include <QList>

#include "gps_layer_impl.h"
#include "qt_api/serial_port_info.h"

namespace Gavlin {

class Serial_port_gps_layer_impl : public Gps_layer_impl {
public:
  explicit Serial_port_gps_layer_impl(const SerialPortInfo& port_info, QObject* parent = nullptr);

  SerialPortInfo port_info;

  void stop() override;
  void create_driver() override;
  QList<SerialPortInfo> find_gps_ports();

private:
  // The record of the first port a receiver answers on, with its line
  // settings, or null (with the error that says so); the caller frees it.
  GpsPortInfo* detect_port_(GPSPortParameters& parameters);
};

} // namespace Gavlin
