// The driver bridge's contract with the GPS layers: which code each bad
// argument and each failure throws, the port records' settings both ways,
// and that a log-file driver reaches the callbacks only while started.
#include "qt_api/internal/gps_driver_bridge.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "wexogps/comports.h"

namespace {

using namespace Gavlin;

// The code a call throws, or 0 when it returns.
int code_of(const std::function<void()>& call)
{
  // Only an int is caught. An exception of another type leaves this helper and is reported by
  // GoogleTest as a failure of the running test, so it cannot pass for a code.
  try {
    call();
  } catch (int code) {
    return code;
  }
  return 0;
}

// The test thread polls these counters while a driver delivers, hence the atomics. The bridge gets
// a bare pointer to the object, so each test declares it before the driver and deletes the driver
// before the object leaves scope.
class Counting_callbacks : public GpsCallbacksInterface {
public:
  void onStatusChanged() override { ++statuses; }
  void onDataUpdated(int) override { ++updates; }
  void onNMEASentence(const char*) override { ++sentences; }
  std::atomic<int> statuses{0};
  std::atomic<int> updates{0};
  std::atomic<int> sentences{0};
};

// A sentence with its checksum: "$" body "*" hex.
std::string sentence(const std::string& body)
{
  // The checksum is the XOR of the characters between "$" and "*", both excluded. For the body
  // "AB" that is 0x41 ^ 0x42 = 0x03, giving "$AB*03" and the line end.
  unsigned sum = 0;
  for (const char c : body)
    sum ^= static_cast<unsigned char>(c);
  // An XOR of bytes stays below 0x100, so two hex digits are enough: "*", two digits, CR, LF and
  // the terminator take 6 of the 8 bytes.
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// Writes 20 pairs of GGA and RMC sentences, with times running from 12:35:10 to 12:35:29 and one
// unchanging position, so the expected location does not depend on how far the log has played. The
// file lives in dir, whose destructor removes it, so dir must outlive any driver playing the path.
std::string write_log(const QTemporaryDir& dir)
{
  const std::string path = dir.filePath(QStringLiteral("fix.nmea")).toStdString();
  std::FILE* file = std::fopen(path.c_str(), "w");
  for (int i = 0; i < 20; ++i) {
    std::fputs(
        sentence("GPGGA,1235" + std::to_string(10 + i) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").c_str(),
        file);
    std::fputs(sentence("GPRMC,1235" + std::to_string(10 + i) + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")
                   .c_str(),
               file);
  }
  // Closing flushes the buffered sentences, so a driver created afterwards finds the whole log.
  std::fclose(file);
  return path;
}

// Polls every 5 ms and returns as soon as the condition holds. The 60 seconds are only the limit
// for giving up, so a slow machine costs time, not a failure. The condition runs again on each
// turn and may therefore do work of its own, as the serial test's does.
bool wait_until(const std::function<bool()>& done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(GpsDriverBridgeTest, PortRecordSettingsAndTheirCodes)
{
  const GPSPortParameters fine{4800, 0, 0, 8};
  // The same bad record gives a different code by entry point: 50 when a port is created from it,
  // 160 when it is set on an existing port.
  const struct {
    const char* what;
    GPSPortParameters parameters;
    int create_code;
    int set_code;
  } cases[] = {
      {"4800", fine, 0, 0},
      {"256000", {256000, 2, 2, 7}, 0, 0},
      {"baud 300", {300, 0, 0, 8}, 50, 160},
      {"baud 600", {600, 0, 0, 8}, 50, 160},
      {"parity 5", {4800, 5, 0, 8}, 50, 160},
      {"stop bits 3", {4800, 0, 3, 8}, 50, 160},
      {"stop bits -1", {4800, 0, -1, 8}, 50, 160},
  };
  for (const auto& c : cases) {
    // When the call throws, the assignment never happens and the pointer stays null, so the
    // settings are read back only for accepted rows.
    GpsPortInfo* made = nullptr;
    EXPECT_EQ(code_of([&] { made = CreatePortInfo("COM3", c.parameters); }), c.create_code) << c.what;
    if (made != nullptr) {
      GPSPortParameters back{};
      ASSERT_TRUE(GetPortInfoParameters(made, &back));
      EXPECT_EQ(back.baudRate, c.parameters.baudRate) << c.what;
      EXPECT_EQ(back.parity, c.parameters.parity) << c.what;
      EXPECT_EQ(back.stopBits, c.parameters.stopBits) << c.what;
      EXPECT_EQ(back.dataBits, c.parameters.dataBits) << c.what;
      EXPECT_STREQ(GetPortInfoName(made), "COM3");
      DeletePortInfo(made);
    }
    GpsPortInfo port;
    // The rate is taken from the fresh record, not written as a constant, so the check holds
    // whatever the default is.
    const std::int32_t rate_before = port.baudRate;
    EXPECT_EQ(code_of([&] { SetPortInfoParameters(&port, c.parameters); }), c.set_code) << c.what;
    if (c.set_code != 0) {
      EXPECT_EQ(port.baudRate, rate_before) << c.what << ": a refused setting changed the record";
    }
  }

  // A record can be built with a rate that the setters refuse; reading its settings then throws.
  // Mind the argument order: the 8 is fourth here, but last in GPSPortParameters.
  GpsPortInfo odd_rate("COM1", 600, 0, 8, 0);
  GPSPortParameters out{};
  EXPECT_EQ(code_of([&] { GetPortInfoParameters(&odd_rate, &out); }), 160);
  // A null argument gives 160 even from CreatePortInfo, which answers bad settings with 50.
  EXPECT_EQ(code_of([&] { CreatePortInfo(nullptr, fine); }), 160);
  EXPECT_EQ(code_of([&] { GetPortInfoParameters(nullptr, &out); }), 160);
  EXPECT_EQ(code_of([&] { GetPortInfoName(nullptr); }), 160);

  // The 26-character name is cut to 19 characters, and the call still returns true.
  char copied[21] = {};
  EXPECT_TRUE(CopyPortInfoName(copied, "/dev/a-very-long-port-name"));
  EXPECT_STREQ(copied, "/dev/a-very-long-po"); // 19 characters and the terminator
}

TEST(GpsDriverBridgeTest, BadCountsAndIndexesThrowBadArguments)
{
  Counting_callbacks callbacks;
  EXPECT_EQ(code_of([] { DetectGPSPortInfo(0); }), 160);
  EXPECT_EQ(code_of([] { CreatePortInfoList(0); }), 160);
  EXPECT_EQ(code_of([] { CreatePortInfoList(-1); }), 160);
  // The code is 160 and not the 50 of a missing file, although this test never writes x.nmea: the
  // zero is what gets reported.
  EXPECT_EQ(code_of([&] { CreateFileGPSDriver("x.nmea", 0, false, &callbacks); }), 160);
  EXPECT_EQ(code_of([&] { CreateFileGPSDriver(nullptr, 10, false, &callbacks); }), 160);
  EXPECT_EQ(code_of([] { CreateSerialGPSDriver(nullptr, nullptr); }), 160);
  EXPECT_EQ(code_of([] { GetGPSDriverStatus(nullptr); }), 160);
  EXPECT_EQ(code_of([] { StartGPSDriver(nullptr); }), 160);
  EXPECT_EQ(code_of([] { GetSatelliteCount(nullptr); }), 160);
}

TEST(GpsDriverBridgeTest, SatelliteIndexesEndAtTheCount)
{
  // Allocated with new because FreeGPSSatellitesState takes it over at the end; a state on the
  // stack must not be passed there.
  auto* state = new Wexogps::GPSSatellitesState();
  Wexogps::SGPSSatellite one{7, 40, 0.5, 1.0};
  // One record against two makes the lists tell apart: index 1 is past the end of the first, yet
  // valid for Glonass.
  state->Append(Wexogps::GPSTalkerClass::Other, one);
  state->Append(Wexogps::GPSTalkerClass::Glonass, one);
  state->Append(Wexogps::GPSTalkerClass::Glonass, one);
  Wexogps::SGPSSatellite out{};
  EXPECT_EQ(GetSatelliteCount(state), 1);
  EXPECT_EQ(GetGlonassSatelliteCount(state), 2);
  EXPECT_TRUE(GetSatellite(state, 0, &out));
  EXPECT_EQ(out.id, 7);
  EXPECT_EQ(code_of([&] { GetSatellite(state, 1, &out); }), 160);
  EXPECT_EQ(code_of([&] { GetSatellite(state, -1, &out); }), 160);
  EXPECT_EQ(code_of([&] { GetGlonassSatellite(state, 2, &out); }), 160);
  EXPECT_TRUE(GetGlonassSatellite(state, 1, &out));
  FreeGPSSatellitesState(state);
}

TEST(GpsDriverBridgeTest, PortsThatCannotBeReached)
{
  QTemporaryDir links;
  // The setting belongs to no object and outlasts this test, so it is set again at the end;
  // otherwise later tests would be left with a directory that no longer exists.
  Wexogps::SetCOMPortLinkDirectory(links.path().toStdString());
  Counting_callbacks callbacks;
  GpsPortInfo missing("/dev/no-such-port", 4800, 0, 8, 0);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(code_of([&] { CreateSerialGPSDriver(&missing, &callbacks); }), 50);
  // Creation does not give up at once: at least half a second passes before the code is thrown.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

  // Nothing but unopenable ports: no receiver, and no error.
  GpsPortInfo* found = &missing;
  EXPECT_EQ(code_of([&] { found = DetectGPSPortInfo(1); }), 0);
  EXPECT_EQ(found, nullptr);
  Wexogps::SetCOMPortLinkDirectory(std::string());
}

TEST(GpsDriverBridgeTest, FileDriverDeliversOnlyWhileStarted)
{
  QTemporaryDir dir;
  Counting_callbacks callbacks;
  EXPECT_EQ(code_of([&] {
              CreateFileGPSDriver(dir.filePath(QStringLiteral("absent.nmea")).toStdString().c_str(), 10, false,
                                  &callbacks);
            }),
            50);

  const std::string path = write_log(dir);
  CGPSDriverWrp* driver = CreateFileGPSDriver(path.c_str(), 10, true, &callbacks);
  ASSERT_NE(driver, nullptr);
  // Starts at -1 so that the 0 below proves the call wrote the count, even with no satellites to
  // return.
  int count = -1;
  int* ids = GetGPSDriverSatellitesIDs(driver, &count);
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(count, 0);
  // No event can tell that nothing was played, so the test has to wait a fixed time before
  // looking.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(callbacks.sentences.load(), 0) << "played before the start";

  EXPECT_TRUE(StartGPSDriver(driver));
  ASSERT_TRUE(wait_until([&] { return callbacks.sentences.load() >= 4; }))
      << callbacks.sentences.load() << " sentences, " << callbacks.updates.load() << " updates, status "
      << GetGPSDriverStatus(driver);
  Wexogps::GPSLocationInfo location{};
  EXPECT_TRUE(GetGPSDriverLocation(driver, &location));
  // 4807.038 is degrees and minutes: 48 + 7.038 / 60 = 48.1173, and y holds the latitude.
  EXPECT_NEAR(location.y, 48.1173, 1e-4);

  EXPECT_TRUE(StopGPSDriver(driver));
  // Read only after the stop has returned: sentences delivered while stopping are allowed, later
  // ones are not.
  const int stopped_at = callbacks.sentences.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(callbacks.sentences.load(), stopped_at) << "played after the stop";

  EXPECT_EQ(code_of([&] { SetGPSDriverTimeout(driver, -1); }), 160);
  EXPECT_TRUE(SetGPSDriverTimeout(driver, 3000));
  EXPECT_EQ(GetGPSDriverTimeout(driver), 3000);

  // Start and stop alternate: a second start plays on.
  EXPECT_TRUE(StartGPSDriver(driver));
  // Compared with the count at the stop, since the total is already above zero from the first run.
  ASSERT_TRUE(wait_until([&] { return callbacks.sentences.load() > stopped_at; }));
  EXPECT_TRUE(StopGPSDriver(driver));

  DeleteGPSDriver(driver);

  // Deleted while running: stopped first, nothing arrives afterwards.
  Counting_callbacks running_callbacks;
  CGPSDriverWrp* running = CreateFileGPSDriver(path.c_str(), 10, true, &running_callbacks);
  ASSERT_NE(running, nullptr);
  EXPECT_TRUE(StartGPSDriver(running));
  ASSERT_TRUE(wait_until([&] { return running_callbacks.sentences.load() > 0; }));
  DeleteGPSDriver(running);
  // The driver is gone here; only the callbacks object, which outlives it, may still be read.
  const int deleted_at = running_callbacks.sentences.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(running_callbacks.sentences.load(), deleted_at);
}

TEST(GpsDriverBridgeTest, SerialDriverReadsWhatTheLineCarries)
{
  int master = -1;
  int slave = -1;
  char name[64] = {};
  // A pseudo-terminal stands in for the serial line: bytes written to master can be read from the
  // device called name.
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios raw{};
  tcgetattr(slave, &raw);
  // Without raw mode the terminal would echo the input, turn CR into LF and hold text back until a
  // line is complete.
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  GpsPortInfo* port = CreatePortInfo(name, GPSPortParameters{4800, 0, 0, 8});
  Counting_callbacks callbacks;
  CGPSDriverWrp* driver = CreateSerialGPSDriver(port, &callbacks);
  // Deleted before the driver starts, so the driver must not depend on the caller's record.
  DeletePortInfo(port);
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(StartGPSDriver(driver));
  const std::string fix = sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  // The sentence is sent again on every turn, because a single one could be written before the
  // driver is reading.
  ASSERT_TRUE(wait_until([&] {
    EXPECT_EQ(write(master, fix.data(), fix.size()), static_cast<ssize_t>(fix.size()));
    return callbacks.sentences.load() > 0;
  }));
  Wexogps::GPSLocationInfo location{};
  EXPECT_TRUE(GetGPSDriverLocation(driver, &location));
  // 01131.000 is 11 + 31 / 60 = 11.516667, and x holds the longitude.
  EXPECT_NEAR(location.x, 11.516667, 1e-6);
  // The driver goes first, so that it does not see its line hang up while still reading.
  DeleteGPSDriver(driver);
  close(master);
  close(slave);
}

} // namespace
