// One typed text of a direction: a street name, an arrival time, a
// summary... A value: copies never share.
#pragma once

#include "qt_api/value_record.h"

#include <QString>

namespace Gavlin {

enum class DirectionsStringType : int {
  General = 0,
  Depart = 1,
  Arrive = 2,
  Length = 3,
  Time = 4,
  Summary = 5,
  TimeWindow = 6,
  ViolationTime = 7,
  WaitTime = 8,
  ServiceTime = 9,
  EstimatedArrivalTime = 10,
  CumulativeLength = 11,
  StreetName = 12,
  AltName = 13,
  Branch = 14,
  Toward = 15,
  CrossStreet = 16,
  Exit = 17
};

struct Directions_string_impl;

class DirectionsString {
public:
  DirectionsString();
  DirectionsString(DirectionsStringType type, QString value);
  DirectionsString(const DirectionsString& other);
  DirectionsString(DirectionsString&& other) noexcept;
  DirectionsString& operator=(const DirectionsString& other);
  DirectionsString& operator=(DirectionsString&& other) noexcept;
  ~DirectionsString();

  DirectionsStringType directionsStringType() const;
  DirectionsStringType type() const;
  QString value() const;

  bool operator==(const DirectionsString& other) const;
  bool operator!=(const DirectionsString& other) const { return !(*this == other); }
  // General with an empty value.
  bool isEmpty() const;
  void clear();
  // "DirectionsString [type=<type text>, value=<value>]"
  QString toString() const;

  // A null text outside the enumeration.
  static QString DirectionsStringTypeToQString(const DirectionsStringType& type);
  // Ignores letter case; General for an unknown text.
  static DirectionsStringType QStringToDirectionsStringType(const QString& text);

private:
  Value_record<Directions_string_impl> impl_;
};

} // namespace Gavlin
