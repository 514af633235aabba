// The small values services describe: tiling schemes and their levels read
// from a real map service description, with the level cache following
// JSON writes; edit values; service errors; time extents shifted into new
// extents that leave the source alone.
#include "declaring_test.h"
#include "quenfel_test_support.h"
#include "signal_recorder.h"
#include "test_data_dir.h"

#include <TorvikRuntimeLib/CommonTypes/qml_edit_capabilities.h>
#include <TorvikRuntimeLib/CommonTypes/qml_edit_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_relationship.h>
#include <TorvikRuntimeLib/CommonTypes/qml_lod.h>
#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_tile_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_options.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_reference.h>
#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <QFile>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Quenfel_test;

namespace {

// The "tileInfo" of the map service description the public layers test.
QVariantMap map_service_tile_info()
{
  QFile file(QStringLiteral(LAYERS_TEST_DATA_DIR "/map_server.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // The scheme sits under its own key in the larger description. If the key were absent, the
  // result would be an empty map and the tests that count levels would fail.
  return JsonUtility::toVariantMap(file.readAll(), false).value(QStringLiteral("tileInfo")).toMap();
}

} // namespace

// Adds nothing to its base. The class name gives these tests their own suite name, which TEST_F
// takes from the fixture.
class Quenfel_service_values : public Quenfel_test::Declaring_test {};

TEST_F(Quenfel_service_values, a_tiling_scheme_reads_its_levels_through_a_cache_that_json_writes_empty)
{
  auto tiles = declare<QmlTileInfo>(QStringLiteral("TileInfo {}"));
  ASSERT_TRUE(tiles);
  // A new scheme has no levels. This read also fills the cache with that empty list, which the
  // write below has to discard.
  EXPECT_EQ(eval(tiles.get(), "lods.length").toInt(), 0);
  // Read before the write: the write must not leave the old (empty) cache.
  Signal_recorder recorder(tiles.get());
  tiles->setJson(map_service_tile_info());
  // The write emits no signal ending in "Changed", so a reader of cols or lods has to read again
  // after setJson() to see the new values.
  EXPECT_TRUE(recorder.names.isEmpty());
  EXPECT_EQ(tiles->cols(), 256);
  EXPECT_EQ(tiles->dpi(), 96);
  EXPECT_EQ(eval(tiles.get(), "lods.length").toInt(), 3);
  EXPECT_EQ(eval(tiles.get(), "lods[1].level").toInt(), 1);
  EXPECT_DOUBLE_EQ(eval(tiles.get(), "lods[2].resolution").toDouble(), 39135.75848200009);
  // The point returned is owned by a temporary that lives until the end of the statement, so x()
  // is read before it is deleted.
  EXPECT_DOUBLE_EQ(std::unique_ptr<QmlPoint>(tiles->origin())->x(), -20037508.342787);

  // Out of range: a default level, not null.
  QQmlListProperty<QmlLOD> lods = tiles->lods();
  // With three levels, -1 lies before the list, 3 is the first index past it and 100 is far
  // outside.
  for (int index : {-1, 3, 100}) {
    std::unique_ptr<QmlLOD> level(lods.at(&lods, index));
    ASSERT_TRUE(level) << index;
    EXPECT_EQ(level->rtLOD(), Gavlin::LOD()) << index;
  }
  // Appending adds to the scheme's own levels; null is refused.
  QmlLOD extra;
  // Continues the scheme with level 3 at half the resolution of lods[2]: 39135.76 / 2 = 19567.88.
  extra.setLevel(3);
  extra.setResolution(19567.88);
  lods.append(&lods, &extra);
  Log_capture log;
  lods.append(&lods, nullptr);
  EXPECT_TRUE(log.contains("propertyName=lods"));
  // Three levels from the JSON plus one appended make four, and the null added none. The count is
  // checked on the value and then on the list, since the two must agree.
  EXPECT_EQ(tiles->rtTileInfo().lods().size(), 4);
  EXPECT_EQ(lods.count(&lods), 4);

  // Null origin: the warning and an empty point, signalled.
  QSignalSpy originChanged(tiles.get(), &QmlTileInfo::originChanged);
  // Null does not leave the previous origin in place: it is replaced by an empty point, which
  // counts as a change.
  tiles->setOrigin(nullptr);
  EXPECT_EQ(originChanged.count(), 1);
  EXPECT_TRUE(tiles->rtTileInfo().origin().isEmpty());
}

TEST_F(Quenfel_service_values, levels_and_settings_signal_only_on_change)
{
  QmlLOD level;
  // Set before the recorder is connected, so this change is not among the names.
  level.setResolution(2.5);
  Signal_recorder recorder(&level);
  level.setResolution(2.5);
  // Writing back the value just read tests an equal write without relying on what the default is.
  level.setLevel(level.level());
  level.setScale(level.scale());
  EXPECT_TRUE(recorder.names.isEmpty());
  level.setScale(1000);
  // The whole list is compared, so an extra signal would fail the test as much as a missing one.
  EXPECT_EQ(recorder.names, QStringList{"scaleChanged"});
  QmlTileInfo tiles;
  Signal_recorder tile_signals(&tiles);
  tiles.setCols(tiles.cols());
  tiles.setRows(512);
  EXPECT_EQ(tile_signals.names, QStringList{"rowsChanged"});
}

TEST_F(Quenfel_service_values, edit_values_and_service_errors_read_through)
{
  auto capabilities = declare<QmlEditCapabilities>(QStringLiteral("EditCapabilities {}"));
  ASSERT_TRUE(capabilities);
  // An object declared without settings allows all three kinds of edit.
  EXPECT_TRUE(capabilities->isCreate() && capabilities->isDelete() && capabilities->isUpdate());

  // The dates go out as text. A script number is exact only up to 2 to the 53rd, so
  // 9223372036854775807 would lose its last digits there. The negative date and zero cover values
  // before and at the epoch.
  struct Case {
    qint64 date;
    const char* text;
  } cases[] = {{-12345678901LL, "-12345678901"},
               {0, "0"},
               {std::numeric_limits<qint64>::max(), "9223372036854775807"},
               {1700000000000LL, "1700000000000"}};
  for (const Case& c : cases) {
    QmlEditInfo info(Gavlin::EditInfo(QStringLiteral("ann"), c.date, Gavlin::ActionType::Edit), nullptr);
    EXPECT_EQ(info.dateValue(), QString::fromLatin1(c.text));
    EXPECT_EQ(info.action(), QmlEnums::ActionTypeEdit);
    EXPECT_EQ(info.userId(), QStringLiteral("ann"));
  }

  auto error = declare<QmlServiceError>(QStringLiteral("ServiceError {}"));
  ASSERT_TRUE(error);
  // The code and message are nested under "error", the form in which the write takes them, and not
  // at the top level.
  error->setJson(JsonUtility::toVariantMap(
      QStringLiteral(R"({"error":{"code":498,"message":"Invalid token.","details":["Token expired"]}})")));
  EXPECT_EQ(error->code(), 498);
  EXPECT_EQ(error->message(), QStringLiteral("Invalid token."));
  EXPECT_EQ(eval(error.get(), "code + ':' + message").toString(), QStringLiteral("498:Invalid token."));
  EXPECT_FALSE(error->details().isEmpty());
}

TEST_F(Quenfel_service_values, offset_extents_are_new_and_leave_the_source)
{
  // Script months count from zero, so this runs from 15 January to 1 June 2020, in local time.
  auto extent = declare<QmlTimeExtent>(
      QStringLiteral("TimeExtent { startDate: new Date(2020, 0, 15); endDate: new Date(2020, 5, 1) }"));
  ASSERT_TRUE(extent);
  // Copies of both ends, taken before any offset, are what the source is compared with afterwards.
  const QDateTime start = extent->startDate();
  const QDateTime end = extent->endDate();
  // The overload with three numbers starts with years: both ends move from 2020 to 2021.
  std::unique_ptr<QmlTimeExtent> later(extent->offset(1, 0, 0));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->parent(), nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(later.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(later->startDate(), start.addYears(1));
  EXPECT_EQ(later->endDate(), end.addYears(1));
  EXPECT_EQ(extent->startDate(), start);
  EXPECT_EQ(extent->endDate(), end);
  // With four numbers the first one is hours, so 2 gives 2 * 3600 = 7200 seconds. Dropping or
  // adding an argument changes the unit of the others.
  std::unique_ptr<QmlTimeExtent> hours(extent->offset(2, 0, 0, 0));
  EXPECT_EQ(hours->startDate(), start.addSecs(7200));

  // 18 January 2020 lies inside the extent. The shifted extent starts in January 2021, after this
  // one ended in June 2020, so those two do not meet.
  EXPECT_TRUE(extent->intersects(start.addDays(3)));
  EXPECT_FALSE(extent->intersects(later.get()));
  // The cast selects the overload that takes an extent; null meets nothing.
  EXPECT_FALSE(extent->intersects(static_cast<QmlTimeExtent*>(nullptr)));

  QSignalSpy changed(extent.get(), &QmlTimeExtent::startDateChanged);
  // The same instant written in UTC. QDateTime compares instants and not their notation, so this
  // is no change.
  extent->setStartDate(start.toUTC());
  EXPECT_EQ(changed.count(), 0);
  extent->setStartDate(start.addDays(1));
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(Quenfel_service_values, time_infos_options_and_references_round_trip_their_json)
{
  // A time-aware layer's "timeInfo".
  const QVariantMap layer_time = JsonUtility::toVariantMap(QStringLiteral(
      R"({"startTimeField":"START","endTimeField":"END","trackIdField":"VESSEL",)"
      R"("timeExtent":[1577836800000,1609459200000],"timeReference":{"timeZone":"UTC","respectsDaylightSaving":false},)"
      R"("timeInterval":2,"timeIntervalUnits":"wexoTimeUnitsDays",)"
      R"("exportOptions":{"useTime":true,"timeDataCumulative":true,"timeOffset":3,"timeOffsetUnits":"wexoTimeUnitsHours"}})"));
  auto info = declare<QmlTimeInfo>(QStringLiteral("TimeInfo {}"));
  ASSERT_TRUE(info);
  info->setJson(layer_time);
  EXPECT_EQ(info->startTimeField(), QStringLiteral("START"));
  EXPECT_EQ(info->trackIdField(), QStringLiteral("VESSEL"));
  EXPECT_EQ(info->timeInterval(), 2);
  EXPECT_EQ(info->timeIntervalUnits(), QmlEnums::TimeOptionsUnitsDays);
  std::unique_ptr<QmlTimeExtent> extent(info->timeExtent());
  ASSERT_TRUE(extent);
  // The JSON gives the extent as start and end in milliseconds since the epoch; the first is
  // midnight UTC on 1 January 2020.
  EXPECT_EQ(extent->startDate().toMSecsSinceEpoch(), 1577836800000LL);
  std::unique_ptr<QmlTimeReference> first(info->timeReference());
  std::unique_ptr<QmlTimeReference> second(info->timeReference());
  // Separate wrappers around equal values: a new one on each read, as for the other object-valued
  // properties.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->rtTimeReference(), second->rtTimeReference());
  EXPECT_EQ(first->timeZone(), QStringLiteral("UTC"));
  std::unique_ptr<QmlTimeOptions> exported(info->exportOptions());
  ASSERT_TRUE(exported);
  EXPECT_TRUE(exported->useTime());
  EXPECT_EQ(exported->timeOffset(), 3);
  EXPECT_EQ(exported->timeOffsetUnits(), QmlEnums::TimeOptionsUnitsHours);

  // Options: JSON out, into fresh options, back out the same; all four signals.
  auto options = declare<QmlTimeOptions>(QStringLiteral("TimeOptions {}"));
  ASSERT_TRUE(options);
  Signal_recorder recorder(options.get());
  options->setJson(exported->json());
  // All four settings differ from those of fresh options, so each signals. The list also fixes the
  // order in which they come.
  EXPECT_EQ(recorder.names, (QStringList{"timeOffsetChanged", "timeOffsetUnitsChanged", "timeDataCumulativeChanged",
                                         "useTimeChanged"}));
  EXPECT_EQ(options->json(), exported->json());
  // The recorder keeps adding to its list, so it is emptied before the writes that must stay
  // silent.
  recorder.names.clear();
  // 3 and true are what the JSON has already set.
  options->setTimeOffset(3);
  options->setUseTime(true);
  EXPECT_TRUE(recorder.names.isEmpty());

  // A reference written from JSON says so once.
  QmlTimeReference reference;
  QSignalSpy changed(&reference, &QmlTimeReference::timeReferenceChanged);
  reference.setJson(QVariantMap{{"timeZone", "Pacific Standard Time"}, {"respectsDaylightSaving", true}});
  // Two settings change in one write, with one signal for both.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(reference.timeZone(), QStringLiteral("Pacific Standard Time"));
  EXPECT_TRUE(reference.respectsDaylightSaving());

  // Options over a time info that is gone answer the defaults.
  QmlTimeOptions orphan(static_cast<Gavlin::TimeOptions*>(nullptr), nullptr);
  // The cast selects the constructor that takes time options. With none to read, useTime is false,
  // and the write below is dropped without failing.
  EXPECT_FALSE(orphan.useTime());
  orphan.setUseTime(true);
  EXPECT_FALSE(orphan.useTime());
}

TEST_F(Quenfel_service_values, a_relationship_reads_its_json_and_signals_in_order)
{
  auto relationship = declare<QmlLayerRelationship>(QStringLiteral("LayerRelationship {}"));
  ASSERT_TRUE(relationship);
  Signal_recorder recorder(relationship.get());
  relationship->setJson(
      JsonUtility::toVariantMap(QStringLiteral(R"({"id":2,"name":"Pier inspections","relatedTableId":5})")));
  // One signal for each of the three settings in the JSON, in this fixed order.
  EXPECT_EQ(recorder.names, (QStringList{"layerIdChanged", "nameChanged", "relatedTableIdChanged"}));
  EXPECT_EQ(eval(relationship.get(), "layerId + ':' + name + ':' + relatedTableId").toString(),
            QStringLiteral("2:Pier inspections:5"));
  Log_capture log;
  // JSON can be written to a relationship but not read back: the map is empty, and the warning is
  // caught because the capture was opened first.
  EXPECT_TRUE(relationship->json().isEmpty());
  EXPECT_TRUE(log.contains("Conversion to JSON is not supported for"));
}
