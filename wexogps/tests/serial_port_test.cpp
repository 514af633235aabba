// Serial ports over pseudo-terminals: opening with line settings read back
// from the line, reads that wait at most 700 ms, a hang-up, names and
// devices that are refused, the port list with each port's settings and
// whether it is held, and the port names.
#include <gtest/gtest.h>

#include "serial_port_fixture.h"

namespace {

using namespace Wexogps;
using wexogps_test::Clock;
using wexogps_test::Log_capture;
using wexogps_test::ms_since;
using wexogps_test::Port_directory;
using wexogps_test::Pseudo_terminal;

// Checks line settings first as plain termios conversions and then on open pseudo-terminals,
// followed by reads, refusals, port listing and names. One table serves both settings tests: each
// row pairs the library's codes with the termios values they must become. Connections are declared
// after their terminals and so close before them, and a Log_capture is created ahead of the calls
// whose messages it must hold.
struct Settings_case {
  std::int32_t baud;
  std::uint8_t data_bits;
  std::int32_t parity;
  std::int32_t stop_bits;
  speed_t speed;
  tcflag_t size;
  tcflag_t parity_flags; // of PARENB, PARODD, CMSPAR
  bool two_stop_bits;
};

// The rows cover parity codes 0 to 4: none, odd, even, mark and space. Mark and space both need
// CMSPAR and differ in PARODD. Stop code 2 sets CSTOPB and 0 leaves it clear.
const Settings_case settings_cases[] = {
    {4800, 8, 0, 0, B4800, CS8, 0, false},
    {9600, 7, 2, 2, B9600, CS7, PARENB, true},
    {38400, 8, 1, 0, B38400, CS8, PARENB | PARODD, false},
    {115200, 8, 3, 0, B115200, CS8, PARENB | PARODD | CMSPAR, false},
    {300, 5, 4, 2, B300, CS5, PARENB | CMSPAR, true},
};

TEST(Serial_connection, line_settings_become_raw_termios_and_read_back_the_same)
{
  termios cooked{};
  // These flags start out set, so the raw mode checks below prove that the conversion clears them.
  cooked.c_lflag = ICANON | ECHO | ISIG;
  cooked.c_oflag = OPOST;
  for (const Settings_case& c : settings_cases) {
    SSerialSettings settings;
    settings.nBaudRate = c.baud;
    settings.nDataBits = c.data_bits;
    settings.nParity = c.parity;
    settings.nStopBits = c.stop_bits;
    termios tio{};
    ASSERT_TRUE(MakeSerialTermios(cooked, settings, &tio)) << c.baud;
    EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.baud;
    EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.baud;
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size) << c.baud;
    // All three parity flags are masked together, so a stray one fails the test as surely as a
    // missing one.
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parity_flags) << c.baud;
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.two_stop_bits) << c.baud;
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode";
    EXPECT_EQ(tio.c_oflag & OPOST, 0u) << "raw mode";
    const SSerialSettings back = SettingsFromTermios(tio);
    EXPECT_EQ(back.nBaudRate, c.baud);
    EXPECT_EQ(back.nDataBits, c.data_bits);
    EXPECT_EQ(back.nParity, c.parity);
    EXPECT_EQ(back.nStopBits, c.stop_bits);
  }
  // What termios cannot express.
  for (const SSerialSettings& refused :
       {SSerialSettings{256000, 8, 0, 0}, SSerialSettings{4800, 9, 0, 0},
        SSerialSettings{4800, 8, 5, 0}, SSerialSettings{4800, 8, 0, 1}}) {
    // Each refused entry has one bad field and is otherwise valid: rate 256000, 9 data bits,
    // parity code 5 and stop code 1.
    termios tio{};
    EXPECT_FALSE(MakeSerialTermios(cooked, refused, &tio)) << refused.nBaudRate;
  }
}

