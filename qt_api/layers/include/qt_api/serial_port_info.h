// A serial port as the GPS layers describe it: name, line speed, parity,
// stop bits and data bits, each with a "not set" value, and the
// conversions between the speed codes and bits per second.
#pragma once

#include <QMetaType>
#include <QString>

#include "qt_api/value_record.h"

namespace Gavlin {

enum BaudRate {
  BaudRate110 = 0,
  BaudRate300 = 1,
  BaudRate600 = 2,
  BaudRate1200 = 3,
  BaudRate2400 = 4,
  BaudRate4800 = 5,
  BaudRate9600 = 6,
  BaudRate14400 = 7,
  BaudRate19200 = 8,
  BaudRate38400 = 9,
  BaudRate56000 = 10,
  BaudRate115200 = 11,
  BaudRate128000 = 12,
  BaudRate256000 = 13,
  BaudRateUnknown = 14
};

// 0 to 4 are the bridge's parity values, copied unchanged.
enum Parity { ParityNone = 0, ParityOdd = 1, ParityEven = 2, ParityMark = 3, ParitySpace = 4, ParityUnknown = 5 };

// 0 to 2 are the bridge's stop-bit values, copied unchanged.
enum StopBits { StopBitsOne = 0, StopBitsOneAndHalf = 1, StopBitsTwo = 2, StopBitsUnknown = 3 };

struct Serial_port_info_impl;

class SerialPortInfo {
public:
  SerialPortInfo();
  SerialPortInfo(const QString& portName, const BaudRate& baudRate, const Parity& parity, const StopBits& stopBits,
                 const int& dataBits);
  SerialPortInfo(const SerialPortInfo& other);
  SerialPortInfo(SerialPortInfo&& other) noexcept;
  SerialPortInfo& operator=(const SerialPortInfo& other);
  SerialPortInfo& operator=(SerialPortInfo&& other) noexcept;
  ~SerialPortInfo();

  QString portName() const;
  void setPortName(const QString& portName);
  BaudRate baudRate() const;
  void setBaudRate(const BaudRate& baudRate);
  Parity parity() const;
  void setParity(const Parity& parity);
  StopBits stopBits() const;
  void setStopBits(const StopBits& stopBits);
  int dataBits() const;
  void setDataBits(const int& dataBits);

  // No name and every setting "not set" (data bits -1); true after a move.
  bool isEmpty() const;
  void clear();

  // -1 for BaudRateUnknown.
  static int baudRateToInt(const BaudRate& baudRate);
  // BaudRateUnknown for a rate without a code (57600 among them).
  static BaudRate intToBaudRate(const int& bitsPerSecond);

private:
  Value_record<Serial_port_info_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::SerialPortInfo)
