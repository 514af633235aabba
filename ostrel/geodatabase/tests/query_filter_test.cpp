// Query filters: the exact SQL each filter compiles to, and what the
// statement finds with it on the points file, compared with the rows a
// brute-force filter over the same points finds (tests/data/
// make_filter_fixture.py wrote both the file's script and the expected
// rows into filter_cases.tsv).
#include "points_fixture.h"

#include "geodatabase/binding.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"

#include "common/exception.h"

#include "geometry/envelope.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"

#include <algorithm>
#include <map>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::lines_of;
using storage_test::Points_test;
using storage_test::read_data_file;

namespace {

// The unknown type leaves it to the text which kind of geometry comes back, so one helper serves
// points and the other shapes of the case file.
std::shared_ptr<Geometry::Geometry> from_wkt(const std::string& wkt)
{
  return Geometry::Operator_import_from_WKT::local()->execute(0, Geometry::Geometry::enum_unknown,
                                                              wkt, nullptr);
}

// The empty third and fifth arguments are the global id and the extra field. An empty name adds no
// column, so a test sees only the key fields it asked for.
std::string sql_over_t(const Query_filter& filter, const std::string& oid = "",
                       const std::string& geometry = "")
{
  return filter.get_sql_("T", oid, "", geometry, "");
}

} // namespace

TEST(Query_filter, select_lists_and_clauses)
{
  struct Case {
    const char* name;
    std::function<void(Query_filter&)> fill;
    std::string oid;
    std::string expected;
  };
  // The texts are compared to the last blank: most clauses end in one, a limit does not. The
  // object id is appended only when the list lacks it and neither a star, a statistic, distinct
  // nor group by is in play. A statistic counts as such only with its parenthesis directly after
  // the name, so "count (A)" still gets the object id.
  const std::vector<Case> cases = {
      {"default", [](Query_filter&) {}, "", "select * from T "},
      {"star with key fields", [](Query_filter& f) { f.set_subfields("*"); }, "OBJECTID",
       "select * from T "},
      {"clauses",
       [](Query_filter& f) {
         f.set_subfields("A,B");
         f.set_where_clause("A > 1");
         f.set_order_by("B");
         // Only a limit above zero reaches the SQL; the cases with 0 and -3 further down compile
         // without one.
         f.set_limit(10);
       },
       "", "select A,B from T where A > 1 order by B limit 10"},
      {"three-string constructor", [](Query_filter& f) { f = Query_filter("A,B", "A > 1", "B"); },
       "", "select A,B from T where A > 1 order by B "},
      {"object id added", [](Query_filter& f) { f.set_subfields("A"); }, "OBJECTID",
       "select A,\"OBJECTID\" from T "},
      {"object id present in another case", [](Query_filter& f) { f.set_subfields("objectid"); },
       "OBJECTID", "select objectid from T "},
      {"object id present quoted", [](Query_filter& f) { f.set_subfields("A, \"ObjectID\" "); },
       "OBJECTID", "select A, \"ObjectID\"  from T "},
      {"statistics call", [](Query_filter& f) { f.set_subfields("count(A)"); }, "OBJECTID",
       "select count(A) from T "},
      {"statistics call in capitals", [](Query_filter& f) { f.set_subfields("B, MAX(A)"); },
       "OBJECTID", "select B, MAX(A) from T "},
      {"blank before the parenthesis", [](Query_filter& f) { f.set_subfields("count (A)"); },
       "OBJECTID", "select count (A),\"OBJECTID\" from T "},
      {"statistic added after a field",
       [](Query_filter& f) {
         // The statistic is appended to the fields already set. With none set, as in the next
         // case, it stands alone and no star is selected.
         f.set_subfields("TYPE");
         f.add_statistics_field(Statistic::count, "OBJECTID", "n");
       },
       "OBJECTID", "select TYPE,count(OBJECTID) as n from T "},
      {"statistic without alias",
       [](Query_filter& f) { f.add_statistics_field(Statistic::group_concat, "A", ""); }, "",
       "select group_concat(A) from T "},
      {"distinct",
       [](Query_filter& f) {
         // The object id differs from row to row, so adding it would make every row distinct and
         // undo the request.
         f.set_subfields("A");
         f.set_distinct();
       },
       "OBJECTID", "select distinct A from T "},
      {"group by and having",
       [](Query_filter& f) {
         // A having clause depends on the group by: the case after this one sets having alone and
         // it is dropped.
         f.set_subfields("A");
         f.set_group_by("A");
         f.set_having("count(*) > 1");
       },
       "OBJECTID", "select A from T group by A having count(*) > 1 "},
      {"having without group by", [](Query_filter& f) { f.set_having("count(*) > 1"); }, "",
       "select * from T "},
      {"limit 0", [](Query_filter& f) { f.set_limit(0); }, "", "select * from T "},
      {"negative limit", [](Query_filter& f) { f.set_limit(-3); }, "", "select * from T "},
      // The comma inside the quotes is part of the name "A,OBJECTID".
      {"quoted name with a comma", [](Query_filter& f) { f.set_subfields("\"A,OBJECTID\""); },
       "OBJECTID", "select \"A,OBJECTID\",\"OBJECTID\" from T "},
      {"forced order", [](Query_filter& f) { f.force_order_by_(); }, "OBJECTID",
       "select * from T order by rowid "},
      {"forced order loses to a given one",
       [](Query_filter& f) {
         // The given order wins although the forced one was asked for first.
         f.force_order_by_();
         f.set_order_by("A desc");
       },
       "OBJECTID", "select * from T order by A desc "},
  };
  for (const Case& c : cases) {
    Query_filter filter;
    c.fill(filter);
    EXPECT_EQ(c.expected, sql_over_t(filter, c.oid)) << c.name;
  }
}

