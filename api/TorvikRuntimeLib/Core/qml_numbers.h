// Numbers a script hands in where the public API takes an int. A script may
// hold any number (NaN, the infinities, numbers far past an int), and
// converting one that no int holds is undefined: each caller refuses such a
// number or reads it as none, as fits what it sets.
#pragma once

#include <QVariant>

#include <optional>

// Whether the number truncates to an int: NaN and the infinities do not,
// and neither does a number at or past the next int beyond either end.
inline bool truncatesToInt(double value) { return value > -2147483649.0 && value < 2147483648.0; }

// Whether a value a script handed over in a map or list is a number:
// JavaScript numbers arrive as int or double, and JSON read in C++ may
// give 64-bit ints.
inline bool isScriptNumber(const QVariant& value)
{
  switch (value.userType()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
    return true;
  default:
    return false;
  }
}

// The int a value from a script's map or list reads as, the way a QML int
// or enumeration property takes a number: truncated toward zero, and none
// for a number no int holds. QVariant::toInt rounds instead, and answers 0
// for NaN and the infinities and a wrapped value past an int, so that a map
// said what the same number written to the property does not. A value that
// is no number reads as toInt reads it (0 for none), as it always did.
inline std::optional<int> scriptInt(const QVariant& value)
{
  if (!isScriptNumber(value))
    return value.toInt();
  const double number = value.toDouble();
  if (!truncatesToInt(number))
    return std::nullopt;
  return static_cast<int>(number);
}
