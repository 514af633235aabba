// A shape file set read in place as a table of a local geodatabase: a query
// of every row walks the set's records once each, in FID order, over more
// rows than a query keeps, with null and empty shapes and rows the
// attribute file marks deleted, each feature as it reads alone and as the
// long way (its ids first) gives it.

#include "geodatabase_feature_table_impl.h"

#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/internal/feature_table_impl.h"
#include "qt_api/query.h"

#include "data_sources/shape_file_module.h"
#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "shape_set_writer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Gavlin;

namespace {

// Rows with a name and a kind; every 97th shape null, every 211th a record
// of no bytes, every 53rd row marked deleted in the attribute file. The
// polygons of 800 points make the set's shapes larger than the 32 MiB a
// query keeps: the rows past them are read again by block.
constexpr int row_count = 4500;

bool null_shape(int row) { return row % 97 == 5; }
bool empty_record(int row) { return row % 211 == 7; }
bool deleted(int row) { return row % 53 == 3; }

// The set and a geodatabase holding it in place; the geodatabase's path.
// Its records of no bytes, where asked for, fail to read through SQL: a
// query of every row then stops its one pass there and reads its ids first.
std::string geodatabase_over_a_set(const QTemporaryDir& folder, bool empty_records)
{
  shape_test::Set set;
  set.shape_type = 5;
  set.extent[0] = set.extent[1] = 0;
  set.extent[2] = 450;
  set.extent[3] = 11;
  set.fields = {{"NAME", 'C', 12, 0}, {"KIND", 'N', 5, 0}};
  for (int row = 0; row < row_count; ++row) {
    if (null_shape(row)) {
      set.shapes.push_back(shape_test::null_shape());
    } else if (empty_records && empty_record(row)) {
      set.shapes.emplace_back();
    } else {
      // A zigzag ring along a strip of its own.
      std::vector<double> xy;
      const double x = 0.1 * row;
      for (int i = 0; i < 799; ++i) {
        xy.push_back(x + 0.0001 * i);
        xy.push_back(i % 2 == 0 ? 1 : 1 + 0.01 * (i % 7));
      }
      xy.push_back(x);
      xy.push_back(1);
      set.shapes.push_back(shape_test::multipath(5, xy));
    }
    set.rows.push_back({"r" + std::to_string(row), std::to_string(row % 5)});
  }
  const std::string base = QDir(folder.path()).filePath(QStringLiteral("strips")).toStdString();
  shape_test::write_set(base, set);
  // The deletion mark is the first byte of a row's record.
  const std::size_t header = 32 + 32 * set.fields.size() + 1;
  const std::size_t record = 1 + 12 + 5;
  for (int row = 0; row < row_count; ++row)
    if (deleted(row))
      shape_test::patch(base + ".dbf", header + record * static_cast<std::size_t>(row), {'*'});
  const std::string file = QDir(folder.path()).filePath(QStringLiteral("strips.geodatabase")).toStdString();
  std::shared_ptr<Wexo_ostrel::Geodatabase::Database> database = Wexo_ostrel::Geodatabase::create_database(file);
  Wexo_ostrel::Data_sources::add_shapefile(database, base + ".shp");
  return file;
}

// A row without shape reads as an empty geometry, whose kind the walk and
// the single read may tell apart.
bool same_geometry(const Geometry& a, const Geometry& b) { return (a.isEmpty() && b.isEmpty()) || a == b; }

struct Walked {
  qint64 id;
  QVariantMap attributes;
  Geometry geometry;
};

// The features of a query, on the table's thread or (far) off it, where
// every row's ids are told first.
std::vector<Walked> walked(GeodatabaseFeatureTable& table, const Query& query, bool far)
{
  std::vector<Walked> features;
  QSignalSpy complete(&table, &FeatureTable::queryFeaturesComplete);
  if (far) {
    table.queryFeatures(query);
    while (complete.count() < 1 && complete.wait(10000)) {
    }
  } else {
    table.queryFeaturesAndWait(query);
  }
  if (complete.count() != 1)
    return features;
  std::unique_ptr<FeatureResult> result(complete.at(0).at(0).value<FeatureResult*>());
  if (!result)
    return features;
  auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
  while (iterator->hasNext()) {
    std::unique_ptr<Feature> feature(iterator->next());
    if (!feature)
      features.push_back({-1, QVariantMap(), Geometry()});
    else
      features.push_back({feature->uniqueId(), feature->attributes(), feature->geometry()});
  }
  return features;
}

// Every row of the set once, rising, in four queries, each as its row
// read alone gives it.
void every_row_comes_once(bool empty_records)
{
  const auto is_empty = [empty_records](int row) { return empty_records && empty_record(row); };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string file = geodatabase_over_a_set(folder, empty_records);
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(QStringLiteral("strips"));
  ASSERT_NE(table, nullptr);
  // The module hands its records out in FID order, which is its row id's.
  auto* impl = static_cast<Geodatabase_feature_table_impl*>(Feature_table_access::impl(*table));
  EXPECT_TRUE(impl->rows_come_in_id_order());

  struct Case {
    const char* name;
    const char* where;
    // From this FID on.
    int from;
    bool far;
  };
  const Case cases[] = {
      {"every row", "1 = 1", 0, false},
      {"every row, off the table's thread", "1 = 1", 0, true},
      {"from a FID on", "FID >= 1234", 1234, false},
      {"past a FID", "FID > 3999", 4000, false},
  };
  std::vector<Walked> every;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Query query;
    query.setWhere(c.where);
    query.setOutFields({"*"});
    const std::vector<Walked> features = walked(*table, query, c.far);
    ASSERT_EQ(features.size(), static_cast<std::size_t>(row_count - c.from));
    // A row that makes no feature (a record of no bytes) makes none alone
    // either; it still takes its place.
    for (std::size_t i = 0; i < features.size(); ++i)
      if (features[i].id != -1 || !is_empty(c.from + static_cast<int>(i))) {
        ASSERT_EQ(features[i].id, c.from + static_cast<qint64>(i)) << "at " << i;
      }
    if (every.empty()) {
      every = features;
      // Each feature as its row read alone gives it.
      for (qint64 id = 0; id < row_count; ++id) {
        const Walked& feature = every[static_cast<std::size_t>(id)];
        std::unique_ptr<Feature> alone(table->feature(id));
        ASSERT_EQ(alone == nullptr, feature.id == -1) << "FID " << id;
        if (!alone)
          continue;
        ASSERT_EQ(feature.attributes, alone->attributes()) << "FID " << feature.id;
        ASSERT_TRUE(same_geometry(feature.geometry, alone->geometry())) << "FID " << feature.id;
        const auto row = static_cast<int>(feature.id);
        ASSERT_EQ(feature.attributes.value("NAME").toString(), QString("r%1").arg(row)) << "FID " << feature.id;
        ASSERT_EQ(feature.geometry.isEmpty(), null_shape(row) || is_empty(row)) << "FID " << feature.id;
      }
      continue;
    }
    for (std::size_t i = 0; i < features.size(); ++i) {
      const Walked& expected = every[static_cast<std::size_t>(c.from) + i];
      ASSERT_EQ(features[i].id, expected.id) << "at " << i;
      ASSERT_EQ(features[i].attributes, expected.attributes) << "at " << i;
      ASSERT_TRUE(same_geometry(features[i].geometry, expected.geometry)) << "at " << i;
    }
  }
}