TEST(Query_filter, key_fields_in_their_order_and_the_geometry_only_when_a_row_test_reads_it)
{
  Query_filter filter;
  filter.set_subfields("A");
  // A geometry column is named but no spatial filter is set, so SHAPE is left out. After
  // set_intersects it appears between the global id and the extra field, its fixed place.
  EXPECT_EQ("select A,\"OID\",\"GID\",\"EXTRA\" from T ",
            filter.get_sql_("T", "OID", "GID", "SHAPE", "EXTRA"));
  filter.set_intersects(from_wkt("POINT (1 2)"));
  EXPECT_EQ("select A,\"OID\",\"GID\",\"SHAPE\",\"EXTRA\" from T ",
            filter.get_sql_("T", "OID", "GID", "SHAPE", "EXTRA"));

  // With an index, an envelope search (or the index alone) reads no
  // geometry; without one the row test does.
  for (const Spatial_operator op :
       {Spatial_operator::envelope_intersects, Spatial_operator::index_intersects}) {
    // The same filter is compiled twice, before and after it learns the index name. This shows
    // that the SQL is built anew from the current settings on each call.
    Query_filter envelope;
    envelope.set_subfields("A");
    envelope.set_search_geometry(op, from_wkt("POINT (1 2)"));
    EXPECT_EQ("select A,\"SHAPE\" from T ", sql_over_t(envelope, "", "SHAPE"));
    // The name arrives quoted here and bare in other tests; both come out quoted exactly once.
    envelope.set_spindex_name_("\"rtree_T_SHAPE\"");
    EXPECT_EQ("select A from T where rowid in (select _rowid_ from \"rtree_T_SHAPE\" where maxx "
              ">= :xmin and minx <= :xmax and maxy >= :ymin and miny <= :ymax)",
              sql_over_t(envelope, "", "SHAPE"));
  }

  // Disjoint cannot use the index: no condition, and the geometry is read.
  Query_filter disjoint;
  // The rows wanted lie away from the search geometry, while the index finds those whose boxes
  // meet it. Using it would drop the very rows that match, so the index name is ignored.
  disjoint.set_subfields("A");
  disjoint.set_search_geometry(Spatial_operator::disjoint, from_wkt("POINT (1 2)"));
  disjoint.set_spindex_name_("rtree_T_SHAPE");
  EXPECT_EQ("select A,\"SHAPE\" from T ", sql_over_t(disjoint, "", "SHAPE"));
}