TEST(Serial_connection, opens_the_line_raw_at_the_records_speed_and_stop_bits)
{
  // A pseudo-terminal keeps speed, stop bits and the raw flags; it always
  // reports 8 data bits without parity, which the table above covers.
  for (const Settings_case& c : settings_cases) {
    Pseudo_terminal line;
    std::unique_ptr<CCharStreamI> connection;
    // GPSPortInfo takes parity before data bits, whereas SSerialSettings lists data bits before
    // parity; swapping them would still compile.
    ASSERT_TRUE(CreateComConnection(
        GPSPortInfo(line.path().c_str(), c.baud, c.parity, c.data_bits, c.stop_bits), &connection))
        << c.baud;
    termios tio{};
    // Line settings belong to the terminal and not to a descriptor, so the test's own slave
    // descriptor shows what the connection has set.
    ASSERT_EQ(tcgetattr(line.slave(), &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.baud;
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.two_stop_bits) << c.baud;
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode";
  }
}

TEST(Serial_connection, a_rate_the_system_lacks_is_refused_but_the_port_opens)
{
  Log_capture log;
  Pseudo_terminal line;
  std::unique_ptr<CCharStreamI> connection;
  // A failed setup is logged and the connection is still handed out, so a true result does not
  // prove that the requested rate is in force.
  EXPECT_TRUE(CreateComConnection(GPSPortInfo(line.path().c_str(), 256000, 0, 8, 0), &connection));
  EXPECT_TRUE(logged(log, "Communication parameters setup failed\n"));
}

TEST(Serial_connection, reads_wait_700_ms_for_a_first_byte_and_return_what_has_come)
{
  Pseudo_terminal line;
  std::unique_ptr<CCharStreamI> connection;
  ASSERT_TRUE(CreateComConnection(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &connection));
  char buffer[64];
  // Starts at 99 to show that a read which times out writes a zero count.
  std::uint32_t count = 99;
  auto start = Clock::now();
  ASSERT_TRUE(connection->Read(buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  // The lower bound leaves 50 ms of slack under the 700 ms wait, and the upper one allows for a
  // busy machine.
  EXPECT_GE(ms_since(start), 650);
  EXPECT_LT(ms_since(start), 2000);

  line.write_text("0123456789");
  // Gives the ten bytes time to reach the slave side before timing starts. The read then returns
  // them without waiting to fill its 64-byte buffer.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  start = Clock::now();
  ASSERT_TRUE(connection->Read(buffer, sizeof buffer, &count));
  EXPECT_LT(ms_since(start), 300) << "waiting bytes come at once";
  EXPECT_EQ(std::string(buffer, count), "0123456789");
}

TEST(Serial_connection, a_hang_up_fails_the_read)
{
  Log_capture log;
  Pseudo_terminal line;
  std::unique_ptr<CCharStreamI> connection;
  ASSERT_TRUE(CreateComConnection(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &connection));
  line.hang_up();
  char buffer[16];
  std::uint32_t count = 0;
  // A hang-up gives false, whereas a timeout gives true with a count of zero, so callers can tell
  // a lost line from a quiet one.
  EXPECT_FALSE(connection->Read(buffer, sizeof buffer, &count));
  EXPECT_TRUE(logged(log, "Reading Failed 5\n")) << "EIO";
}

TEST(Serial_connection, names_and_devices_that_are_refused)
{
  Pseudo_terminal line;
  char regular[] = "/tmp/wexogps-notty-XXXXXX";
  const int fd = mkstemp(regular);
  ASSERT_GE(fd, 0);
  close(fd);
  const int held = open(line.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0) << "another program holds this port";
  const std::string missing = "/dev/wexogps-none";
  // The first name has 16 characters, one more than a device name can take. The last is a working
  // terminal, refused because of the lock taken above.
  for (const std::string& name : {std::string("COM1234567890123"), std::string(regular), missing,
                                  std::string("COM0"), line.path()}) {
    // A new capture for each name keeps an earlier "Error!" from satisfying a later check.
    Log_capture log;
    std::unique_ptr<CCharStreamI> connection;
    EXPECT_FALSE(CreateComConnection(GPSPortInfo(name.c_str(), 4800, 0, 8, 0), &connection))
        << name;
    EXPECT_EQ(connection, nullptr);
    EXPECT_TRUE(logged(log, "Error!\n")) << name;
  }
  close(held);
  std::remove(regular);
}

TEST(Serial_connection, opening_and_closing_are_traced)
{
  Log_capture log;
  {
    // The inner block ends the connection while the log still lives, so the closing messages can
    // be checked after it.
    Pseudo_terminal line;
    std::unique_ptr<CCharStreamI> connection;
    ASSERT_TRUE(CreateComConnection(GPSPortInfo(line.path().c_str(), 4800, 0, 8, 0), &connection));
    EXPECT_TRUE(logged(log, "Started: Initializing connection to port\n"));
    EXPECT_TRUE(logged(log, "Create file on " + line.path() + " returned: "));
  }
  EXPECT_TRUE(logged(log, "Started: Closing connection\n"));
  EXPECT_TRUE(logged(log, "File handle: "));
  EXPECT_TRUE(logged(log, "Handle was closed successfuly\n"));
}

TEST(Com_ports, the_port_list_holds_the_com_links_in_number_order)
{
  Port_directory ports;
  Pseudo_terminal one;
  Pseudo_terminal three;
  Pseudo_terminal ten;
  // Linked out of order on purpose. As text COM10 would sort before COM3, so the expected list
  // proves that numbers are compared.
  ports.link("COM10", ten.path());
  ports.link("COM1", one.path());
  ports.link("COM3", three.path());
  // None of these three names has a number after COM, so they must not be counted.
  ports.touch("COMX");
  ports.touch("COM");
  ports.touch("notes.txt");
  std::unique_ptr<CCOMPortCollectionI> collection;
  ASSERT_TRUE(EnumerateCOMPorts(&collection, 128));
  ASSERT_EQ(collection->GetCount(), 3u);
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < 3; ++i) {
    GPSPortInfo port;
    ASSERT_TRUE(collection->GetPort(i, &port));
    names.push_back(port.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM3", "COM10"}));
  GPSPortInfo ten_port;
  // The terminal itself stands at 9600 baud, so the 4800 expected here shows that GetPort gives
  // default settings and not those of the line.
  collection->GetPort(2, &ten_port);
  EXPECT_EQ(ten_port.baudRate, 4800);
  EXPECT_EQ(ten_port.dataBits, 8);
  EXPECT_EQ(ten_port.parity, 0);
  EXPECT_EQ(ten_port.stopBits, 0);
  // An index past the end stops the program instead of returning false. The death test runs the
  // call in a child process, so this collection stays usable.
  EXPECT_DEATH(collection->GetPort(3, &ten_port), "nIndex < GetCount\\(\\)");

  // A "COMn" name opens the port its link leads to.
  std::unique_ptr<CCharStreamI> connection;
  ASSERT_TRUE(CreateComConnection(GPSPortInfo("COM3", 4800, 0, 8, 0), &connection));
  three.write_text("$GP");
  char buffer[8];
  std::uint32_t count = 0;
  ASSERT_TRUE(connection->Read(buffer, sizeof buffer, &count));
  EXPECT_EQ(std::string(buffer, count), "$GP");
}

TEST(Com_ports, port_info_reports_the_line_settings_and_whether_the_port_is_held)
{
  Port_directory ports;
  Pseudo_terminal line;
  ports.link("COM4", line.path());
  termios tio{};
  tcgetattr(line.slave(), &tio);
  // Rate and stop bits are both set away from the defaults of 4800 and 0, so the values read back
  // can only come from the line.
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  tio.c_cflag |= CSTOPB; // a pseudo-terminal keeps 8 data bits without parity
  ASSERT_EQ(tcsetattr(line.slave(), TCSANOW, &tio), 0);
  std::unique_ptr<CCOMPortCollectionI> collection;
  ASSERT_TRUE(EnumerateCOMPorts(&collection, 128));
  ASSERT_EQ(collection->GetCount(), 1u);
  GPSPortInfo port;
  bool in_use = true;
  ASSERT_TRUE(collection->GetPortInfo(0, &port, &in_use));
  EXPECT_STREQ(port.name, "COM4");
  // (Seven data bits with even parity read back as such: the termios
  // table above.)
  EXPECT_EQ(port.baudRate, 9600);
  EXPECT_EQ(port.dataBits, 8);
  EXPECT_EQ(port.parity, 0);
  EXPECT_EQ(port.stopBits, 2);
  EXPECT_FALSE(in_use);

  const int held = open(line.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // The same collection now reports the port as held, so this state is looked up at each call and
  // not when the list is made. The call still succeeds, but gives default settings although the
  // line remains at 9600.
  ASSERT_TRUE(collection->GetPortInfo(0, &port, &in_use));
  EXPECT_TRUE(in_use);
  EXPECT_EQ(port.baudRate, 4800) << "the defaults";
  EXPECT_EQ(port.dataBits, 8);
  EXPECT_EQ(port.parity, 0);
  EXPECT_EQ(port.stopBits, 0);
  close(held);
}

TEST(Com_ports, names_of_ports_and_devices)
{
  char buffer[128];
  // "COM127" takes six characters and a terminator, so a size of 6 is refused and 7 is the
  // smallest that works.
  EXPECT_FALSE(FormatCOMPortName(127, buffer, 6));
  ASSERT_TRUE(FormatCOMPortName(127, buffer, 7));
  EXPECT_STREQ(buffer, "COM127");
  ASSERT_TRUE(FormatCOMPortName(127, buffer, 127));
  EXPECT_STREQ(buffer, "COM127");
  // A number out of range stops the program, unlike a short buffer, which returns false; 127 is
  // the highest number allowed.
  EXPECT_DEATH(FormatCOMPortName(128, buffer, 127), "nNumber < MAX_COM_PORT");

  ASSERT_TRUE(MakeDeviceName("COM3", buffer, 20));
  // The prefix takes 4 characters and the name is put in lower case. With 15 characters of name
  // and the terminator that makes exactly 20, so a name of 16 would need 21.
  EXPECT_STREQ(buffer, "\\\\.\\com3");
  EXPECT_TRUE(MakeDeviceName("COM123456789012", buffer, 20)) << "15 characters fit";
  EXPECT_FALSE(MakeDeviceName("COM1234567890123", buffer, 20)) << "16 do not";

  const GPSPortInfo long_name("COM1234567890123456789012", 9600, 1, 7, 2);
  // A longer name is cut to its first 20 characters without any error.
  EXPECT_STREQ(long_name.name, "COM12345678901234567");
  const GPSPortInfo defaults;
  EXPECT_STREQ(defaults.name, "");
  EXPECT_EQ(defaults.baudRate, 4800);

  bool found = true;
  GPSPortInfo remembered;
  // Having no remembered port counts as success with found cleared, the same convention as in the
  // port search.
  EXPECT_TRUE(FindRememberedGPSPort(&found, &remembered));
  EXPECT_FALSE(found);
}

} // namespace
