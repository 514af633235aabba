// A shape file set read in place as a table of a local geodatabase: a query
// of every row walks the set's records once each, in FID order, over more
// rows than a query keeps, with null and empty shapes and rows the
// attribute file marks deleted, each feature as it reads alone and as the
// long way (its ids first) gives it.

#include "geodatabase_feature_table_impl.h"

#include "qt_api/feature.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/feature_table_iterator.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/internal/feature_table_impl.h"
#include "qt_api/query.h"

#include "data_sources/shape_file_module.h"
#include "geodatabase/catalog_database.h"
#include "geodatabase/database.h"
#include "shape_set_writer.h"
#include "test_data_dir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// A geodatabase named name.geodatabase in folder that holds the set at
// base in place; its file's path.
std::string geodatabase_holding(const QString& folder, const QString& name, const std::string& base)
{
  const std::string file = QDir(folder).filePath(name + QStringLiteral(".geodatabase")).toStdString();
  std::shared_ptr<Wexo_ostrel::Geodatabase::Database> database = Wexo_ostrel::Geodatabase::create_database(file);
  Wexo_ostrel::Data_sources::add_shapefile(database, base + ".shp");
  return file;
}

// The set and a geodatabase holding it in place; the geodatabase's path.
// Its records of no bytes, where asked for, fail to read through SQL: a
// query from a FID on, which reads its rows in one pass over its
// statement, then stops there and reads its ids first. A query of every
// row reads its rows from the set's files on the table's thread (each such
// record by block), and its ids first off it.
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
  return geodatabase_holding(folder.path(), QStringLiteral("strips"), base);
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
// there to the set's last: the record count the set's virtual table opened
// it with tells them, and the rows past the kept ones are read by block
// from a FID on, never stepped past a FID (as a count of them would be)
// before they are read.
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

namespace {

// A set with a field of every kind the attribute file maps, the values a
// writer leaves in them (NULLs as '*' and blanks, signs, a NaN, texts with
// blanks, a zero byte, UTF-8 and bytes that are no UTF-8), polygons with
// holes and of two parts, null shapes and rows marked deleted; with dates
// (blank, valid and not) where asked for. The geodatabase holding it; its path.
constexpr int kinds_row_count = 60;

std::string geodatabase_over_every_kind(const QTemporaryDir& folder, bool dates)
{
  shape_test::Set set;
  set.shape_type = 5;
  set.extent[0] = set.extent[1] = 0;
  set.extent[2] = 700;
  set.extent[3] = 20;
  set.fields = {{"NAME", 'C', 12, 0}, {"KIND", 'N', 5, 0}, {"BIG", 'N', 18, 0},
                {"RATE", 'N', 10, 3}, {"FL", 'F', 8, 2},   {"OK", 'L', 1, 0}};
  if (dates)
    set.fields.push_back({"SEEN", 'D', 8, 0});
  const std::string names[] = {"plain", "  lead", "", std::string("ab\0cd", 5), "\xc3\xa9t\xc3\xa9", "\xe9t\xe9"};
  const std::string kinds[] = {"3", "*****", "  -12", "+7", "", "0"};
  const std::string bigs[] = {"123456789012345", "-9", "******************", "  42"};
  const std::string rates[] = {"1.250", "nan", "-0.5", "**********", "1e3", "  7"};
  const std::string fls[] = {"1.5", "********", "-2.25", "3e1"};
  const std::string oks[] = {"T", "F", "?", "y", " "};
  const std::string seens[] = {"        ", "20200229", "        ", "19991231", "2024013x"};
  for (int row = 0; row < kinds_row_count; ++row) {
    const double x = 10.0 * row;
    if (row % 11 == 4) {
      set.shapes.push_back(shape_test::null_shape());
    } else if (row % 2 == 0) {
      // An outer ring and a hole.
      set.shapes.push_back(shape_test::multipath(
          5, {x, 0, x, 10, x + 8, 10, x + 8, 0, x, 0, x + 2, 2, x + 6, 2, x + 6, 8, x + 2, 8, x + 2, 2}, {0, 5}));
    } else {
      // Two parts.
      set.shapes.push_back(
          shape_test::multipath(5, {x, 0, x, 3, x + 3, 3, x, 0, x + 5, 5, x + 5, 9, x + 9, 9, x + 5, 5}, {0, 4}));
    }
    std::vector<std::string> values = {names[row % 6], kinds[row % 6], bigs[row % 4],
                                       rates[row % 6], fls[row % 4],   oks[row % 5]};
    if (dates)
      values.push_back(seens[row % 5]);
    set.rows.push_back(values);
  }
  const std::string base = QDir(folder.path()).filePath(QStringLiteral("kinds")).toStdString();
  shape_test::write_set(base, set);
  std::size_t record = 1;
  for (const shape_test::Field& field : set.fields)
    record += static_cast<std::size_t>(field.length);
  const std::size_t header = 32 + 32 * set.fields.size() + 1;
  for (int row = 0; row < kinds_row_count; row += 7)
    shape_test::patch(base + ".dbf", header + record * static_cast<std::size_t>(row), {'*'});
  return geodatabase_holding(folder.path(), QStringLiteral("kinds"), base);
}

} // namespace

