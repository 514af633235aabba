// Time values of time-aware layers. The extent's record is the core
// renderer's own time window so that the map can hand it on without
// conversion; the QObject classes follow Qt ownership so that the extent and
// options a TimeInfo holds die with it.
#include "qt_api/time_info.h"

#include "time_info_impl.h"

#include <QMap>
#include <QVariantList>
#include <QVariantMap>

#include "map_renderer/time_extent.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

// Built once on first use (thread-safe static initialisation) and only read
// afterwards. A QMap, so that walking it goes in name order.
const QMap<QString, TimeOptionsUnits>& unit_names()
{
  // Names are matched exactly, case included. Both directions use this one table, so a unit added
  // here can be read as well as written.
  static const QMap<QString, TimeOptionsUnits> names{
      {QStringLiteral("wexoTimeUnitsUnknown"), TimeOptionsUnits::Unknown},
      {QStringLiteral("wexoTimeUnitsCenturies"), TimeOptionsUnits::Centuries},
      {QStringLiteral("wexoTimeUnitsDecades"), TimeOptionsUnits::Decades},
      {QStringLiteral("wexoTimeUnitsYears"), TimeOptionsUnits::Years},
      {QStringLiteral("wexoTimeUnitsMonths"), TimeOptionsUnits::Months},
      {QStringLiteral("wexoTimeUnitsWeeks"), TimeOptionsUnits::Weeks},
      {QStringLiteral("wexoTimeUnitsDays"), TimeOptionsUnits::Days},
      {QStringLiteral("wexoTimeUnitsHours"), TimeOptionsUnits::Hours},
      {QStringLiteral("wexoTimeUnitsMinutes"), TimeOptionsUnits::Minutes},
      {QStringLiteral("wexoTimeUnitsSeconds"), TimeOptionsUnits::Seconds},
      {QStringLiteral("wexoTimeUnitsMilliseconds"), TimeOptionsUnits::Milliseconds},
  };
  return names;
}

QString bool_text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

QVariantMap read_object(const QString& json)
{
  // Starts out empty, so a key the text does not fill comes back from value() as an invalid
  // QVariant, which converts to an empty string, false or an empty map.
  QVariantMap map;
  json_to_variant_map(map, json);
  return map;
}

// A unit is only replaced when the service names one.
void read_units(const QVariantMap& map, const QString& key, TimeOptionsUnits& units)
{
  // A missing key gives an empty string and leaves units as it was, while a name that is present
  // but not in the table sets it to Unknown.
  const QString name = map.value(key).toString();
  if (!name.isEmpty())
    units = time_units_from_name(name);
}

// Absent on both sides, or present on both and equal.
template <typename T>
bool same_optional(const T* a, const T* b)
{
  // Past this test both pointers are set, so the comparison below may dereference them. It
  // compares the values, so two separate objects with equal content count as equal.
  if (!a || !b)
    return !a && !b;
  return *a == *b;
}

} // namespace

// The table is keyed by name, so the way back from a unit is a walk to the first entry with that
// value. A value without an entry gives a null string.
QString time_units_name(TimeOptionsUnits units)
{
  const auto& names = unit_names();
  for (auto it = names.cbegin(); it != names.cend(); ++it)
    if (it.value() == units)
      return it.key();
  return QString();
}

// An empty or unlisted name gives Unknown, so a caller cannot tell it from the service naming the
// unknown unit itself.
TimeOptionsUnits time_units_from_name(const QString& name)
{
  return unit_names().value(name, TimeOptionsUnits::Unknown);
}

// --- TimeReference ---

class Time_reference_impl {
public:
  QString time_zone;
  bool respects_daylight_saving = false;
};

namespace {
// A moved-from TimeReference has a null impl_. Reading through this function makes such an object
// look like a default one, with an empty zone and no daylight saving, instead of dereferencing
// null.
const Time_reference_impl& reference_values(const std::shared_ptr<Time_reference_impl>& impl)
{
  static const Time_reference_impl empty;
  return impl ? *impl : empty;
}
} // namespace

TimeReference::TimeReference() : impl_(std::make_shared<Time_reference_impl>()) {}
// Copies the values into a record of its own. Copying the shared_ptr instead would let fromJson on
// one object change the other.
TimeReference::TimeReference(const TimeReference& other)
    : impl_(std::make_shared<Time_reference_impl>(reference_values(other.impl_)))
{
}
// Leaves the source with a null impl_, which the readers accept and which fromJson, clear and
// assignment replace with a new record.
TimeReference::TimeReference(TimeReference&& other) noexcept = default;
TimeReference& TimeReference::operator=(const TimeReference& other)
{
  // Self-assignment would still give the right values; the test spares it a needless allocation.
  if (this != &other)
    impl_ = std::make_shared<Time_reference_impl>(reference_values(other.impl_));
  return *this;
}
TimeReference& TimeReference::operator=(TimeReference&& other) noexcept = default;
TimeReference::~TimeReference() = default;

