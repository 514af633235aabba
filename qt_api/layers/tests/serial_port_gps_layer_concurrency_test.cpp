// The serial-port GPS layer over pseudo-terminals in the GPS library's
// port-link directory, with a simulated receiver thread writing sentences
// into the master side: the port detection finds, the settings it reports,
// and positions read off the line reaching a shown map.
#include "gps_layer_fixture.h"
#include "pseudo_terminal.h"

#include "qt_api/serial_port_gps_layer.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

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

// A receiver on the move: every 50 ms a fix a little further north while
// the line is at 4800 baud, noise at any other rate (as a mismatched line
// gives). The driver reports a changed fix at most every 100 ms, so only
// fixes that keep changing keep positions coming.
class Moving_receiver {
public:
  explicit Moving_receiver(Pseudo_terminal& line) : line_(line), thread_([this] { run_(); }) {}
  ~Moving_receiver()
  {
    stop_ = true;
    thread_.join();
  }
  Moving_receiver(const Moving_receiver&) = delete;
  Moving_receiver& operator=(const Moving_receiver&) = delete;

private:
  void run_()
  {
    for (int step = 0; !stop_; ++step) {
      if (line_.speed() == B4800) {
        const QByteArray minutes = QByteArray::number(7.038 + 0.001 * (step % 1000), 'f', 3).rightJustified(6, '0');
        line_.write_text(
            gps_test::sentence("GPGGA,123519,48" + minutes + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").toStdString());
      } else {
        line_.write_text(std::string(64, '\xF0'));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  Pseudo_terminal& line_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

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
  Moving_receiver receiver(line);
  // Named for the idle port: detection finds the receiver on the other.
  auto* layer =
      new SerialPortGPSLayer(SerialPortInfo(QStringLiteral("COM2"), BaudRate9600, ParityNone, StopBitsOne, 8), map);
  Gps_spies spies(*layer);
  ASSERT_TRUE(map->addLayer(layer));
  layer->start();
  ASSERT_TRUE(wait_for_signals(spies.positions, 2, "positions off the line"))
      << spies.error_texts().join(QLatin1Char('\n')).toStdString() << "; " << spies.sentences.count()
      << " sentences, status " << static_cast<int>(layer->GPSStatus());
  EXPECT_EQ(layer->portInfo().portName(), QStringLiteral("COM2"));
  EXPECT_EQ(spies.status_values().first(), GpsStatus::Stopped);
  EXPECT_TRUE(spies.has_status(GpsStatus::Running));
  // "$GPGGA,123519,4807.0xx,N,01131.000,E,...", further north each time.
  const GpsGeoCoordinate first = spies.position(0).location();
  const GpsGeoCoordinate second = spies.position(1).location();
  // Within the receiver's minute of latitude (it moved on while detection probed).
  EXPECT_GE(first.latitude(), 48.1173 - 1e-9);
  EXPECT_LT(first.latitude(), 48.1173 + 1.0 / 60.0);
  EXPECT_GT(second.latitude(), first.latitude());
  EXPECT_NEAR(second.longitude(), 11.516666666666667, 1e-9);
  EXPECT_TRUE(spies.sentences.at(0).at(0).toString().startsWith(QStringLiteral("$GPGGA,123519")));
  Gps_layer_impl* gps = gps_test::impl_of(*layer);
  EXPECT_NE(gps->location_graphic_id(), -1);
  EXPECT_FALSE(gps->trail_ids().empty());

  // Stopped, notifications still waiting are dropped; a new start reads on.
  layer->stop();
  EXPECT_EQ(layer->GPSStatus(), GpsStatus::Stopped);
  spies.clear_all();
  layer->start();
  ASSERT_TRUE(wait_for_signals(spies.sentences, 1, "sentences after a new start"));
  layer->disconnectGPS();
  EXPECT_NE(gps->location_graphic_id(), -1) << "disconnecting keeps the graphics";
}

} // namespace