TEST(Query_filter, spatial_conditions)
{
  Query_filter filter;
  // The caller's clause gets parentheses once a spatial condition joins it. Without them "A = 1 or
  // B = 2" followed by "and rowid in" would bind the index condition to B = 2 alone.
  filter.set_where_clause("A = 1");
  filter.set_intersects(from_wkt("POINT (1 2)"));
  filter.set_spindex_name_("idx");
  // No blank stands between the closing parenthesis and "order by". SQLite needs none there, but
  // the comparison is exact, so a change in spacing fails this test.
  EXPECT_EQ("select * from T where (A = 1) and rowid in (select _rowid_ from \"idx\" where maxx >= "
            ":xmin and minx <= :xmax and maxy >= :ymin and miny <= :ymax)order by rowid ",
            [&] {
              filter.force_order_by_();
              return sql_over_t(filter);
            }());

  Query_filter three;
  // Several envelopes number their parameters from 1, one union branch each; a single envelope
  // uses the plain names :xmin to :ymax. Whoever binds the values must follow the same naming.
  three.set_search_envelopes({Geometry::Envelope(0, 0, 1, 1), Geometry::Envelope(2, 2, 3, 3),
                              Geometry::Envelope(4, 4, 5, 5)});
  three.set_spindex_name_("idx");
  EXPECT_EQ("select * from T where rowid in (select _rowid_ from \"idx\" where maxx >= :xmin1 and "
            "minx <= :xmax1 and maxy >= :ymin1 and miny <= :ymax1 union select _rowid_ from "
            "\"idx\" where maxx >= :xmin2 and minx <= :xmax2 and maxy >= :ymin2 and miny <= "
            ":ymax2 union select _rowid_ from \"idx\" where maxx >= :xmin3 and minx <= :xmax3 and "
            "maxy >= :ymin3 and miny <= :ymax3) ",
            sql_over_t(three));

  // A virtual table matches its geometry column with the envelopes.
  Query_filter virtual_xy;
  // The index name VIRTUALXY switches from an R-tree subquery to MATCH on the geometry column, so
  // the geometry name has to be given. One envelope is bound as a single parameter; several are
  // joined with '|' into one text.
  virtual_xy.set_search_envelope(std::make_shared<Geometry::Envelope>(0, 0, 1, 1));
  virtual_xy.set_spindex_name_("VIRTUALXY");
  EXPECT_EQ("select * from T where \"SHAPE\" MATCH (:envelope)",
            sql_over_t(virtual_xy, "", "SHAPE"));
  three.set_spindex_name_("VIRTUALXY");
  EXPECT_EQ("select * from T where \"SHAPE\"MATCH (:envelope1 || '|' || :envelope2 || '|' || "
            ":envelope3) ",
            sql_over_t(three, "", "SHAPE"));

  // A relate matrix is indexable when it asks for an intersection.
  Query_filter relate;
  relate.set_search_geometry(Spatial_operator::relate, from_wkt("POINT (1 2)"));
  relate.set_spindex_name_("idx");
  // The first, second, fourth and fifth cells compare the interiors and boundaries of the two
  // geometries. "FF*FF****" wants all four empty, which is disjoint, so the index cannot help.
  // "***T*****" wants the fourth to be filled, so matching shapes must meet and their boxes too.
  relate.set_spatial_relation_string("FF*FF****");
  EXPECT_EQ("select * from T ", sql_over_t(relate));
  relate.set_spatial_relation_string("***T*****");
  EXPECT_NE(std::string::npos, sql_over_t(relate).find("rowid in (select _rowid_"));
}

TEST(Query_filter, the_edit_view_goes_through_the_base_tables_object_ids)
{
  Query_filter filter;
  // The index holds row ids of the base table, which the view does not offer. The condition
  // therefore goes from index to base table row to OBJECTID, and the view is filtered by that. The
  // table name Roads comes from the view's name without "_evw", whether that name is quoted or
  // not.
  filter.set_search_envelope(std::make_shared<Geometry::Envelope>(0, 0, 1, 1));
  filter.set_spindex_name_("\"rtree_Roads_SHAPE\"");
  const std::string condition =
      "where \"OBJECTID\" in (select \"OBJECTID\" from \"Roads\" where rowid in (select _rowid_ "
      "from \"rtree_Roads_SHAPE\" where maxx >= :xmin and minx <= :xmax and maxy >= :ymin and "
      "miny <= :ymax)) ";
  EXPECT_EQ("select * from Roads_evw " + condition,
            filter.get_sql_("Roads_evw", "OBJECTID", "", "SHAPE", ""));
  EXPECT_EQ("select * from \"Roads_evw\" " + condition,
            filter.get_sql_("\"Roads_evw\"", "OBJECTID", "", "SHAPE", ""));
  // The view's rows have no row id: the forced order is the object id's.
  filter.force_order_by_();
  EXPECT_EQ("select * from Roads_evw " + condition + "order by \"OBJECTID\" ",
            filter.get_sql_("Roads_evw", "OBJECTID", "", "SHAPE", ""));
  // The table the view was made for wins over the view's cut name.
  filter.set_view_base_table_("Roads and more");
  EXPECT_NE(std::string::npos, filter.get_sql_("Roads_evw", "OBJECTID", "", "SHAPE", "")
                                   .find("from \"Roads and more\" where rowid"));
  // "_evw" alone is no view of a table.
  Query_filter plain;
  // Nothing is left of the name once the suffix is taken off, so it is treated as an ordinary
  // table and ordered by rowid even though an object id name is given.
  plain.force_order_by_();
  EXPECT_EQ("select * from _evw order by rowid ", plain.get_sql_("_evw", "OBJECTID", "", "", ""));
}