TEST(Shape_file_table, every_row_comes_once_in_fid_order_as_each_feature_reads_alone)
{
  // Without records of no bytes the one pass and the ids past it run to
  // the set's end; with them each query falls back on its ids first.
  for (const bool empty_records : {false, true}) {
    SCOPED_TRACE(empty_records ? "with records of no bytes" : "without records of no bytes");
    every_row_comes_once(empty_records);
  }
}

// The ids of a query of every row past the rows it keeps are the FIDs from
// there to the set's last: the module is asked for its last FID, and the
// rows past the kept ones are read by block from a FID on, never stepped
// past a FID (as a count of them would be) before they are read.
TEST(Shape_file_table, the_ids_past_the_kept_rows_are_told_without_stepping_the_rows)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string file = geodatabase_over_a_set(folder, false);
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(QStringLiteral("strips"));
  ASSERT_NE(table, nullptr);
  std::vector<std::string> plans;
  Wexo_ostrel::Data_sources::Shape_file::set_filter_observer(
      [&plans](int index, const char* codes) { plans.push_back(std::to_string(index) + ":" + (codes ? codes : "")); });
  Query query;
  query.setWhere(QStringLiteral("1 = 1"));
  query.setOutFields({"*"});
  const std::vector<Walked> features = walked(*table, query, false);
  Wexo_ostrel::Data_sources::Shape_file::set_filter_observer(nullptr);
  ASSERT_EQ(features.size(), static_cast<std::size_t>(row_count));
  for (std::size_t i = 0; i < features.size(); ++i)
    ASSERT_EQ(features[i].id, static_cast<qint64>(i)) << "at " << i;
  // The rows past the kept ones were read by block, from a FID on.
  EXPECT_NE(std::find(plans.begin(), plans.end(), "0:ge,"), plans.end());
  EXPECT_EQ(std::find(plans.begin(), plans.end(), "0:gt,"), plans.end());
}

} // namespace
