// The serial port description: what counts as empty, independent copies,
// and the speed-code table in both directions.
#include "qt_api/serial_port_info.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace Gavlin;

// A port is empty only while all five values are unset. For the data bits, unset is -1.
TEST(SerialPortInfoTest, EmptyUntilAnyValueIsSet)
{
  SerialPortInfo none;
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.baudRate(), BaudRateUnknown);
  EXPECT_EQ(none.parity(), ParityUnknown);
  EXPECT_EQ(none.stopBits(), StopBitsUnknown);
  EXPECT_EQ(none.dataBits(), -1);

  // The plus sign turns each lambda into a plain function pointer. Lambdas have distinct types,
  // and without a common one the list type could not be deduced.
  const auto each_set = {
      +[](SerialPortInfo& p) { p.setPortName(QStringLiteral("COM3")); },
      +[](SerialPortInfo& p) { p.setBaudRate(BaudRate110); },
      +[](SerialPortInfo& p) { p.setParity(ParityNone); },
      +[](SerialPortInfo& p) { p.setStopBits(StopBitsOne); },
      +[](SerialPortInfo& p) { p.setDataBits(8); },
  };
  for (const auto set : each_set) {
    // A new port each round, so exactly one value is set when emptiness is checked.
    SerialPortInfo port;
    set(port);
    EXPECT_FALSE(port.isEmpty());
    port.clear();
    EXPECT_TRUE(port.isEmpty());
  }
}

TEST(SerialPortInfoTest, CopiesAreIndependentAndMovesLeaveEmpty)
{
  SerialPortInfo port(QStringLiteral("/dev/ttyUSB0"), BaudRate4800, ParityEven, StopBitsTwo, 7);
  SerialPortInfo copy(port);
  // Clearing the original after the copy would show any shared state: the copy must keep all five
  // values.
  port.clear();
  EXPECT_EQ(copy.portName(), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(copy.baudRate(), BaudRate4800);
  EXPECT_EQ(copy.parity(), ParityEven);
  EXPECT_EQ(copy.stopBits(), StopBitsTwo);
  EXPECT_EQ(copy.dataBits(), 7);

  SerialPortInfo taken(std::move(copy));
  EXPECT_TRUE(copy.isEmpty()); // NOLINT(bugprone-use-after-move): the moved-from contract
  EXPECT_EQ(taken.dataBits(), 7);
  // A moved-from port can be assigned to again and then holds the new values.
  copy = taken;
  EXPECT_EQ(copy.portName(), QStringLiteral("/dev/ttyUSB0"));
}

TEST(SerialPortInfoTest, SpeedCodes)
{
  const std::pair<BaudRate, int> table[] = {
      {BaudRate110, 110},       {BaudRate300, 300},       {BaudRate600, 600},     {BaudRate1200, 1200},
      {BaudRate2400, 2400},     {BaudRate4800, 4800},     {BaudRate9600, 9600},   {BaudRate14400, 14400},
      {BaudRate19200, 19200},   {BaudRate38400, 38400},   {BaudRate56000, 56000}, {BaudRate115200, 115200},
      {BaudRate128000, 128000}, {BaudRate256000, 256000},
  };
  // Each row is checked both ways, so two codes sharing a rate, or a row missing from one
  // direction, would fail.
  for (const auto& [code, rate] : table) {
    EXPECT_EQ(SerialPortInfo::baudRateToInt(code), rate);
    EXPECT_EQ(SerialPortInfo::intToBaudRate(rate), code);
  }
  // The number itself is fixed, not just the name: 4800 is the sixth row, which counted from 0 is
  // 5. Inserting a speed before it would shift the code.
  EXPECT_EQ(SerialPortInfo::intToBaudRate(4800), 5);
  EXPECT_EQ(SerialPortInfo::baudRateToInt(BaudRateUnknown), -1);
  // The table has 14 rows, codes 0 to 13, so 14 is the first value past its end and must give -1.
  EXPECT_EQ(SerialPortInfo::baudRateToInt(static_cast<BaudRate>(14)), -1);
  // Only exact matches count: 4801 is not rounded to 4800, and 57600 has no code although it is a
  // common line speed.
  for (const int unlisted : {57600, 0, -1, 4801})
    EXPECT_EQ(SerialPortInfo::intToBaudRate(unlisted), BaudRateUnknown) << unlisted;
}

} // namespace
