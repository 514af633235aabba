// Time metadata read from service JSON, the text forms requests send, the
// overlap test and shifting of time extents, equality with absent parts and
// the ownership and copying of the QObject values.
#include "qt_api/time_info.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <limits>
#include <memory>
#include <utility>

namespace {

using Gavlin::TimeExtent;
using Gavlin::TimeInfo;
using Gavlin::TimeOptions;
using Gavlin::TimeOptionsUnits;
using Gavlin::TimeReference;

QDateTime at(qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs); }

const QString no_reference = "TimeReference [timeZone=, respectsDaylightSaving=false]";

struct Info_case {
  const char* name;
  const char* first;
  const char* second; // a second read over the first, or null
  QString expected;
};

QString info_text(const QString& fields, const QString& extent, const QString& reference, const QString& interval,
                  const QString& options)
{
  return "TimeInfo [" + fields + ", timeExtent=" + extent + ", timeReference=" + reference + ", " + interval +
         ", exportOptions=" + options + "]";
}

const QString no_fields = "startTimeField=, endTimeField=, trackIdField=";
const QString no_interval = "timeInterval=0, timeIntervalUnits=wexoTimeUnitsUnknown";

TEST(Time_info, reads_service_json)
{
  const Info_case cases[] = {
      {"empty object", "{}", nullptr, info_text(no_fields, "", no_reference, no_interval, "")},
      {"not an object", "[1, 2]", nullptr, info_text(no_fields, "", no_reference, no_interval, "")},
      {"full description",
       R"({"startTimeField": "t0", "endTimeField": "t1", "trackIdField": "id",
           "timeExtent": [0, 1000],
           "timeReference": {"timeZone": "Pacific Standard Time", "respectsDaylightSaving": true},
           "timeInterval": 5, "timeIntervalUnits": "wexoTimeUnitsDays",
           "exportOptions": {"useTime": true, "timeDataCumulative": true, "timeOffset": 2,
                             "timeOffsetUnits": "wexoTimeUnitsYears"}})",
       nullptr,
       info_text(
           "startTimeField=t0, endTimeField=t1, trackIdField=id", "0, 1000",
           "TimeReference [timeZone=Pacific Standard Time, respectsDaylightSaving=true]",
           "timeInterval=5, timeIntervalUnits=wexoTimeUnitsDays",
           R"({"timeDataCumulative":true,"timeOffset":2,"timeOffsetUnits":"wexoTimeUnitsYears","useTime":true})")},
      {"three-number extent is ignored", R"({"timeExtent": [0, 1000, 2000]})", nullptr,
       info_text(no_fields, "", no_reference, no_interval, "")},
      {"null extent end reads as the epoch", R"({"timeExtent": [1000, null]})", nullptr,
       info_text(no_fields, "1000, 0", no_reference, no_interval, "")},
      {"extent is an instant", R"({"timeExtent": [1000, 1000]})", nullptr,
       info_text(no_fields, "1000", no_reference, no_interval, "")},
      {"export options without useTime turn time off", R"({"exportOptions": {"timeOffset": 1}})", nullptr,
       info_text(
           no_fields, "", no_reference, no_interval,
           R"({"timeDataCumulative":false,"timeOffset":1,"timeOffsetUnits":"wexoTimeUnitsUnknown","useTime":false})")},
      {"empty export options are ignored", R"({"exportOptions": {}})", nullptr,
       info_text(no_fields, "", no_reference, no_interval, "")},
      {"unknown unit name", R"({"timeIntervalUnits": "days"})", nullptr,
       info_text(no_fields, "", no_reference, no_interval, "")},
      {"numbers given as text convert", R"({"timeInterval": "7"})", nullptr,
       info_text(no_fields, "", no_reference, "timeInterval=7, timeIntervalUnits=wexoTimeUnitsUnknown", "")},
      {"second read keeps units, extent and reference it lacks",
       R"({"startTimeField": "a", "timeExtent": [5, 6], "timeInterval": 3,
           "timeIntervalUnits": "wexoTimeUnitsHours", "timeReference": {"timeZone": "UTC"}})",
       R"({"timeInterval": 4, "timeIntervalUnits": ""})",
       info_text(no_fields, "5, 6", "TimeReference [timeZone=UTC, respectsDaylightSaving=false]",
                 "timeInterval=4, timeIntervalUnits=wexoTimeUnitsHours", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TimeInfo info;
    info.fromJson(c.first);
    if (c.second)
      info.fromJson(c.second);
    EXPECT_EQ(info.toString(), c.expected);
  }
}