QString TimeReference::timeZone() const { return reference_values(impl_).time_zone; }
bool TimeReference::respectsDaylightSaving() const { return reference_values(impl_).respects_daylight_saving; }

void TimeReference::fromJson(const QString& json)
{
  // Only a moved-from object has no record here, and the writes below need one.
  if (!impl_)
    impl_ = std::make_shared<Time_reference_impl>();
  const QVariantMap map = read_object(json);
  // Both values are overwritten on each read, so a key missing from the text resets its value
  // instead of keeping the earlier one.
  impl_->time_zone = map.value(QStringLiteral("timeZone")).toString();
  impl_->respects_daylight_saving = map.value(QStringLiteral("respectsDaylightSaving")).toBool();
}

QString TimeReference::toString() const
{
  return QStringLiteral("TimeReference [timeZone=") + timeZone() + QStringLiteral(", respectsDaylightSaving=") +
         bool_text(respectsDaylightSaving()) + QStringLiteral("]");
}

bool TimeReference::isEmpty() const { return timeZone().isEmpty() && !respectsDaylightSaving(); }

// Makes a new record instead of resetting the fields, so it also works on a moved-from object.
void TimeReference::clear() { impl_ = std::make_shared<Time_reference_impl>(); }

bool TimeReference::operator==(const TimeReference& other) const
{
  return timeZone() == other.timeZone() && respectsDaylightSaving() == other.respectsDaylightSaving();
}

// --- TimeExtent ---

TimeExtent::TimeExtent(QObject* parent) : TimeExtent(new Time_extent_impl, parent) {}
// An instant is kept as a window whose two ends are equal; toString relies on that to print a
// single number.
TimeExtent::TimeExtent(const QDateTime& instant, QObject* parent) : TimeExtent(instant, instant, parent) {}
TimeExtent::TimeExtent(const QDateTime& start, const QDateTime& end, QObject* parent)
    : TimeExtent(new Time_extent_impl, parent)
{
  // The delegated constructor has already set impl_, which both setters write through. The order
  // of the two dates is not checked.
  setStartDate(start);
  setEndDate(end);
}
// Takes over impl, which must be a record no other extent uses: a new one, or the copy that clone
// makes.
TimeExtent::TimeExtent(Time_extent_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  // As a child of this object the record is deleted by Qt together with it, which is why the
  // destructor has nothing to do.
  impl_->setParent(this);
}
TimeExtent::~TimeExtent() = default;

// Built anew from the stored milliseconds, as local time. A date set in UTC therefore reads back
// as the same instant, but without its original time zone.
QDateTime TimeExtent::startDate() const { return QDateTime::fromMSecsSinceEpoch(startMSecs()); }
void TimeExtent::setStartDate(const QDateTime& start) { impl_->extent->start = start.toMSecsSinceEpoch(); }
QDateTime TimeExtent::endDate() const { return QDateTime::fromMSecsSinceEpoch(endMSecs()); }
void TimeExtent::setEndDate(const QDateTime& end) { impl_->extent->end = end.toMSecsSinceEpoch(); }
qint64 TimeExtent::startMSecs() const { return impl_->extent->start; }
qint64 TimeExtent::endMSecs() const { return impl_->extent->end; }

namespace {
// Both ends belong to the window.
bool within(qint64 v, qint64 start, qint64 end) { return v >= start && v <= end; }

// Two windows meet when an end of one lies in the other. Testing only b's ends would miss a window
// that encloses a: with a = 10..20 and b = 0..30 neither 0 nor 30 is within a, but 10 is within b.
// Windows that only touch, such as 10..20 and 20..30, meet as well.
bool spans_meet(qint64 a_start, qint64 a_end, qint64 b_start, qint64 b_end)
{
  return within(b_start, a_start, a_end) || within(b_end, a_start, a_end) || within(a_start, b_start, b_end) ||
         within(a_end, b_start, b_end);
}

// Years, months and days are calendar steps in local time, so a day across a daylight saving
// change is not 24 hours long. The order matters where a month is too short: 29 February 2024 plus
// one year is 28 February 2025, and one more month gives 28 March, while months first would end on
// 29 March 2025.
QDateTime shifted(qint64 msecs, int years, int months, int days, int hours, int minutes, int seconds, int milliseconds)
{
  // The hours are widened before the multiplication: 600000 hours are 2160000000 seconds, more
  // than a 32-bit int holds.
  return QDateTime::fromMSecsSinceEpoch(msecs)
      .addYears(years)
      .addMonths(months)
      .addDays(days)
      .addSecs(qint64(hours) * 3600)
      .addSecs(qint64(minutes) * 60)
      .addSecs(seconds)
      .addMSecs(milliseconds);
}
} // namespace