TEST(Query_filter, query_definitions_keep_the_row_id_as_object_id)
{
  Query_definition definition;
  // A definition carries its own from clause, which may be a join, so get_sql_ takes no table. The
  // row id plays the part of the object id: it is added to a field list that lacks it, but not to
  // a star or to a list that already names it.
  definition.set_from_clause("T");
  EXPECT_EQ("select * from T ", definition.get_sql_());
  definition.set_subfields("A");
  EXPECT_EQ("select A,\"rowid\" from T ", definition.get_sql_());
  definition.set_from_clause("T join U on T.k = U.k");
  definition.set_subfields("T.A, rowid");
  EXPECT_EQ("select T.A, rowid from T join U on T.k = U.k ", definition.get_sql_());
}

TEST(Query_filter, setters_keep_one_spatial_filter)
{
  const auto point = from_wkt("POINT (1 2)");
  const auto reference = Geometry::Spatial_reference::create(4326);
  Query_filter filter;
  // The calls below build on one another: each new spatial setting replaces the one before, so
  // their order is part of the test.
  filter.set_search_geometry(Spatial_operator::within, point, reference);
  EXPECT_EQ(Spatial_operator::within, *filter.get_spatial_relation_());
  EXPECT_EQ(reference, filter.get_input_spatial_ref_());
  // Without a reference the one given before stays.
  filter.set_search_geometry(Spatial_operator::touches, point);
  EXPECT_EQ(reference, filter.get_input_spatial_ref_());
  // A list of envelopes brings its own relation, replacing touches. Setting a geometry afterwards
  // empties the list again, so the two never apply together.
  filter.set_search_envelopes({Geometry::Envelope(0, 0, 1, 1)});
  EXPECT_EQ(Spatial_operator::envelope_intersects, *filter.get_spatial_relation_());
  filter.set_search_geometry(Spatial_operator::intersects, point);
  EXPECT_TRUE(filter.get_search_envelopes_().empty());
  // Setting a relation by itself drops the geometry and its reference, unlike set_search_geometry,
  // which keeps an earlier reference when none is given.
  filter.set_spatial_relation(Spatial_operator::crosses);
  EXPECT_EQ(nullptr, filter.get_search_geometry_());
  EXPECT_EQ(nullptr, filter.get_input_spatial_ref_());

  // This prepares a filter whose area is bound later: the relation is there without a geometry.
  // Turning it off leaves no relation at all, not the crosses set earlier.
  filter.set_will_bind_spatial(true);
  EXPECT_EQ(Spatial_operator::envelope_intersects, *filter.get_spatial_relation_());
  filter.set_will_bind_spatial(false);
  EXPECT_FALSE(filter.get_spatial_relation_());

  Query_filter copy("A", "B = 1", "C");
  filter.set_search_geometry(Spatial_operator::relate, point, reference);
  filter.set_spatial_relation_string("T********");
  filter.set_output_spatial_reference(reference);
  // The copy takes over the relation, relate string, geometry and output reference, and keeps its
  // own fields, where clause and order. Copying from an empty filter clears the spatial part.
  copy.copy_spatial_filter_(filter);
  EXPECT_EQ(Spatial_operator::relate, *copy.get_spatial_relation_());
  EXPECT_EQ("T********", *copy.get_relate_string_());
  EXPECT_EQ(point, copy.get_search_geometry_());
  EXPECT_EQ(reference, copy.get_output_spatial_ref_());
  EXPECT_EQ("select A,\"OID\" from T where B = 1 order by C ", sql_over_t(copy, "OID"));
  copy.copy_spatial_filter_(Query_filter());
  EXPECT_FALSE(copy.get_spatial_relation_());
  EXPECT_FALSE(copy.get_relate_string_());

  // Both calls must throw before they change anything; the relate filter set above is still in
  // place afterwards.
  EXPECT_THROW(filter.set_search_point(std::make_shared<Geometry::Point>(1, 2), 3),
               Common::Not_implemented_exception);
  EXPECT_THROW(filter.set_bind_search_point(true), Common::Not_implemented_exception);
  EXPECT_EQ(Spatial_operator::relate, *filter.get_spatial_relation_());
}