TEST(Time_info, parts_belong_to_the_info_and_copies_are_deep)
{
  QPointer<TimeExtent> extent;
  QPointer<TimeOptions> options;
  {
    TimeInfo info;
    EXPECT_EQ(info.timeInterval(), 0);
    EXPECT_EQ(info.timeIntervalUnits(), TimeOptionsUnits::Unknown);
    EXPECT_EQ(info.timeExtent(), nullptr);
    EXPECT_EQ(info.exportOptions(), nullptr);
    info.fromJson(R"({"timeExtent": [0, 10], "exportOptions": {"useTime": true}})");
    extent = info.timeExtent();
    options = info.exportOptions();
    ASSERT_TRUE(extent && options);

    std::unique_ptr<TimeInfo> copy(info.clone());
    EXPECT_TRUE(*copy == info);
    ASSERT_NE(copy->timeExtent(), extent.data());
    copy->timeExtent()->setEndDate(at(20));
    copy->exportOptions()->setTimeOffset(3);
    EXPECT_EQ(extent->toString(), "0, 10");
    EXPECT_EQ(options->timeOffset(), 0);
    EXPECT_FALSE(*copy == info);
  }
  EXPECT_TRUE(extent.isNull());
  EXPECT_TRUE(options.isNull());
}

TEST(Time_info, equality_with_absent_parts)
{
  TimeInfo plain, with_extent, other_plain;
  with_extent.fromJson(R"({"timeExtent": [0, 10]})");
  EXPECT_FALSE(plain == with_extent);
  EXPECT_FALSE(with_extent == plain);
  EXPECT_TRUE(plain == other_plain);

  TimeInfo named;
  named.fromJson(R"({"startTimeField": "T0"})");
  other_plain.fromJson(R"({"startTimeField": "t0"})");
  EXPECT_FALSE(named == other_plain);
}

TEST(Time_options, defaults_json_and_units)
{
  TimeOptions options;
  EXPECT_TRUE(options.isUseTime());
  EXPECT_EQ(options.toJson(),
            R"({"timeDataCumulative":false,"timeOffset":0,"timeOffsetUnits":"wexoTimeUnitsUnknown","useTime":true})");
  EXPECT_EQ(options.toString(), options.toJson());

  options.fromJson(R"({"timeOffsetUnits": "wexoTimeUnitsDays"})");
  EXPECT_FALSE(options.isUseTime());
  EXPECT_EQ(options.timeOffsetUnits(), TimeOptionsUnits::Days);
  options.fromJson(R"({"timeOffset": 2})");
  EXPECT_EQ(options.timeOffsetUnits(), TimeOptionsUnits::Days);
  EXPECT_EQ(options.timeOffset(), 2);
  options.fromJson(R"({"timeOffsetUnits": "wexoTimeUnitsdays"})");
  EXPECT_EQ(options.timeOffsetUnits(), TimeOptionsUnits::Unknown);

  // What toJson writes reads back to equal options.
  options.setUseTime(true);
  options.setTimeDataCumulative(true);
  options.setTimeOffsetUnits(TimeOptionsUnits::Milliseconds);
  TimeOptions reread;
  reread.fromJson(options.toJson());
  EXPECT_TRUE(reread == options);
  std::unique_ptr<TimeOptions> copy(options.clone());
  EXPECT_TRUE(*copy == options);

  EXPECT_EQ(Gavlin::time_units_name(static_cast<TimeOptionsUnits>(42)), "");
}