bool TimeExtent::intersects(const QDateTime& instant) const
{
  // The instant is tested as a window of no length, so it also meets the extent when it falls
  // exactly on one of its ends.
  const qint64 t = instant.toMSecsSinceEpoch();
  return spans_meet(startMSecs(), endMSecs(), t, t);
}

bool TimeExtent::intersects(TimeExtent* other) const
{
  // A null extent meets nothing.
  return other && spans_meet(startMSecs(), endMSecs(), other->startMSecs(), other->endMSecs());
}

// Three numbers are a date step and four a time step. Both overloads pass on to the one with all
// seven, filling the rest with zeros.
TimeExtent* TimeExtent::offset(int years, int months, int days, QObject* parent) const
{
  return offset(years, months, days, 0, 0, 0, 0, parent);
}

TimeExtent* TimeExtent::offset(int hours, int minutes, int seconds, int milliseconds, QObject* parent) const
{
  return offset(0, 0, 0, hours, minutes, seconds, milliseconds, parent);
}

TimeExtent* TimeExtent::offset(int years, int months, int days, int hours, int minutes, int seconds, int milliseconds,
                               QObject* parent) const
{
  // Each end is shifted by itself, so a calendar step can change the length of the window, for
  // example when the months passed over differ in length. This extent stays as it is, and the new
  // one belongs to parent.
  return new TimeExtent(shifted(startMSecs(), years, months, days, hours, minutes, seconds, milliseconds),
                        shifted(endMSecs(), years, months, days, hours, minutes, seconds, milliseconds), parent);
}

TimeExtent* TimeExtent::clone(QObject* parent) const { return new TimeExtent(impl_->copy(), parent); }

QString TimeExtent::toString() const
{
  // In milliseconds since the epoch, an instant gives "5000" and a window "5000, 9000".
  if (startMSecs() == endMSecs())
    return QString::number(startMSecs());
  return QString::number(startMSecs()) + QStringLiteral(", ") + QString::number(endMSecs());
}

bool TimeExtent::operator==(const TimeExtent& other) const { return *impl_->extent == *other.impl_->extent; }

// --- TimeOptions ---

TimeOptions::TimeOptions(QObject* parent) : TimeOptions(new Time_options_impl, parent) {}
// Like the extent, takes over a record of its own and makes it a child, so that it goes with this
// object.
TimeOptions::TimeOptions(Time_options_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}
TimeOptions::~TimeOptions() = default;

bool TimeOptions::isUseTime() const { return impl_->use_time; }
void TimeOptions::setUseTime(const bool& use_time) { impl_->use_time = use_time; }
bool TimeOptions::isTimeDataCumulative() const { return impl_->time_data_cumulative; }
void TimeOptions::setTimeDataCumulative(const bool& cumulative) { impl_->time_data_cumulative = cumulative; }
int TimeOptions::timeOffset() const { return impl_->time_offset; }
void TimeOptions::setTimeOffset(const int& offset) { impl_->time_offset = offset; }
TimeOptionsUnits TimeOptions::timeOffsetUnits() const { return impl_->time_offset_units; }
void TimeOptions::setTimeOffsetUnits(const TimeOptionsUnits& units) { impl_->time_offset_units = units; }

void TimeOptions::fromJson(const QString& json)
{
  const QVariantMap map = read_object(json);
  // The flags and the offset are overwritten even when their keys are missing. A missing useTime
  // thus reads as false, although new options start with true; only the units keep their earlier
  // value.
  impl_->use_time = map.value(QStringLiteral("useTime")).toBool();
  impl_->time_data_cumulative = map.value(QStringLiteral("timeDataCumulative")).toBool();
  impl_->time_offset = variant_to_int(map.value(QStringLiteral("timeOffset")));
  read_units(map, QStringLiteral("timeOffsetUnits"), impl_->time_offset_units);
}

QString TimeOptions::toJson() const
{
  QVariantMap map;
  map.insert(QStringLiteral("useTime"), impl_->use_time);
  map.insert(QStringLiteral("timeDataCumulative"), impl_->time_data_cumulative);
  map.insert(QStringLiteral("timeOffset"), impl_->time_offset);
  // Written under its table name, which read_units turns back into the same unit when the text is
  // read by fromJson.
  map.insert(QStringLiteral("timeOffsetUnits"), time_units_name(impl_->time_offset_units));
  return variant_map_to_json(map);
}

QString TimeOptions::toString() const { return toJson(); }

TimeOptions* TimeOptions::clone(QObject* parent) const { return new TimeOptions(impl_->copy(), parent); }