TEST(Query_filter, envelope_lists_stay_within_what_sqlite_compiles)
{
  std::vector<Geometry::Envelope> envelopes(250, Geometry::Envelope(0, 0, 1, 1));
  Query_filter filter;
  filter.set_search_envelopes(envelopes);
  filter.set_spindex_name_("idx");
  const std::string sql = sql_over_t(filter);
  const auto count = [&sql](const std::string& part) {
    // The search goes on one character after each hit. None of the parts counted here can overlap
    // itself, so no occurrence is counted twice.
    std::size_t n = 0;
    for (std::size_t at = sql.find(part); at != std::string::npos; at = sql.find(part, at + 1))
      ++n;
    return n;
  };
  // Groups of 100, 100 and 50 branches: 247 unions and two "or".
  EXPECT_EQ(247u, count(" union "));
  EXPECT_EQ(2u, count(" or rowid in (select"));
  // Numbering runs on across the groups, so the last envelope is 250 and does not start again at 1
  // in each group. The closing parenthesis in the pattern ties the hit to the end of a branch.
  EXPECT_EQ(1u, count(":ymax250)"));
  EXPECT_EQ(0u, count(":ymax251"));

  // The setter accepts the oversized list; the limit is checked when the SQL is built, so that is
  // where the exception is expected.
  filter.set_search_envelopes(std::vector<Geometry::Envelope>(
      Query_filter::max_search_envelopes + 1, Geometry::Envelope(0, 0, 1, 1)));
  EXPECT_THROW(sql_over_t(filter), Invalid_argument_exception);
  // For VIRTUALXY 101 envelopes are already too many, although the R-tree form above takes 250.
  filter.set_search_envelopes(std::vector<Geometry::Envelope>(101, Geometry::Envelope(0, 0, 1, 1)));
  filter.set_spindex_name_("VIRTUALXY");
  EXPECT_THROW(sql_over_t(filter, "", "SHAPE"), Invalid_argument_exception);
}

