// The serial-port GPS layer over pseudo-terminals in the GPS library's
// port-link directory, with a simulated receiver thread writing sentences
// into the master side: the port detection finds, the settings it reports,
// and positions read off the line reaching a shown map.
#include "gps_layer_fixture.h"
#include "pseudo_terminal.h"

#include "qt_api/serial_port_gps_layer.h"

namespace {

using namespace Gavlin;
using gavlin_test::wait_for_signals;
using gavlin_test::wait_with_events;
using gps_test::Gps_spies;
using wexogps_test::Port_directory;
using wexogps_test::Pseudo_terminal;
using wexogps_test::Receiver;
using wexogps_test::Receiver_simulator;

class SerialPortGpsLayer_concurrency : public gps_test::Gps_map {};

TEST_F(SerialPortGpsLayer_concurrency, FoundPortCarriesTheSettingsFoundThere)
{
  Port_directory ports;
  Pseudo_terminal line;
  ports.link("COM3", line.path());
  Receiver_simulator receiver(line, Receiver::gp, B4800);
  SerialPortGPSLayer layer;
  Gps_spies spies(layer);
  const QList<SerialPortInfo> found = layer.findGPSPorts();
  ASSERT_EQ(found.size(), 1) << spies.error_texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(found[0].portName(), QStringLiteral("COM3"));
  EXPECT_EQ(found[0].baudRate(), BaudRate4800);
  EXPECT_EQ(found[0].parity(), ParityNone);
  EXPECT_EQ(found[0].stopBits(), StopBitsOne);
  EXPECT_EQ(found[0].dataBits(), 8);
  EXPECT_TRUE(spies.errors.isEmpty());
  EXPECT_TRUE(layer.portInfo().isEmpty()) << "finding ports does not connect";
}

TEST_F(SerialPortGpsLayer_concurrency, ConnectsWhereTheReceiverIsAndDrawsItsPositions)
{
  show_map(3857);
  Port_directory ports;
  Pseudo_terminal idle;
  Pseudo_terminal line;
  ports.link("COM2", idle.path());
  ports.link("COM5", line.path());
  Receiver_simulator receiver(line, Receiver::gp, B4800);
  // Named for the idle port: detection finds the receiver on the other.
  auto* layer =
      new SerialPortGPSLayer(SerialPortInfo(QStringLiteral("COM2"), BaudRate9600, ParityNone, StopBitsOne, 8), map);
  Gps_spies spies(*layer);
  ASSERT_TRUE(map->addLayer(layer));
  layer->start();
  ASSERT_TRUE(wait_for_signals(spies.positions, 2, "positions off the line"))
      << spies.error_texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(layer->portInfo().portName(), QStringLiteral("COM2"));
  EXPECT_EQ(spies.status_values().first(), GpsStatus::Stopped);
  EXPECT_TRUE(spies.has_status(GpsStatus::Running));
  // "$GPGGA,123519,4807.038,N,01131.000,E,..."
  const GpsGeoCoordinate location = spies.last_position().location();
  EXPECT_NEAR(location.latitude(), 48.1173, 1e-9);
  EXPECT_NEAR(location.longitude(), 11.516666666666667, 1e-9);
  EXPECT_TRUE(spies.sentences.at(0).at(0).toString().startsWith(QStringLiteral("$GPGGA,123519")));
  EXPECT_NE(gps_test::impl_of(*layer)->location_graphic_id(), -1);

  // Stopped, notifications still waiting are dropped; a new start reads on.
  layer->stop();
  EXPECT_EQ(layer->GPSStatus(), GpsStatus::Stopped);
  spies.clear_all();
  layer->start();
  ASSERT_TRUE(wait_for_signals(spies.positions, 1, "positions after a new start"));
  layer->disconnectGPS();
}

} // namespace