TEST(Time_reference, json_text_copies_and_moves)
{
  TimeReference ref;
  EXPECT_TRUE(ref.isEmpty());
  EXPECT_TRUE(ref.timeZone().isNull());
  ref.fromJson(R"({"timeZone": "UTC", "respectsDaylightSaving": true})");
  EXPECT_EQ(ref.toString(), "TimeReference [timeZone=UTC, respectsDaylightSaving=true]");
  EXPECT_FALSE(ref.isEmpty());

  TimeReference copy(ref);
  EXPECT_TRUE(copy == ref);
  copy.clear();
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_EQ(ref.timeZone(), "UTC");

  TimeReference lower;
  lower.fromJson(R"({"timeZone": "utc", "respectsDaylightSaving": true})");
  EXPECT_FALSE(lower == ref);

  TimeReference moved(std::move(ref));
  EXPECT_EQ(moved.timeZone(), "UTC");
  EXPECT_TRUE(ref.isEmpty()); // NOLINT(bugprone-use-after-move): moved-from reports empty
  ref = moved;
  EXPECT_TRUE(ref == moved);
}

TEST(Time_extent, text_forms)
{
  EXPECT_EQ(TimeExtent().toString(), QString::number(std::numeric_limits<qint64>::min()) + ", " +
                                         QString::number(std::numeric_limits<qint64>::max()));
  EXPECT_EQ(TimeExtent(at(1500)).toString(), "1500");
  EXPECT_EQ(TimeExtent(at(-5), at(7)).toString(), "-5, 7");
}

struct Span {
  qint64 start, end;
};

TEST(Time_extent, intersects_with_inclusive_bounds)
{
  const struct {
    Span a, b;
    bool expected;
  } cases[] = {
      {{0, 10}, {10, 20}, true},  // touching
      {{0, 10}, {11, 20}, false}, // one millisecond apart
      {{0, 100}, {40, 60}, true}, // other inside
      {{40, 60}, {0, 100}, true}, // this inside
      {{20, 30}, {0, 10}, false}, // other before
      {{5, 5}, {5, 5}, true},     // equal instants
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.start << ".." << c.a.end << " vs " << c.b.start << ".." << c.b.end);
    TimeExtent a(at(c.a.start), at(c.a.end));
    TimeExtent b(at(c.b.start), at(c.b.end));
    EXPECT_EQ(a.intersects(&b), c.expected);
    EXPECT_EQ(b.intersects(&a), c.expected);
  }
  TimeExtent a(at(0), at(10));
  EXPECT_FALSE(a.intersects(static_cast<TimeExtent*>(nullptr)));
  EXPECT_TRUE(a.intersects(at(10)));
  EXPECT_FALSE(a.intersects(at(11)));
  EXPECT_TRUE(TimeExtent().intersects(at(0)));
}

TEST(Time_extent, offset_shifts_both_ends_in_local_time)
{
  // Mid-January: no daylight-saving change within a day of it.
  const QDateTime jan(QDate(2023, 1, 15), QTime(12, 0));
  const QDateTime leap(QDate(2024, 2, 29), QTime(12, 0));
  const qint64 hour = 3600 * 1000;

  TimeExtent span(jan, jan.addSecs(3600));
  QObject owner;
  TimeExtent* moved = span.offset(25, 0, 0, 0, &owner);
  EXPECT_EQ(moved->parent(), &owner);
  EXPECT_EQ(moved->startDate().toMSecsSinceEpoch() - jan.toMSecsSinceEpoch(), 25 * hour);
  EXPECT_EQ(moved->endDate().toMSecsSinceEpoch() - jan.toMSecsSinceEpoch(), 26 * hour);
  EXPECT_EQ(span.startDate(), jan); // the extent itself is unchanged

  TimeExtent day(leap, leap);
  std::unique_ptr<TimeExtent> next_year(day.offset(1, 0, 0));
  EXPECT_EQ(next_year->startDate().date(), QDate(2025, 2, 28));
  EXPECT_EQ(next_year->endDate().date(), QDate(2025, 2, 28));

  std::unique_ptr<TimeExtent> all(span.offset(0, 1, 1, 0, 1, 1, 1));
  EXPECT_EQ(all->startDate(), jan.addMonths(1).addDays(1).addSecs(61).addMSecs(1));
  std::unique_ptr<TimeExtent> millis(span.offset(0, 0, 0, -500));
  EXPECT_EQ(millis->startDate().toMSecsSinceEpoch(), jan.toMSecsSinceEpoch() - 500);

  std::unique_ptr<TimeExtent> copy(span.clone());
  EXPECT_TRUE(*copy == span);
  copy->setStartDate(jan.addSecs(1));
  EXPECT_FALSE(*copy == span);
}

} // namespace