bool TimeOptions::operator==(const TimeOptions& other) const
{
  // A field added to the record has to be added here and in Time_options_impl::copy, or clones and
  // comparisons will ignore it.
  return impl_->use_time == other.impl_->use_time && impl_->time_data_cumulative == other.impl_->time_data_cumulative &&
         impl_->time_offset == other.impl_->time_offset && impl_->time_offset_units == other.impl_->time_offset_units;
}

// --- TimeInfo ---

TimeInfo::TimeInfo(QObject* parent) : TimeInfo(new Time_info_impl, parent) {}
TimeInfo::TimeInfo(Time_info_impl* impl, QObject* parent) : Object(parent), impl_(impl) { impl_->setParent(this); }
TimeInfo::~TimeInfo() = default;

QString TimeInfo::startTimeField() const { return impl_->start_time_field; }
QString TimeInfo::endTimeField() const { return impl_->end_time_field; }
QString TimeInfo::trackIdField() const { return impl_->track_id_field; }
// The extent still belongs to this object and is null until one has been read; the same goes for
// exportOptions. The time reference, by contrast, is returned by value.
TimeExtent* TimeInfo::timeExtent() const { return impl_->time_extent; }
TimeReference TimeInfo::timeReference() const { return impl_->time_reference; }
int TimeInfo::timeInterval() const { return impl_->time_interval; }
TimeOptionsUnits TimeInfo::timeIntervalUnits() const { return impl_->time_interval_units; }
TimeOptions* TimeInfo::exportOptions() const { return impl_->export_options; }

void TimeInfo::fromJson(const QString& json)
{
  Time_info_impl& d = *impl_;
  const QVariantMap map = read_object(json);
  d.start_time_field = map.value(QStringLiteral("startTimeField")).toString();
  d.end_time_field = map.value(QStringLiteral("endTimeField")).toString();
  d.track_id_field = map.value(QStringLiteral("trackIdField")).toString();

  // The extent comes as a list of two times in milliseconds: [0, 86400000] is the first day of
  // 1970 in UTC. A missing list, or one of another length, leaves the current extent in place.
  const QVariantList ends = map.value(QStringLiteral("timeExtent")).toList();
  if (ends.size() == 2)
    d.time_extent = new TimeExtent(QDateTime::fromMSecsSinceEpoch(variant_to_qint64(ends.at(0))),
                                   QDateTime::fromMSecsSinceEpoch(variant_to_qint64(ends.at(1))), &d);

  // The nested object is turned back into text because TimeReference reads only JSON text. An
  // absent or empty object keeps the reference already held.
  const QVariantMap reference = map.value(QStringLiteral("timeReference")).toMap();
  if (!reference.isEmpty())
    d.time_reference.fromJson(variant_map_to_json(reference));

  d.time_interval = variant_to_int(map.value(QStringLiteral("timeInterval")));
  read_units(map, QStringLiteral("timeIntervalUnits"), d.time_interval_units);

  const QVariantMap options = map.value(QStringLiteral("exportOptions")).toMap();
  if (!options.isEmpty()) {
    // New options are made for each answer, so units not named in it start from Unknown and not
    // from those of an earlier read. Their parent is the record, which deletes them.
    d.export_options = new TimeOptions(&d);
    d.export_options->fromJson(variant_map_to_json(options));
  }
}

QString TimeInfo::toString() const
{
  // An extent or export options that were never read leave their place in the text empty.
  const Time_info_impl& d = *impl_;
  return QStringLiteral("TimeInfo [startTimeField=") + d.start_time_field + QStringLiteral(", endTimeField=") +
         d.end_time_field + QStringLiteral(", trackIdField=") + d.track_id_field + QStringLiteral(", timeExtent=") +
         (d.time_extent ? d.time_extent->toString() : QString()) + QStringLiteral(", timeReference=") +
         d.time_reference.toString() + QStringLiteral(", timeInterval=") + QString::number(d.time_interval) +
         QStringLiteral(", timeIntervalUnits=") + time_units_name(d.time_interval_units) +
         QStringLiteral(", exportOptions=") + (d.export_options ? d.export_options->toJson() : QString()) +
         QStringLiteral("]");
}

// A deep copy: the record clones its extent and options too, so neither object sees later changes
// to the other.
TimeInfo* TimeInfo::clone(QObject* parent) const { return new TimeInfo(impl_->copy(), parent); }

bool TimeInfo::operator==(const TimeInfo& other) const
{
  const Time_info_impl& a = *impl_;
  const Time_info_impl& b = *other.impl_;
  // The extent and options may be null on either side, so they are compared through same_optional,
  // by value and not by pointer.
  return a.start_time_field == b.start_time_field && a.end_time_field == b.end_time_field &&
         a.track_id_field == b.track_id_field && same_optional(a.time_extent, b.time_extent) &&
         a.time_reference == b.time_reference && a.time_interval == b.time_interval &&
         a.time_interval_units == b.time_interval_units && same_optional(a.export_options, b.export_options);
}

} // namespace Gavlin
