// A serial port's description and the speed-code table.
#include "qt_api/serial_port_info.h"

#include <iterator>

namespace Gavlin {

// Keeps a port's name and line settings in one record and converts between speed codes and bits
// per second. Getters take their field from impl_.read() and setters change theirs through
// impl_.write(), so a port is filled in any order. The defaults below mark a field as not set, and
// isEmpty() compares against these same values, so a new field needs its default here and its test
// there. The two speed conversions share one table and use no port's record.
struct Serial_port_info_impl {
  QString port_name;
  BaudRate baud_rate = BaudRateUnknown;
  Parity parity = ParityUnknown;
  StopBits stop_bits = StopBitsUnknown;
  int data_bits = -1;
};

namespace {

// Bits per second by code, BaudRate110 to BaudRate256000.
constexpr int bits_per_second[] = {110,   300,   600,   1200,  2400,   4800,   9600,
                                   14400, 19200, 38400, 56000, 115200, 128000, 256000};

} // namespace

SerialPortInfo::SerialPortInfo() = default;
SerialPortInfo::SerialPortInfo(const QString& portName, const BaudRate& baudRate, const Parity& parity,
                               const StopBits& stopBits, const int& dataBits)
{
  // The whole record is replaced at once, in the order the struct declares its fields; reordering
  // them there would break this line.
  impl_.write() = Serial_port_info_impl{portName, baudRate, parity, stopBits, dataBits};
}
SerialPortInfo::SerialPortInfo(const SerialPortInfo& other) = default;
SerialPortInfo::SerialPortInfo(SerialPortInfo&& other) noexcept = default;
SerialPortInfo& SerialPortInfo::operator=(const SerialPortInfo& other) = default;
SerialPortInfo& SerialPortInfo::operator=(SerialPortInfo&& other) noexcept = default;
SerialPortInfo::~SerialPortInfo() = default;

QString SerialPortInfo::portName() const { return impl_.read().port_name; }
void SerialPortInfo::setPortName(const QString& portName) { impl_.write().port_name = portName; }
BaudRate SerialPortInfo::baudRate() const { return impl_.read().baud_rate; }
void SerialPortInfo::setBaudRate(const BaudRate& baudRate) { impl_.write().baud_rate = baudRate; }
Parity SerialPortInfo::parity() const { return impl_.read().parity; }
void SerialPortInfo::setParity(const Parity& parity) { impl_.write().parity = parity; }
StopBits SerialPortInfo::stopBits() const { return impl_.read().stop_bits; }
void SerialPortInfo::setStopBits(const StopBits& stopBits) { impl_.write().stop_bits = stopBits; }
int SerialPortInfo::dataBits() const { return impl_.read().data_bits; }
void SerialPortInfo::setDataBits(const int& dataBits) { impl_.write().data_bits = dataBits; }

bool SerialPortInfo::isEmpty() const
{
  // One set field is enough to make the port count as filled: a record with just data_bits at 8 is
  // not empty.
  const Serial_port_info_impl& d = impl_.read();
  return d.port_name.isEmpty() && d.baud_rate == BaudRateUnknown && d.parity == ParityUnknown &&
         d.stop_bits == StopBitsUnknown && d.data_bits == -1;
}

void SerialPortInfo::clear()
{
  // A port without a record is left alone, so clearing it does not call write().
  if (impl_.has_record())
    impl_.write() = Serial_port_info_impl();
}

int SerialPortInfo::baudRateToInt(const BaudRate& baudRate)
{
  // The code is the position in the table: 6 gives 9600 and 13 gives 256000, while 14 or a
  // negative code gives -1.
  const int code = static_cast<int>(baudRate);
  if (code < 0 || code >= static_cast<int>(std::size(bits_per_second)))
    return -1;
  return bits_per_second[code];
}

BaudRate SerialPortInfo::intToBaudRate(const int& bitsPerSecond)
{
  // The match is exact, with no rounding to a near speed: 9600 is found at position 6 and gives
  // that code, 57600 is not in the table and gives BaudRateUnknown.
  for (int code = 0; code < static_cast<int>(std::size(bits_per_second)); ++code)
    if (bits_per_second[code] == bitsPerSecond)
      return static_cast<BaudRate>(code);
  return BaudRateUnknown;
}

} // namespace Gavlin
