// Time metadata of time-aware service layers and the time values sent with
// requests: a span of time, the time zone of a layer's values, how a layer
// uses time, and a service layer's published time description ("timeInfo").
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "qt_api/object.h"

namespace Gavlin {

enum class TimeOptionsUnits {
  Unknown = 0,
  Centuries = 1,
  Decades = 2,
  Years = 3,
  Months = 4,
  Weeks = 5,
  Days = 6,
  Hours = 7,
  Minutes = 8,
  Seconds = 9,
  Milliseconds = 10,
};

// The service name of a unit ("wexoTimeUnitsDays"), empty for a value
// without one; and back, Unknown for a name not known.
QString time_units_name(TimeOptionsUnits units);
TimeOptionsUnits time_units_from_name(const QString& name);

class Time_reference_impl;
class Time_extent_impl;
class Time_options_impl;
class Time_info_impl;

// Copies are deep; a value moved from reports isEmpty().
class TimeReference {
public:
  TimeReference();
  TimeReference(const TimeReference& other);
  TimeReference(TimeReference&& other) noexcept;
  TimeReference& operator=(const TimeReference& other);
  TimeReference& operator=(TimeReference&& other) noexcept;
  ~TimeReference();

  QString timeZone() const;
  bool respectsDaylightSaving() const;

  void fromJson(const QString& json);
  QString toString() const;
  bool isEmpty() const;
  void clear();
  bool operator==(const TimeReference& other) const;
  bool operator!=(const TimeReference& other) const { return !(*this == other); }

private:
  std::shared_ptr<Time_reference_impl> impl_;
};

// A span of time in milliseconds since the epoch; a new extent spans
// everything.
class TimeExtent : public Object {
  Q_OBJECT
public:
  explicit TimeExtent(QObject* parent = nullptr);
  explicit TimeExtent(const QDateTime& instant, QObject* parent = nullptr);
  TimeExtent(const QDateTime& start, const QDateTime& end, QObject* parent = nullptr);
  TimeExtent(Time_extent_impl* impl, QObject* parent);
  ~TimeExtent() override;

  QDateTime startDate() const;
  void setStartDate(const QDateTime& start);
  QDateTime endDate() const;
  void setEndDate(const QDateTime& end);
  qint64 startMSecs() const;
  qint64 endMSecs() const;

  // Bounds inclusive: extents that only touch intersect.
  bool intersects(const QDateTime& instant) const;
  bool intersects(TimeExtent* other) const;

  // New extents shifted in local time, owned by parent (or the caller).
  TimeExtent* offset(int years, int months, int days, QObject* parent = nullptr) const;
  TimeExtent* offset(int hours, int minutes, int seconds, int milliseconds, QObject* parent = nullptr) const;
  TimeExtent* offset(int years, int months, int days, int hours, int minutes, int seconds, int milliseconds,
                     QObject* parent = nullptr) const;

  TimeExtent* clone(QObject* parent = nullptr) const;
  // The form queries send: "start" for an instant, else "start, end".
  QString toString() const;
  bool operator==(const TimeExtent& other) const;
  bool operator!=(const TimeExtent& other) const { return !(*this == other); }

private:
  Time_extent_impl* impl_;
};

class TimeOptions : public Object {
  Q_OBJECT
public:
  explicit TimeOptions(QObject* parent = nullptr);
  TimeOptions(Time_options_impl* impl, QObject* parent);
  ~TimeOptions() override;

  bool isUseTime() const;
  void setUseTime(const bool& use_time);
  bool isTimeDataCumulative() const;
  void setTimeDataCumulative(const bool& cumulative);
  int timeOffset() const;
  void setTimeOffset(const int& offset);
  TimeOptionsUnits timeOffsetUnits() const;
  void setTimeOffsetUnits(const TimeOptionsUnits& units);

  // Missing flags read as false, a missing offset as 0; the unit is kept
  // when its name is missing or empty.
  void fromJson(const QString& json);
  QString toJson() const;
  QString toString() const;
  TimeOptions* clone(QObject* parent = nullptr) const;
  bool operator==(const TimeOptions& other) const;
  bool operator!=(const TimeOptions& other) const { return !(*this == other); }

private:
  Time_options_impl* impl_;
};

class TimeInfo : public Object {
  Q_OBJECT
public:
  explicit TimeInfo(QObject* parent = nullptr);
  TimeInfo(Time_info_impl* impl, QObject* parent);
  ~TimeInfo() override;

  QString startTimeField() const;
  QString endTimeField() const;
  QString trackIdField() const;
  // Owned by this object; null when the service published none.
  TimeExtent* timeExtent() const;
  TimeReference timeReference() const;
  int timeInterval() const;
  TimeOptionsUnits timeIntervalUnits() const;
  TimeOptions* exportOptions() const;

  void fromJson(const QString& json);
  QString toString() const;
  TimeInfo* clone(QObject* parent = nullptr) const;
  bool operator==(const TimeInfo& other) const;
  bool operator!=(const TimeInfo& other) const { return !(*this == other); }

private:
  Time_info_impl* impl_;
};

} // namespace Gavlin
