// Public queries as local query filters: the texts they make, and the rows
// they select from a real geodatabase compared with the same SQL run by
// sqlite3 (tests/data/wells_queries.sql, wells_statistics.sql).
#include "geodatabase_helpers.h"

#include "gdb_test_fixture.h"

#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/feature_set.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/json_conversion.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <functional>

using namespace Gavlin;

namespace {

// Turns public Query objects into clause texts and flags, then runs such queries on the wells
// table and checks the rows that come back. The text tests call describe_local_query and need no
// geodatabase; the row tests take wells_ from their fixture and go through query_local_ids,
// query_local_cursor or query_local_feature_result. Expected ids and statistics come from CSV
// files, with ids looked up by case name, so a case's name must match its line in the file. Table
// cases carry a setter that fills a fresh Query, which keeps settings from leaking between cases.
// Cursors are stepped while the table's connection lock is held.
struct Parts_case {
  const char* name;
  std::function<void(Query&)> set;
  std::string where;
  // Empty both when no out fields were set and when they were a star.
  std::string subfields;
  bool return_geometry;
  bool distinct;
  std::string group_by;
  std::string order_by;
};

TEST(Local_query_parts, texts_of_a_table_of_queries)
{
  // The returned lambda holds its own copy of the list, because the argument is gone by the time a
  // case runs its setter.
  auto fields = [](QStringList list) { return [list](Query& q) { q.setOutFields(list); }; };
  const Parts_case cases[] = {
      {"where and ids",
       [](Query& q) {
         q.setWhere("A = 1");
         q.setObjectIds({3, 4});
       },
       "(A = 1) AND OBJECTID IN(3,4)", "", true, false, "", ""},
      {"an OR stays inside the id list",
       [](Query& q) {
         // AND binds tighter than OR, so without the parentheses this would read A = 1 OR (B = 2
         // AND OBJECTID IN(3)) and let in rows outside the id list.
         q.setWhere("A = 1 OR B = 2");
         q.setObjectIds({3});
       },
       "(A = 1 OR B = 2) AND OBJECTID IN(3)", "", true, false, "", ""},
      {"ids alone",
       [](Query& q) {
         q.setObjectIds({3, 4});
       },
       "OBJECTID IN(3,4)", "", true, false, "", ""},
      {"where alone", [](Query& q) { q.setWhere("A = 1"); }, "A = 1", "", true, false, "", ""},
      {"star forces geometry",
       [](Query& q) {
         q.setOutFields({"*"});
         // Set after the star, yet the description still expects geometry to be returned.
         q.setReturnGeometry(false);
       },
       "", "", true, false, "", ""},
      {"name with geometry", fields({"NAME"}), "", "NAME,SHAPE,OBJECTID", true, false, "", ""},
      {"name without geometry",
       [](Query& q) {
         // The object id is appended though it was not asked for; the shape column joins it only
         // when geometry is wanted, as the case before shows.
         q.setOutFields({"NAME"});
         q.setReturnGeometry(false);
       },
       "", "NAME,OBJECTID", false, false, "", ""},
      {"a longer name holding the id name",
       [](Query& q) {
         // Fields must be compared as whole names: a plain text search would find OBJECTID inside
         // OBJECTID_X and leave the id out.
         q.setOutFields({"OBJECTID_X"});
         q.setReturnGeometry(false);
       },
       "", "OBJECTID_X,OBJECTID", false, false, "", ""},
      {"the id field in another case",
       [](Query& q) {
         // Matching ignores letter case, so neither column is added a second time, and the
         // caller's spelling is kept.
         q.setOutFields({"objectid", "shape"});
       },
       "", "objectid,shape", true, false, "", ""},
      {"distinct adds no id",
       [](Query& q) {
         q.setOutFields({"NAME"});
         q.setReturnGeometry(false);
         // An added object id would make every row differ from the others, and distinct would then
         // drop nothing.
         q.setReturnDistinctValues(true);
       },
       "", "NAME", false, true, "", ""},
      {"ids only",
       [](Query& q) {
         q.setOutFields({"NAME"});
         // Overrides the out fields and turns geometry off: NAME is gone and only the id column
         // remains.
         q.setReturnIdsOnly(true);
       },
       "", "OBJECTID", false, false, "", ""},
      {"statistics",
       [](Query& q) {
         // The group field comes first in the select list, followed by the statistic with its
         // output name, here sum(POP) TOTAL.
         q.setGroupByFieldsForStatistics({"STATE"});
         q.setOutStatistics({OutStatistics(StatisticsType::Sum, "POP", "TOTAL")});
       },
       "", "STATE,sum(POP) TOTAL", true, false, "STATE", ""},
      {"statistics without group",
       [](Query& q) {
         q.setOutStatistics(
             {OutStatistics(StatisticsType::Count, "OBJECTID", "N"), OutStatistics(StatisticsType::Max, "POP", "TOP")});
       },
       "", "count(OBJECTID) N,max(POP) TOP", true, false, "", ""},
      {"order",
       [](Query& q) {
         // The entry without a field name is skipped, so the text has no stray comma or lone desc.
         q.setOrderByFields(
             {{"a", OrderByFields::Ascending}, {"", OrderByFields::Descending}, {"b", OrderByFields::Descending}});
       },
       "", "", true, false, "", "a asc,b desc"},
  };
  for (const Parts_case& c : cases) {
    SCOPED_TRACE(c.name);
    Query query;
    c.set(query);
    const Local_query_parts parts = describe_local_query(query, "OBJECTID", "SHAPE");
    EXPECT_EQ(parts.where_clause, c.where);
    EXPECT_EQ(parts.subfields, c.subfields);
    EXPECT_EQ(parts.return_geometry, c.return_geometry);
    EXPECT_EQ(parts.distinct, c.distinct);
    EXPECT_EQ(parts.group_by, c.group_by);
    EXPECT_EQ(parts.order_by, c.order_by);
  }
}

TEST(Local_query_parts, flags_and_limit)
{
  Query query;
  // With no maximum set the limit is -1, not 0.
  EXPECT_EQ(describe_local_query(query, "OBJECTID", "SHAPE").limit, -1);
  query.setMaxFeatures(5);
  query.setReturnCountOnly(true);
  query.setReturnIdsOnly(true);
  const Local_query_parts parts = describe_local_query(query, "OBJECTID", "SHAPE");
  EXPECT_EQ(parts.limit, 5);
  EXPECT_TRUE(parts.count_only);
  EXPECT_TRUE(parts.ids_only);
  EXPECT_FALSE(parts.return_geometry);
  // A table without geometry gets no empty column name.
  Query plain;
  // Geometry is still wanted by default here, so the empty shape name must be dropped or the list
  // would read NAME,,OBJECTID.
  plain.setOutFields({"NAME"});
  EXPECT_EQ(describe_local_query(plain, "OBJECTID", "").subfields, "NAME,OBJECTID");
}

TEST(Local_query_codes, spatial_relations_and_field_type_names)
{
  // Public relation on the left, core relation on the right. The mapping cannot be inverted: 4, 9
  // and -1 all give 4.
  const std::pair<int, int> relations[] = {{0, 8}, {1, 6}, {2, 10}, {3, 11}, {4, 4},
                                           {5, 9}, {6, 5}, {7, 7},  {9, 4},  {-1, 4}};
  for (const auto& r : relations)
    EXPECT_EQ(to_core_spatial_relation(static_cast<SpatialRelationship>(r.first)), r.second) << r.first;
  // Some types share a name: 0 and 6 are both doubles, 1 and 3 both integers. Type 15 gives an
  // empty text.
  const std::pair<int, const char*> types[] = {{0, "wexoFieldTypeDouble"},    {1, "wexoFieldTypeInteger"},
                                               {3, "wexoFieldTypeInteger"},   {4, "wexoFieldTypeGUID"},
                                               {6, "wexoFieldTypeDouble"},    {7, "wexoFieldTypeDate"},
                                               {8, "wexoFieldTypeString"},    {9, "wexoFieldTypeOID"},
                                               {10, "wexoFieldTypeGlobalID"}, {11, "wexoFieldTypeBlob"},
                                               {12, "wexoFieldTypeGeometry"}, {13, "wexoFieldTypeRaster"},
                                               {14, "wexoFieldTypeXML"},      {15, ""}};
  for (const auto& t : types)
    EXPECT_EQ(to_rest_field_type(t.first), QString(t.second)) << t.first;
}

// The committed CSV of the hand-written SQL: case name to sorted ids.
QMap<QString, QList<qint64>> expected_ids()
{
  QMap<QString, QList<qint64>> expected;
  QFile file(QString::fromStdString(gdb_test::data_path("wells_query_ids.csv")));
  // A file that cannot be opened gives an empty map, which the caller's size check turns into a
  // failure.
  if (!file.open(QIODevice::ReadOnly))
    return expected;
  for (QByteArray line : file.readAll().split('\n')) {
    // Takes off the carriage return of a CRLF line and leaves the piece after a final line break
    // empty, to be skipped.
    line = line.trimmed();
    if (line.isEmpty())
      continue;
    const int comma = line.indexOf(',');
    QList<qint64> ids;
    // A line such as name,"3 4" gives the ids 3 and 4; with nothing between the quotes the list
    // stays empty.
    for (const QByteArray& id : line.mid(comma + 1).replace('"', "").split(' '))
      if (!id.isEmpty())
        ids.append(id.toLongLong());
    expected.insert(QString::fromUtf8(line.left(comma)), ids);
  }
  return expected;
}

class Local_query : public gdb_test::Wells_geodatabase {};

TEST_F(Local_query, id_sets_equal_the_same_sql_run_by_sqlite)
{
  const QMap<QString, QList<qint64>> expected = expected_ids();
  // One entry for each case below. Looking up a missing name gives an empty list, which would
  // otherwise pass for a case that expects no rows.
  ASSERT_EQ(expected.size(), 7);
  const Envelope area(0, 0, 52, 62, SpatialReference(4326));
  const std::pair<const char*, std::function<void(Query&)>> cases[] = {
      {"where_only", [](Query& q) { q.setWhere("Kind = 1"); }},
      {"or_where_with_ids",
       [](Query& q) {
         q.setWhere("Kind = 1 OR Status = 2");
         q.setObjectIds({3, 4});
       }},
      {"ids_only",
       [](Query& q) {
         q.setObjectIds({5, 3, 99});
       }},
      {"where_on_nulls", [](Query& q) { q.setWhere("Depth > 60 OR Name IS NULL"); }},
      {"envelope_intersects", [&](Query& q) { q.setGeometry(area); }},
      {"where_and_geometry",
       [&](Query& q) {
         q.setWhere("Kind = 2");
         q.setGeometry(area);
         q.setSpatialRelationship(SpatialRelationship::EnvelopeIntersects);
       }},
      {"no_match", [](Query& q) { q.setWhere("Kind = 42"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Query query;
    c.second(query);
    QList<qint64> ids = query_local_ids(query, *wells_);
    // These queries set no order, while the lists in the file are sorted.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, expected.value(c.first));
  }
}

TEST_F(Local_query, limit_and_order_reach_the_core)
{
  Query query;
  query.setMaxFeatures(3);
  query.setOrderByFields({{"Depth", OrderByFields::Descending}, {"OBJECTID", OrderByFields::Ascending}});
  // Not sorted before comparing: the order itself is tested, and the limit must take its three
  // rows after the ordering, deepest first.
  EXPECT_EQ(query_local_ids(query, *wells_), (QList<qint64>{5, 1, 7}));
}

TEST_F(Local_query, statistics_and_distinct_values_equal_sqlite)
{
  Query statistics;
  statistics.setGroupByFieldsForStatistics({"Kind"});
  statistics.setOutStatistics({OutStatistics(StatisticsType::Sum, "Depth", "TOTAL")});
  statistics.setOrderByFields({{"Kind", OrderByFields::Ascending}});
  QStringList rows;
  {
    // Declared before the cursor, so at the end of the block the cursor is destroyed first and the
    // lock released after it.
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = query_local_cursor(statistics, *wells_);
    while (cursor.next())
      rows.append(QString::number(static_cast<int>(cursor["Kind"])) + QLatin1Char(',') +
                  QString::number(static_cast<double>(cursor["TOTAL"]), 'f', 1));
  }
  QFile file(QString::fromStdString(gdb_test::data_path("wells_statistics.csv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')).split('\n', Qt::SkipEmptyParts);
  // Three lines of Kind,TOTAL with one decimal, then one line with the number of distinct names.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(rows, lines.mid(0, 3));

  Query distinct;
  distinct.setOutFields({"Name"});
  distinct.setReturnGeometry(false);
  distinct.setReturnDistinctValues(true);
  // Rows are counted by stepping, so a null name would count as one value, which SQL's
  // count(distinct Name) would leave out.
  int count = 0;
  {
    const auto connection = wells_->lock_connection();
    gdb::Cursor cursor = query_local_cursor(distinct, *wells_);
    while (cursor.next())
      ++count;
  }
  EXPECT_EQ(QStringLiteral("distinct_names,") + QString::number(count), lines.at(3));
}

TEST_F(Local_query, failures_give_empty_answers)
{
  Query broken;
  broken.setWhere("no_such_column = 1");
  EXPECT_TRUE(query_local_ids(broken, *wells_).isEmpty());
  // A null result tells a failed query apart from one that ran and found nothing.
  EXPECT_EQ(query_local_feature_result(broken, *wells_, nullptr), nullptr);
  // Not every row: the caller asked for a filter that could not run.
  const auto connection = wells_->lock_connection();
  gdb::Cursor cursor = query_local_cursor(broken, *wells_);
  EXPECT_FALSE(cursor.next());
}

TEST_F(Local_query, attribute_result_holds_the_selected_rows_without_geometry)
{
  Query query;
  query.setWhere("Kind = 2");
  query.setOutFields({"Name", "Kind"});
  std::unique_ptr<FeatureResult> result(query_local_feature_result(query, *wells_, nullptr));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->featureCount(), 3);
}

} // namespace
