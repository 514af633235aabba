// The serial-port GPS layer on a machine without a receiver: an empty
// port-link directory and no system ports, so detection finds nothing.
#include "gps_layer_fixture.h"
#include "pseudo_terminal.h"

#include "qt_api/serial_port_gps_layer.h"

namespace {

using namespace Gavlin;
using gps_test::Gps_spies;

const QString no_port = QStringLiteral(
    "Error: Failed to find a serial port with GPS device. Please check whether any GPS device is connected.");
const QString start_failed = QStringLiteral("Error: Failed to start GPS driver.");

TEST(SerialPortGpsLayerTest, WithoutAReceiverNothingIsFoundOrStarted)
{
  wexogps_test::Port_directory ports;
  SerialPortGPSLayer layer;
  EXPECT_EQ(layer.layerType(), LayerTypeSerialPortGPS);
  EXPECT_TRUE(layer.portInfo().isEmpty());
  Gps_spies spies(layer);
  EXPECT_TRUE(layer.findGPSPorts().isEmpty());
  EXPECT_EQ(spies.error_texts(), QStringList{no_port});

  spies.clear_all();
  layer.start();
  // Once from connecting without a port, once for the driver not made.
  EXPECT_EQ(spies.error_texts(), (QStringList{no_port, start_failed, start_failed}));
  EXPECT_EQ(layer.GPSStatus(), GpsStatus::Stopped);
  EXPECT_TRUE(layer.portInfo().isEmpty());

  // A port given but no receiver on any port: detection still decides.
  SerialPortGPSLayer named(SerialPortInfo(QStringLiteral("COM4"), BaudRate4800, ParityNone, StopBitsOne, 8));
  Gps_spies named_spies(named);
  named.start();
  EXPECT_EQ(named_spies.error_texts(), (QStringList{no_port, start_failed}));
  EXPECT_EQ(named.portInfo().portName(), QStringLiteral("COM4"));
}

} // namespace