namespace {

// One line of the case file. Its columns are 0 name, 1 table or view, 2 fields, 3 where clause, 4
// relation code, 5 relate string, 6 search geometry as WKT, 7 envelopes, 8 index flag, 9 distinct
// flag, 10 statistic, 11 group by, 12 having, 13 order by, 14 limit, 15 kind of result and 16
// expected values. Reading goes through at(), which throws when a line is too short.
struct Filter_case {
  std::string name;
  std::vector<std::string> fields;
  const std::string& at(std::size_t i) const { return fields.at(i); }
};

std::vector<Filter_case> filter_cases()
{
  std::vector<Filter_case> cases;
  for (const std::string& line : lines_of(read_data_file("filter_cases.tsv"))) {
    if (line.empty() || line[0] == '#')
      continue;
    Filter_case c;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
      c.fields.push_back(field);
    // std::getline yields no last field after a closing tab: "a\tb\t" gives a and b only. The
    // empty field is added so that a case expecting no rows still has its 17 columns.
    if (!line.empty() && line.back() == '\t')
      c.fields.emplace_back();
    c.name = c.fields.at(0);
    cases.push_back(std::move(c));
  }
  return cases;
}

// "1-3 7" as 1 2 3 7.
std::vector<long long> expand(const std::string& ranges)
{
  std::vector<long long> values;
  std::istringstream in(ranges);
  for (std::string item; in >> item;) {
    // The search starts at the second character so that a leading minus sign stays with its
    // number: "-3" is one value, and "-3--1" runs from -3 to -1. The values keep the order of the
    // text, which matters for cases with an order by.
    const std::size_t dash = item.find('-', 1);
    const long long first = std::stoll(item.substr(0, dash));
    const long long last = dash == std::string::npos ? first : std::stoll(item.substr(dash + 1));
    for (long long v = first; v <= last; ++v)
      values.push_back(v);
  }
  return values;
}

const char* const index_name = "rtree_points_shape";
const char* const bounds =
    " where maxx >= :xmin and minx <= :xmax and maxy >= :ymin and miny <= :ymax)";
// This and the two strings after it must stay above expected_sql. They are built at run time in
// the order they are defined, and the map reads them while it is being filled.
const std::string single_index_condition =
    std::string("rowid in (select _rowid_ from \"") + index_name + "\"" + bounds;
const std::string three_index_condition =
    "rowid in (select _rowid_ from \"rtree_points_shape\" where maxx >= :xmin1 and minx <= "
    ":xmax1 and maxy >= :ymin1 and miny <= :ymax1 union select _rowid_ from "
    "\"rtree_points_shape\" where maxx >= :xmin2 and minx <= :xmax2 and maxy >= :ymin2 and "
    "miny <= :ymax2 union select _rowid_ from \"rtree_points_shape\" where maxx >= :xmin3 and "
    "minx <= :xmax3 and maxy >= :ymin3 and miny <= :ymax3) ";
// The parenthesis opened here is closed by the map entries themselves, with the ") " after the
// index condition.
const std::string through_base = "\"OBJECTID\" in (select \"OBJECTID\" from \"points\" where ";

// The text every case of filter_cases.tsv compiles to (none: not compared
// here, see envelope_lists_stay_within_what_sqlite_compiles).
const std::map<std::string, std::string> expected_sql = {
    {"relate_interior_index",
     "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"relate_boundary_no_index",
     "select OBJECTID,\"shape\" from points where y between 29 and 36 "},
    {"relate_not_indexable",
     "select OBJECTID,\"shape\" from points where x between 9 and 22 and y between 28 and 37 "},
    {"equals_point_index", "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"disjoint_index",
     "select OBJECTID,\"shape\" from points where x between 9 and 22 and y between 28 and 37 "},
    {"intersects_index", "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"intersects_no_index",
     "select x,y,\"OBJECTID\",\"shape\" from points where y between 29 and 36 "},
    {"touches_index", "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"crosses_index", "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"within_index", "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"contains_point_index",
     "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"overlaps_index", "select OBJECTID,\"shape\" from points where " + single_index_condition},
    {"envelope_index", "select OBJECTID from points where " + single_index_condition},
    {"envelope_no_index", "select OBJECTID,\"shape\" from points where y between 29 and 36 "},
    {"index_only_index", "select x,\"OBJECTID\" from points where " + single_index_condition},
    {"index_only_no_index", "select OBJECTID,\"shape\" from points where y between 29 and 36 "},
    {"three_envelopes_index", "select OBJECTID from points where " + three_index_condition},
    {"three_envelopes_no_index",
     "select OBJECTID,\"shape\" from points where y between 29 and 36 or y < 3 or y > 48 "},
    {"many_envelopes_index", ""},
    {"view_envelope_index",
     "select OBJECTID from points_evw where " + through_base + single_index_condition + ") "},
    {"view_three_envelopes_index",
     "select OBJECTID from points_evw where " + through_base + three_index_condition + ") "},
    {"view_intersects_where_index",
     "select * from points_evw where (x < 15) and " + through_base + single_index_condition + ") "},
    {"count_statistic_index",
     "select count(OBJECTID) as n from points where " + single_index_condition},
    {"distinct_y_index", "select distinct y from points where " + single_index_condition},
    {"grouped_y_index",
     "select y,count(*) from points where " + single_index_condition + "group by y having y > 31 "},
    {"ordered_limit",
     "select x,y,\"OBJECTID\" from points where x > 95 order by OBJECTID limit 10"},
};

// Turns a line of the case file into a filter through the public setters, leaving out the spatial
// ones whose columns are empty.
Query_filter filter_of(const Filter_case& c)
{
  Query_filter filter;
  filter.set_subfields(c.at(2));
  filter.set_where_clause(c.at(3));
  // std::stoi throws on an empty text, so this column needs a number even where no geometry makes
  // use of it. The same holds for the limit in column 14.
  const int code = std::stoi(c.at(4));
  if (!c.at(6).empty()) {
    const auto geometry = from_wkt(c.at(6));
    // An envelope search gets the bounding box of the WKT geometry; the other relations get the
    // geometry itself.
    if (code == static_cast<int>(Spatial_operator::envelope_intersects)) {
      auto envelope = std::make_shared<Geometry::Envelope>();
      geometry->query_envelope(*envelope);
      filter.set_search_envelope(envelope);
    } else {
      filter.set_search_geometry(static_cast<Spatial_operator>(code), geometry);
    }
  }
  if (!c.at(5).empty())
    filter.set_spatial_relation_string(c.at(5));
  if (!c.at(7).empty()) {
    std::vector<Geometry::Envelope> envelopes;
    std::istringstream in(c.at(7));
    // Envelopes are separated by semicolons and their numbers by blanks, so "0 0 1 1;2 2 3 3"
    // gives two of them.
    for (std::string item; std::getline(in, item, ';');) {
      std::istringstream numbers(item);
      double x0, y0, x1, y1;
      numbers >> x0 >> y0 >> x1 >> y1;
      envelopes.emplace_back(x0, y0, x1, y1);
    }
    filter.set_search_envelopes(std::move(envelopes));
  }
  if (c.at(8) == "1")
    filter.set_spindex_name_(index_name);
  if (c.at(9) == "1")
    filter.set_distinct();
  if (c.at(10) == "count")
    filter.add_statistics_field(Statistic::count, "OBJECTID", "n");
  filter.set_group_by(c.at(11));
  filter.set_having(c.at(12));
  filter.set_order_by(c.at(13));
  filter.set_limit(std::stoll(c.at(14)));
  if (c.at(1) == "points_evw")
    filter.set_view_base_table_("points");
  return filter;
}

} // namespace

