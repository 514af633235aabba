// The small values written into query and replica requests: statistics,
// layer sync entries and layer queries. Their written text is what the
// services receive, so it is compared whole.
#include "qt_api/layer_query.h"
#include "qt_api/layer_sync_info.h"
#include "qt_api/out_statistics.h"
#include "qt_api/sync_direction.h"

#include <gtest/gtest.h>

namespace {

using namespace Gavlin;

TEST(Out_statistics, type_names_both_ways)
{
  const struct {
    StatisticsType type;
    const char* name;
  } rows[] = {
      {StatisticsType::Count, "count"},  {StatisticsType::Sum, "sum"},
      {StatisticsType::Min, "min"},      {StatisticsType::Max, "max"},
      {StatisticsType::Average, "avg"},  {StatisticsType::StandardDeviation, "stddev"},
      {StatisticsType::Variance, "var"}, {StatisticsType::NoType, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(OutStatistics::statisticsTypeToString(row.type), row.name);
    EXPECT_EQ(OutStatistics::stringToStatisticsType(row.name), row.type) << row.name;
  }
  EXPECT_EQ(OutStatistics::stringToStatisticsType("AVG"), StatisticsType::NoType);
  EXPECT_EQ(OutStatistics::statisticsTypeToString(static_cast<StatisticsType>(9)), "");
}

TEST(Out_statistics, written_and_read_back)
{
  const OutStatistics average(StatisticsType::Average, "DEPTH", "mean_depth");
  const QString written = average.toJson();
  EXPECT_EQ(written, R"({"onStatisticField":"DEPTH","outStatisticFieldName":"mean_depth","statisticType":"avg"})");
  OutStatistics read;
  read.fromJson(written);
  EXPECT_EQ(read.statisticsType(), StatisticsType::Average);
  EXPECT_EQ(read.type(), StatisticsType::Average);
  EXPECT_EQ(read.onStatisticField(), "DEPTH");
  EXPECT_EQ(read.outStatisticFieldName(), "mean_depth");
  EXPECT_EQ(read.toJson(), written);

  // The type is always written, the fields only when set.
  EXPECT_EQ(OutStatistics().toJson(), R"({"statisticType":""})");
  read.fromJson(R"({"statisticType": "SUM", "onStatisticField": "DEPTH"})");
  EXPECT_EQ(read.type(), StatisticsType::NoType);
  EXPECT_TRUE(read.outStatisticFieldName().isEmpty());
  read.setType(StatisticsType::Max);
  EXPECT_EQ(read.statisticsType(), StatisticsType::Max);
}

TEST(Sync_direction, names_both_ways)
{
  const struct {
    SyncDirection direction;
    const char* name;
  } rows[] = {{SyncDirection::Download, "download"},
              {SyncDirection::Upload, "upload"},
              {SyncDirection::Bidirectional, "bidirectional"}};
  for (const auto& row : rows) {
    EXPECT_EQ(sync_direction_to_string(row.direction), row.name);
    EXPECT_EQ(sync_direction_from_string(row.name), row.direction);
  }
  EXPECT_EQ(sync_direction_from_string("Upload"), SyncDirection::Bidirectional);
  EXPECT_EQ(sync_direction_to_string(static_cast<SyncDirection>(3)), "");
}

TEST(Layer_sync_info, written_read_and_compared)
{
  LayerSyncInfo info;
  info.fromJson(R"({"id": 2, "serverGen": 5000000000, "clientGen": "7", "syncDirection": "upload"})");
  EXPECT_EQ(info.layerId(), 2);
  EXPECT_EQ(info.syncDirection(), SyncDirection::Upload);
  const QString written = info.toJson();
  EXPECT_EQ(written, R"({"clientGen":7,"id":2,"serverGen":5000000000,"syncDirection":"upload"})");

  LayerSyncInfo again;
  again.fromJson(written);
  EXPECT_TRUE(again == info);
  // The server generation has no public setter; the sync task sets it.
  again.getImpl().server_generation = 5000000001;
  EXPECT_TRUE(again != info);

  // An empty direction keeps the one set.
  LayerSyncInfo kept;
  kept.setSyncDirection(SyncDirection::Download);
  kept.fromJson(R"({"id": 1, "syncDirection": ""})");
  EXPECT_EQ(kept.syncDirection(), SyncDirection::Download);
  kept.fromJson(R"({"syncDirection": "sideways"})");
  EXPECT_EQ(kept.syncDirection(), SyncDirection::Bidirectional);
}

TEST(Layer_query, factories_and_their_text)
{
  const struct {
    const char* name;
    LayerQuery query;
    QueryOption option;
    const char* json;
  } rows[] = {
      {"filter", LayerQuery::createUsingFilter(3, "DEPTH > 10", true), QueryOption::UseFilter,
       R"({"queryOption":"useFilter","useGeometry":true,"where":"DEPTH > 10"})"},
      {"related", LayerQuery::createRelatedFeatures(3), QueryOption::None,
       R"({"includeRelated":true,"queryOption":"none"})"},
      {"all", LayerQuery::createReturnAll(3), QueryOption::All, R"({"queryOption":"all"})"},
      {"none", LayerQuery::createReturnNone(3), QueryOption::None, R"({"includeRelated":false,"queryOption":"none"})"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.query.layerId(), 3) << row.name;
    EXPECT_EQ(row.query.queryOption(), row.option) << row.name;
    EXPECT_EQ(row.query.toJson(), row.json) << row.name;
    LayerQuery read;
    read.fromJson(row.json);
    read.setLayerId(3);
    EXPECT_EQ(read.queryOption(), row.option) << row.name;
    EXPECT_TRUE(read == row.query) << row.name;
  }
  // The option is not compared: all and none of one layer are equal.
  EXPECT_TRUE(LayerQuery::createReturnAll(3) == LayerQuery::createReturnNone(3));
  EXPECT_FALSE(LayerQuery::createReturnAll(3) == LayerQuery::createReturnAll(4));
  EXPECT_FALSE(LayerQuery::createReturnNone(3) == LayerQuery::createRelatedFeatures(3));
}

TEST(Layer_query, options_read_case_sensitively)
{
  const struct {
    const char* text;
    QueryOption option;
  } rows[] = {{"useFilter", QueryOption::UseFilter},
              {"all", QueryOption::All},
              {"none", QueryOption::None},
              {"ALL", QueryOption::None},
              {"", QueryOption::None}};
  for (const auto& row : rows) {
    LayerQuery query;
    query.fromJson(QStringLiteral(R"({"queryOption": "%1"})").arg(row.text));
    EXPECT_EQ(query.queryOption(), row.option) << row.text;
  }
  EXPECT_EQ(LayerQuery::queryOptionToString(static_cast<QueryOption>(5)), "");
}

TEST(Request_values, empty_and_clear)
{
  OutStatistics statistic(StatisticsType::Count, "a", "b");
  EXPECT_TRUE(OutStatistics().isEmpty());
  EXPECT_FALSE(statistic.isEmpty());
  statistic.clear();
  EXPECT_TRUE(statistic.isEmpty());
  EXPECT_EQ(statistic.type(), StatisticsType::NoType);

  // The direction neither counts nor is cleared.
  LayerSyncInfo sync;
  EXPECT_TRUE(sync.isEmpty());
  sync.setSyncDirection(SyncDirection::Upload);
  EXPECT_TRUE(sync.isEmpty());
  sync.setLayerId(4);
  EXPECT_FALSE(sync.isEmpty());
  sync.clear();
  EXPECT_TRUE(sync.isEmpty());
  EXPECT_EQ(sync.layerId(), -1);
  EXPECT_EQ(sync.syncDirection(), SyncDirection::Upload);

  // Flags and option neither count nor are cleared.
  LayerQuery query = LayerQuery::createUsingFilter(-1, QString(), true);
  EXPECT_TRUE(query.isEmpty());
  EXPECT_TRUE(LayerQuery().isEmpty());
  EXPECT_EQ(LayerQuery().queryOption(), QueryOption::All);
  query.setWhere("x = 1");
  EXPECT_FALSE(query.isEmpty());
  query.setLayerId(2);
  query.clear();
  EXPECT_TRUE(query.isEmpty());
  EXPECT_TRUE(query.isUseGeometry());
  EXPECT_EQ(query.queryOption(), QueryOption::UseFilter);

  // Copies own their records; a value moved from reads as empty.
  LayerQuery source = LayerQuery::createUsingFilter(1, "a", false);
  LayerQuery copy = source;
  source.setWhere("b");
  EXPECT_EQ(copy.where(), "a");
  LayerQuery taken = std::move(source);
  EXPECT_TRUE(source.isEmpty()); // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(taken.where(), "b");
}

} // namespace