// A query of every row of a set reads its rows from the set's files, with
// no statement stepping them; each feature is
// the one a query the statement answers gives, and the one read alone:
// the same ids, attributes of the same kinds and values, the same shapes.
TEST(Shape_file_table, every_row_read_from_the_files_is_each_row_as_the_statement_gives_it)
{
  for (const bool dates : {false, true}) {
    SCOPED_TRACE(dates ? "with dates" : "without dates");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = geodatabase_over_every_kind(folder, dates);
    Geodatabase geodatabase(QString::fromStdString(file));
    GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(QStringLiteral("kinds"));
    ASSERT_NE(table, nullptr);
    std::vector<std::string> plans;
    Wexo_ostrel::Data_sources::Shape_file::set_filter_observer([&plans](int index, const char* codes) {
      plans.push_back(std::to_string(index) + ":" + (codes ? codes : ""));
    });
    Query every;
    every.setWhere(QStringLiteral("1 = 1"));
    every.setOutFields({"*"});
    const std::vector<Walked> read = walked(*table, every, false);
    const std::vector<std::string> read_plans = plans;
    Wexo_ostrel::Data_sources::Shape_file::set_filter_observer(nullptr);
    EXPECT_TRUE(read_plans.empty()) << read_plans.front();
    Query stepped;
    stepped.setWhere(QStringLiteral("FID >= 0"));
    stepped.setOutFields({"*"});
    const std::vector<Walked> expected = walked(*table, stepped, false);
    ASSERT_EQ(read.size(), static_cast<std::size_t>(kinds_row_count));
    ASSERT_EQ(expected.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      const Walked& feature = read[i];
      ASSERT_EQ(feature.id, static_cast<qint64>(i));
      EXPECT_EQ(feature.id, expected[i].id);
      EXPECT_EQ(feature.attributes, expected[i].attributes) << "FID " << i;
      EXPECT_TRUE(same_geometry(feature.geometry, expected[i].geometry)) << "FID " << i;
      std::unique_ptr<Feature> alone(table->feature(feature.id));
      ASSERT_NE(alone, nullptr);
      EXPECT_EQ(feature.attributes, alone->attributes()) << "FID " << i;
      EXPECT_TRUE(same_geometry(feature.geometry, alone->geometry())) << "FID " << i;
      // Each attribute's kind, not only its value.
      for (auto value = feature.attributes.cbegin(); value != feature.attributes.cend(); ++value)
        EXPECT_EQ(value.value().userType(), expected[i].attributes.value(value.key()).userType())
            << "FID " << i << " " << value.key().toStdString();
    }
    // What SQLite keeps of what the module hands it, which the features
    // keep: a NaN is NULL, a text ends at its zero byte, bytes that are no
    // UTF-8 are replaced.
    EXPECT_FALSE(read[1].attributes.value("RATE").isValid());
    EXPECT_EQ(read[3].attributes.value("NAME").toString(), QStringLiteral("ab"));
    EXPECT_EQ(read[4].attributes.value("NAME").toString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(read[5].attributes.value("NAME").toString(), QString::fromUtf8("\xe9t\xe9"));
    EXPECT_EQ(read[0].attributes.value("BIG").toLongLong(), 123456789012345LL);
    EXPECT_DOUBLE_EQ(read[0].attributes.value("RATE").toDouble(), 1.25);
    EXPECT_TRUE(read[4].geometry.isEmpty());
    EXPECT_FALSE(read[6].geometry.isEmpty());
  }
}

namespace {

// Points named prefix0, prefix1, ... at base (.shp, .shx, .dbf).
void write_named_points(const std::string& base, const std::string& prefix, int rows)
{
  shape_test::Set set;
  set.shape_type = 1;
  set.extent[0] = set.extent[1] = 0;
  set.extent[2] = set.extent[3] = 100;
  set.fields = {{"NAME", 'C', 12, 0}, {"KIND", 'N', 5, 0}};
  for (int row = 0; row < rows; ++row) {
    set.shapes.push_back(shape_test::point(row, row));
    set.rows.push_back({prefix + std::to_string(row), std::to_string(row % 5)});
  }
  shape_test::write_set(base, set);
}

std::unique_ptr<FeatureResult> queried(GeodatabaseFeatureTable& table, const char* where)
{
  Query query;
  query.setWhere(QString::fromUtf8(where));
  query.setOutFields({"*"});
  QSignalSpy complete(&table, &FeatureTable::queryFeaturesComplete);
  table.queryFeaturesAndWait(query);
  if (complete.count() != 1)
    return nullptr;
  return std::unique_ptr<FeatureResult>(complete.at(0).at(0).value<FeatureResult*>());
}

// A result's features as "FID=NAME;" each.
std::string names_of(FeatureResult& result)
{
  std::string names;
  auto* iterator = static_cast<FeatureQueryIterator*>(result.iterator());
  while (iterator->hasNext()) {
    std::unique_ptr<Feature> feature(iterator->next());
    names += feature ? std::to_string(feature->uniqueId()) + "=" +
                           feature->attributes().value("NAME").toString().toStdString() + ";"
                     : std::string("none;");
  }
  return names;
}

int open_descriptors()
{
  return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

// Puts the working directory back however the test ends.
struct Working_directory {
  QString kept = QDir::currentPath();
  ~Working_directory() { QDir::setCurrent(kept); }
};

} // namespace

// The rows of every row read from the set's files are the rows the table's
// statement reads, whose virtual table holds its files open from when it
// opened them: another set saved over the path by rename (before the query
// or between the query and the walk), or the set's relative path resolved
// in another working directory, is not read in their place.
TEST(Shape_file_table, every_row_is_read_from_the_files_the_table_holds_open)
{
  enum class Move { renamed_before_query, renamed_before_walk, directory_changed };
  struct Case {
    const char* name;
    Move move;
  };
  const Case cases[] = {
      {"another set renamed over it before the query", Move::renamed_before_query},
      {"another set renamed over it between the query and the walk", Move::renamed_before_walk},
      {"its relative path in another working directory", Move::directory_changed},
  };
  const std::string held = "0=a0;1=a1;2=a2;3=a3;4=a4;";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Working_directory directory;
    QTemporaryDir one;
    QTemporaryDir two;
    ASSERT_TRUE(one.isValid() && two.isValid());
    const std::string base = QDir(one.path()).filePath(QStringLiteral("pts")).toStdString();
    const std::string other = QDir(two.path()).filePath(QStringLiteral("pts")).toStdString();
    write_named_points(base, "a", 5);
    write_named_points(other, "b", 3);
    const std::string file = QDir(one.path()).filePath(QStringLiteral("pts.geodatabase")).toStdString();
    {
      std::shared_ptr<Wexo_ostrel::Geodatabase::Database> database = Wexo_ostrel::Geodatabase::create_database(file);
      if (c.move == Move::directory_changed) {
        ASSERT_TRUE(QDir::setCurrent(one.path()));
        Wexo_ostrel::Data_sources::add_shapefile(database, "pts.shp");
      } else {
        Wexo_ostrel::Data_sources::add_shapefile(database, base + ".shp");
      }
    }
    const auto move = [&] {
      if (c.move == Move::directory_changed) {
        ASSERT_TRUE(QDir::setCurrent(two.path()));
        return;
      }
      for (const char* extension : {".shp", ".shx", ".dbf"})
        ASSERT_EQ(std::rename((other + extension).c_str(), (base + extension).c_str()), 0) << extension;
    };
    Geodatabase geodatabase(QString::fromStdString(file));
    GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(QStringLiteral("pts"));
    ASSERT_NE(table, nullptr);
    // The statement opens the set's files with the first query.
    std::unique_ptr<FeatureResult> first = queried(*table, "FID >= 0");
    ASSERT_TRUE(first);
    ASSERT_EQ(names_of(*first), held);
    if (c.move != Move::renamed_before_walk)
      move();
    std::unique_ptr<FeatureResult> every = queried(*table, "1 = 1");
    ASSERT_TRUE(every);
    if (c.move == Move::renamed_before_walk)
      move();
    EXPECT_EQ(names_of(*every), held);
    std::unique_ptr<FeatureResult> stepped = queried(*table, "FID >= 0");
    ASSERT_TRUE(stepped);
    EXPECT_EQ(names_of(*stepped), held);
  }
}

// A result of every row read from the set's files holds none of them open
// while it is kept unwalked, nor once it was walked to its end.
TEST(Shape_file_table, kept_results_of_every_row_hold_no_files_open)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string base = QDir(folder.path()).filePath(QStringLiteral("pts")).toStdString();
  write_named_points(base, "a", 5);
  const std::string file = geodatabase_holding(folder.path(), QStringLiteral("pts"), base);
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(QStringLiteral("pts"));
  ASSERT_NE(table, nullptr);
  std::unique_ptr<FeatureResult> first = queried(*table, "FID >= 0");
  ASSERT_TRUE(first);
  ASSERT_EQ(names_of(*first), "0=a0;1=a1;2=a2;3=a3;4=a4;");
  const int before = open_descriptors();
  constexpr int kept_count = 20;
  std::vector<std::unique_ptr<FeatureResult>> kept;
  for (int i = 0; i < kept_count; ++i) {
    kept.push_back(queried(*table, "1 = 1"));
    ASSERT_TRUE(kept.back());
  }
  EXPECT_EQ(open_descriptors(), before) << "kept unwalked";
  std::mutex plans_mutex;
  std::vector<std::string> plans;
  Wexo_ostrel::Data_sources::Shape_file::set_filter_observer([&plans, &plans_mutex](int index, const char* codes) {
    const std::lock_guard<std::mutex> lock(plans_mutex);
    plans.push_back(std::to_string(index) + ":" + (codes ? codes : ""));
  });
  // Walked on threads of their own at once, as an application's workers
  // would.
  constexpr int threads_count = 4;
  std::vector<std::string> names(kept.size());
  std::vector<std::thread> threads;
  for (int first = 0; first < threads_count; ++first)
    threads.emplace_back([&kept, &names, first] {
      for (std::size_t at = static_cast<std::size_t>(first); at < kept.size(); at += threads_count)
        names[at] = names_of(*kept[at]);
    });
  for (std::thread& thread : threads)
    thread.join();
  Wexo_ostrel::Data_sources::Shape_file::set_filter_observer(nullptr);
  for (const std::string& walked_names : names)
    EXPECT_EQ(walked_names, "0=a0;1=a1;2=a2;3=a3;4=a4;");
  // Read from the files, not by the statement.
  EXPECT_TRUE(plans.empty()) << plans.front();
  EXPECT_EQ(open_descriptors(), before) << "walked to their ends";
  // Results walked part-way and kept hold their sets open, but no more
  // than eight sets at once: the walks past those read through the
  // statement, each row the same.
  std::vector<std::unique_ptr<FeatureResult>> started;
  for (int i = 0; i < kept_count; ++i) {
    started.push_back(queried(*table, "1 = 1"));
    ASSERT_TRUE(started.back());
    auto* iterator = static_cast<FeatureQueryIterator*>(started.back()->iterator());
    ASSERT_TRUE(iterator->hasNext());
    std::unique_ptr<Feature> feature(iterator->next());
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->attributes().value("NAME").toString(), QStringLiteral("a0")) << i;
  }
  EXPECT_LE(open_descriptors(), before + 3 * 8) << "walked part-way";
  for (const std::unique_ptr<FeatureResult>& result : started)
    EXPECT_EQ(names_of(*result), "1=a1;2=a2;3=a3;4=a4;");
  EXPECT_EQ(open_descriptors(), before) << "part-way walks ended";
}