// Gives these tests a suite of their own, and with it one points file for all of them. The tests
// share that database, so tables they add need names of their own and the rows of points must stay
// unchanged.
class Query_filter_rows : public Points_test {};

TEST_F(Query_filter_rows, every_filter_finds_the_rows_a_brute_force_filter_finds)
{
  const std::vector<Filter_case> cases = filter_cases();
  // Together with the look-up by name in the loop this keeps the two lists in step: a case added
  // to the file without an entry in the map, or the other way round, fails here.
  ASSERT_EQ(expected_sql.size(), cases.size());
  for (const Filter_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(17u, c.fields.size());
    const Query_filter filter = filter_of(c);
    const std::string sql = filter.get_sql_(c.at(1), "OBJECTID", "", "shape", "");
    ASSERT_EQ(1u, expected_sql.count(c.name));
    if (!expected_sql.at(c.name).empty()) {
      EXPECT_EQ(expected_sql.at(c.name), sql);
    }

    auto command = points_command();
    command->set_sql(sql);
    // The SQL only names the parameters; this passes the search area and relation to the command.
    // It comes before prepare, as in the other tests here.
    filter.configure_spatial_filter_(*command);
    // The connection refuses any text but one statement and blanks.
    ASSERT_NO_THROW(command->prepare(Database_command::Type::query, nullptr)) << sql;
    Cursor cursor(command);
    std::vector<long long> found;
    // Distinct, grouped and counted results carry no object id, so for these the first column is
    // compared, looked up by its name.
    while (cursor.next())
      found.push_back(c.at(15) == "ids"
                          ? cursor.get_id()
                          : static_cast<long long>(cursor[cursor.describe()[0].get_name()]));
    // Without an order by SQLite may return rows in whatever order suits its plan, so they are
    // sorted. With one, the order itself is under test and stays as found.
    if (c.at(13).empty())
      std::sort(found.begin(), found.end());
    EXPECT_EQ(expand(c.at(16)), found) << sql;
  }
}

