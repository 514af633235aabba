// The serial-port GPS layer: detection through the bridge and a serial
// driver on the port found. Each connection detects again, so a receiver
// moved to another port is found there.
#include "qt_api/serial_port_gps_layer.h"

#include "serial_port_gps_layer_impl.h"

namespace Gavlin {

namespace {

// Finds a GPS receiver on a serial port and runs a driver for it. detect_port_ asks the bridge for
// a port and its parameters; find_gps_ports describes the result as a SerialPortInfo, and
// create_driver builds the driver from it. Both delete the port handle when done with it. Failures
// are reported through gps_layer_error with the texts below.
const QString no_port = QStringLiteral(
    "Error: Failed to find a serial port with GPS device. Please check whether any GPS device is connected.");
const QString parameters_failed = QStringLiteral("Error: Failed to get port parameters.");
const QString start_failed = QStringLiteral("Error: Failed to start GPS driver.");
const QString create_failed = QStringLiteral(
    "Error: Failed to create a serial port GPS Driver. Please check whether any GPS device is connected.");

// The detection searches at most this many ports.
constexpr int searched_ports = 128;

} // namespace

Serial_port_gps_layer_impl::Serial_port_gps_layer_impl(const SerialPortInfo& info, QObject* parent)
    : Gps_layer_impl(parent), port_info(info)
{
  layer_type_ = LayerTypeSerialPortGPS;
}

// The caller owns the returned port and must pass it to DeletePortInfo. Null means that the error
// has already been emitted.
GpsPortInfo* Serial_port_gps_layer_impl::detect_port_(GPSPortParameters& parameters)
{
  GpsPortInfo* port = nullptr;
  try {
    port = DetectGPSPortInfo(searched_ports);
    if (port)
      GetPortInfoParameters(port, &parameters);
  } catch (...) {
    emit gps_layer_error(parameters_failed);
    // The port is declared outside the try block so that it can still be freed here when reading
    // its parameters throws.
    if (port)
      DeletePortInfo(port);
    port = nullptr;
  }
  if (!port)
    emit gps_layer_error(no_port);
  return port;
}

QList<SerialPortInfo> Serial_port_gps_layer_impl::find_gps_ports()
{
  GPSPortParameters parameters{};
  GpsPortInfo* port = detect_port_(parameters);
  if (!port)
    return {};
  // The name is copied into the QString, so the info stays valid after the port is deleted.
  SerialPortInfo info(QString::fromLatin1(GetPortInfoName(port)), SerialPortInfo::intToBaudRate(parameters.baudRate),
                      static_cast<Parity>(parameters.parity), static_cast<StopBits>(parameters.stopBits),
                      parameters.dataBits);
  DeletePortInfo(port);
  return {info};
}

void Serial_port_gps_layer_impl::create_driver()
{
  // Filled only while empty, so later connections keep the description found first.
  if (port_info.isEmpty()) {
    const QList<SerialPortInfo> ports = find_gps_ports();
    if (ports.isEmpty() || ports.first().isEmpty()) {
      emit gps_layer_error(start_failed);
      return;
    }
    port_info = ports.first();
  }
  GPSPortParameters parameters{};
  GpsPortInfo* port = detect_port_(parameters);
  if (!port)
    return;
  // The factory uses the port, so it is deleted only after replace_driver returns, whether or not
  // a driver was made.
  const bool made = replace_driver([this, port] { return CreateSerialGPSDriver(port, this); });
  DeletePortInfo(port);
  if (!made) {
    emit gps_layer_error(create_failed);
    set_status(GpsStatus::Not_Connected, true);
    return;
  }
  // Reached only with a driver in place; Stopped then means connected but not yet running.
  start_message_loop();
  set_status(GpsStatus::Stopped, true);
}

void Serial_port_gps_layer_impl::stop()
{
  // The base stops first, so that whatever was queued up to then is cleared too.
  Gps_layer_impl::stop();
  queue_.clear(false);
}

SerialPortGPSLayer::SerialPortGPSLayer(QObject* parent) : SerialPortGPSLayer(SerialPortInfo(), parent) {}

SerialPortGPSLayer::SerialPortGPSLayer(const SerialPortInfo& info, QObject* parent)
    : GPSLayer(new Serial_port_gps_layer_impl(info), parent)
{
  initConnections();
}

void SerialPortGPSLayer::stop() { gps_impl()->stop(); }

SerialPortInfo SerialPortGPSLayer::portInfo() const
{
  // The cast relies on the constructor above, which gives the base a Serial_port_gps_layer_impl.
  return static_cast<Serial_port_gps_layer_impl*>(gps_impl())->port_info;
}

QList<SerialPortInfo> SerialPortGPSLayer::findGPSPorts()
{
  return static_cast<Serial_port_gps_layer_impl*>(gps_impl())->find_gps_ports();
}

} // namespace Gavlin