// A set rewritten in place while its rows are walked from its files: from
// the next block on, the rest of the walk goes through the statement, by
// block from a FID on, each id still once and in order.
TEST(Shape_file_table, a_set_rewritten_during_the_walk_leaves_the_rest_to_the_statement)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string base = QDir(folder.path()).filePath(QStringLiteral("pts")).toStdString();
  constexpr int rows = 2500;
  write_named_points(base, "a", rows);
  const std::string file = geodatabase_holding(folder.path(), QStringLiteral("pts"), base);
  Geodatabase geodatabase(QString::fromStdString(file));
  GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(QStringLiteral("pts"));
  ASSERT_NE(table, nullptr);
  std::unique_ptr<FeatureResult> result = queried(*table, "1 = 1");
  ASSERT_TRUE(result);
  std::vector<std::string> plans;
  Wexo_ostrel::Data_sources::Shape_file::set_filter_observer(
      [&plans](int index, const char* codes) { plans.push_back(std::to_string(index) + ":" + (codes ? codes : "")); });
  auto* iterator = static_cast<FeatureQueryIterator*>(result->iterator());
  std::vector<qint64> ids;
  for (int i = 0; i < 10 && iterator->hasNext(); ++i) {
    std::unique_ptr<Feature> feature(iterator->next());
    ASSERT_TRUE(feature);
    ids.push_back(feature->uniqueId());
  }
  const std::vector<std::string> first_plans = plans;
  // Row 2000's name, written over in place; the modification time is set
  // apart from the old one, which a coarse clock could repeat.
  const std::size_t name_at = 32 + 32 * 2 + 1 + (1 + 12 + 5) * 2000 + 1;
  shape_test::patch(base + ".dbf", name_at, {'Z', 'Z', 'Z', 'Z', 'Z', ' '});
  const std::filesystem::path attributes(base + ".dbf");
  std::filesystem::last_write_time(attributes, std::filesystem::last_write_time(attributes) + std::chrono::seconds(2));
  QString renamed;
  while (iterator->hasNext()) {
    std::unique_ptr<Feature> feature(iterator->next());
    ASSERT_TRUE(feature);
    ids.push_back(feature->uniqueId());
    if (feature->uniqueId() == 2000)
      renamed = feature->attributes().value("NAME").toString();
  }
  Wexo_ostrel::Data_sources::Shape_file::set_filter_observer(nullptr);
  EXPECT_TRUE(first_plans.empty()) << first_plans.front();
  EXPECT_NE(std::find(plans.begin(), plans.end(), "0:ge,"), plans.end());
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(rows));
  for (std::size_t i = 0; i < ids.size(); ++i)
    ASSERT_EQ(ids[i], static_cast<qint64>(i));
  EXPECT_EQ(renamed, QStringLiteral("ZZZZZ"));
}