TEST_F(Query_filter_rows, one_prepared_cursor_runs_once_per_bound_area)
{
  Query_filter filter("OBJECTID", "", "");
  // No geometry is known yet, but the SQL must already contain the index condition with its
  // parameters so that areas can be bound later.
  filter.set_will_bind_spatial(true);
  filter.set_spindex_name_(index_name);
  auto command = points_command();
  command->set_sql(filter.get_sql_("points", "OBJECTID", "", "shape", ""));
  filter.configure_spatial_filter_(*command);
  command->prepare(Database_command::Type::query, nullptr);
  Cursor cursor(command);
  const auto ids_in = [&cursor](double x0, double y0, double x1, double y1) {
    // Clearing comes first, so that nothing of the previous area is left when the same cursor runs
    // again.
    cursor.clear_bindings();
    cursor.bind_search_envelope(std::make_shared<Geometry::Envelope>(x0, y0, x1, y1));
    std::vector<long long> ids;
    while (cursor.next())
      ids.push_back(cursor.get_id());
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  // The ids fit y * 100 + x + 1: (42, 17) is 1743 and (43, 18) is 1844. The same area is asked for
  // again at the end, after an empty result, to show that earlier runs leave no trace.
  EXPECT_EQ((std::vector<long long>{1743, 1744, 1844}), ids_in(42, 17, 43, 18))
      << "1843 has no shape";
  EXPECT_EQ((std::vector<long long>{1, 2}), ids_in(-1, -1, 1.5, 0.5));
  EXPECT_EQ((std::vector<long long>{}), ids_in(200, 200, 300, 300));
  EXPECT_EQ((std::vector<long long>{1743, 1744, 1844}), ids_in(42, 17, 43, 18))
      << "1843 has no shape";
}

TEST_F(Query_filter_rows, forced_order_on_the_edit_view_follows_the_object_ids)
{
  // Object ids against the row order: a view's row id is NULL, so ordering
  // by it left the rows in storage order.
  db()->execute_sql_("create table shuffled(OBJECTID integer, k integer primary key);"
                     "insert into shuffled values (3, 1), (1, 2), (2, 3);"
                     "create view shuffled_evw as select * from shuffled");
  // The rows are stored by k with object ids 3, 1, 2, so only a real ordering by OBJECTID gives 1,
  // 2, 3.
  Query_filter filter;
  filter.force_order_by_();
  auto command = points_command();
  command->set_sql(filter.get_sql_("shuffled_evw", "OBJECTID", "", "", ""));
  command->prepare(Database_command::Type::query, nullptr);
  Cursor cursor(command);
  std::vector<long long> ids;
  while (cursor.next())
    ids.push_back(cursor.get_id());
  EXPECT_EQ((std::vector<long long>{1, 2, 3}), ids);
}

TEST_F(Query_filter_rows, the_view_condition_reads_the_table_the_view_was_made_for)
{
  // Past the 124-character cut, the view's name without its suffix names
  // another table.
  const std::string table(130, 'l');
  // Both tables exist, so choosing the wrong one would raise no error and show only in the rows
  // found.
  const std::string cut = table.substr(0, 124);
  db()->execute_sql_("create table " + quote_name(table) +
                     "(OBJECTID integer primary key, shape geometryblob);"
                     "create table " +
                     quote_name(cut) +
                     "(OBJECTID integer primary key, shape geometryblob);"
                     "insert into " +
                     quote_name(table) +
                     " select OBJECTID, shape from points "
                     "where OBJECTID in (1743, 1744);"
                     "insert into " +
                     quote_name(cut) +
                     " select OBJECTID, shape from points "
                     "where OBJECTID in (5051, 5052);"
                     "create view " +
                     quote_name(cut + "_evw") + " as select * from " + quote_name(table));
  Query_filter filter("OBJECTID", "", "");
  // The index of points serves here because the copied rows keep their object ids, which as
  // integer primary keys are also their row ids. The box holds 1743 and 1744, but not 5051 and
  // 5052. Going through the cut name's table would therefore leave no rows at all.
  filter.set_search_envelope(std::make_shared<Geometry::Envelope>(40, 15, 45, 20));
  filter.set_spindex_name_(index_name);
  filter.set_view_base_table_(table);
  auto command = points_command();
  command->set_sql(filter.get_sql_(quote_name(cut + "_evw"), "OBJECTID", "", "shape", ""));
  filter.configure_spatial_filter_(*command);
  command->prepare(Database_command::Type::query, nullptr);
  Cursor cursor(command);
  std::vector<long long> ids;
  while (cursor.next())
    ids.push_back(cursor.get_id());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ((std::vector<long long>{1743, 1744}), ids);
}

TEST_F(Query_filter_rows, caller_sql_cannot_carry_a_second_statement)
{
  // Put after "where", both texts begin with a complete select. The second adds a mere comment and
  // is refused just the same, since only blanks may follow the semicolon.
  for (const std::string& where :
       {std::string("1; delete from points"), std::string("1; -- a note")}) {
    Query_filter filter("OBJECTID", where, "");
    auto command = points_command();
    command->set_sql(filter.get_sql_("points", "OBJECTID", "", "", ""));
    EXPECT_THROW(command->prepare(Database_command::Type::query, nullptr),
                 Multiple_sql_statements_exception)
        << where;
  }
  // The full count shows that the delete never ran: the text was refused at prepare, before a step
  // was taken.
  EXPECT_EQ("10000", storage_test::query_text(storage_test::connection_of(db()).handle(),
                                              "select count(*) from points"));
}
