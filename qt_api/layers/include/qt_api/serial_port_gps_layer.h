// A GPS layer over a receiver on a serial port. The port is found by the
// GPS library's detection, which probes the machine's serial ports: the
// layer connects to the first port a receiver answers on, with the line
// settings found there, whatever port info it was given (which portInfo
// keeps as given). Detection blocks the caller while it probes.
#pragma once

#include <QList>

#include "qt_api/gps_layer.h"
#include "qt_api/serial_port_info.h"

namespace Gavlin {

class SerialPortGPSLayer : public GPSLayer {
  Q_OBJECT
public:
  explicit SerialPortGPSLayer(QObject* parent = nullptr);
  SerialPortGPSLayer(const SerialPortInfo& portInfo, QObject* parent = nullptr);

  // Also drops the notifications still waiting.
  void stop() override;

  // Empty unless given or filled by the first connection.
  SerialPortInfo portInfo() const;
  // At most one port: the first a receiver answers on; empty (with an
  // error) when there is none.
  QList<SerialPortInfo> findGPSPorts();
};

} // namespace Gavlin