namespace {

// The table's log lines while a test listens.
QStringList table_log;
void record_table_log(QtMsgType, const QMessageLogContext& context, const QString& message)
{
  if (context.category && QByteArray(context.category) == "gavlin.gdb.table")
    table_log << message;
}

} // namespace

// GDAL's set of three wells (tests/data/wells_null_shape.*), the second a
// NULL shape (a record of shape type 0 alone): a row without geometry and
// no fault, on every read of the table, where a record whose bytes hold no
// shape is still told of.
TEST(Shape_file_table, a_null_shape_is_no_geometry_and_no_fault_where_bytes_holding_none_are)
{
  const struct {
    const char* name;
    // The second record's shape type, as stored.
    unsigned char type;
    bool fault;
  } cases[] = {{"as GDAL wrote it", 0, false}, {"a point of no coordinates", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString base = QDir(folder.path()).filePath(QStringLiteral("wells"));
    for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) {
      const QString to = base + extension;
      ASSERT_TRUE(QFile::copy(QStringLiteral(GDB_TEST_DATA_DIR "/wells_null_shape") + extension, to));
      QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The file header (100 bytes), the first record (8 and 20), the second
    // record's header (8): its shape type, little-endian.
    shape_test::patch(base.toStdString() + ".shp", 136, {c.type});
    const std::string file = geodatabase_holding(folder.path(), QStringLiteral("wells"), base.toStdString());
    table_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(record_table_log);
    QStringList errors;
    std::vector<QString> read;
    {
      Geodatabase geodatabase(QString::fromStdString(file));
      GeodatabaseFeatureTable* table = geodatabase.geodatabaseFeatureTableByLayerName(QStringLiteral("wells"));
      if (table) {
        // From the set's files, through the statement by ids, and alone.
        Query every;
        every.setWhere(QStringLiteral("1 = 1"));
        every.setOutFields({"*"});
        for (const Walked& feature : walked(*table, every, false))
          read.push_back(QString("%1 %2 %3")
                             .arg(feature.id)
                             .arg(feature.attributes.value("name").toString())
                             .arg(feature.geometry.isEmpty() ? "none" : "point"));
        errors << table->error().message();
        std::unique_ptr<FeatureTableIterator> rows(table->features({0, 1, 2}));
        while (rows && rows->hasNext()) {
          Feature* feature = rows->next();
          ASSERT_NE(feature, nullptr);
          EXPECT_EQ(feature->geometry().isEmpty(), feature->uniqueId() == 1) << feature->uniqueId();
        }
        errors << table->error().message();
        std::unique_ptr<Feature> alone(table->feature(1));
        ASSERT_NE(alone, nullptr);
        EXPECT_TRUE(alone->geometry().isEmpty());
        EXPECT_EQ(alone->attributeValue("name").toString(), QStringLiteral("none"));
        errors << table->error().message();
      }
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(read, (std::vector<QString>{"0 north point", "1 none none", "2 south point"}));
    if (c.fault) {
      ASSERT_EQ(table_log.size(), 1) << table_log.join('\n').toStdString();
      EXPECT_TRUE(table_log.at(0).startsWith("The geometry of feature 1 of wells cannot be read: "))
          << table_log.at(0).toStdString();
    } else {
      EXPECT_TRUE(table_log.isEmpty()) << table_log.join('\n').toStdString();
      EXPECT_EQ(errors.join(QString()), QString()) << errors.join('\n').toStdString();
    }
  }
}
