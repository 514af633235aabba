// Relating, unrelating and querying rows through relationship classes made
// by the schema operations on real geodatabases: one table of cardinality
// cases with the relations stored afterwards, attribute values (dates,
// nulls, refused geometry), the GlobalID written as a bound value with
// SQLite's double-quoted string fallback off, tracked tables written
// through their edit views, the row-id generator, and the related-row query
// checked against a hand-written join (tests/data/related_rows.sql).
#include "catalog_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

#include "geometry/envelope.h"
#include "geometry/point.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Details::Relationship_class_schema;
using Details::Table_schema;
using Cardinality = Relationship_class_definition::Cardinality;

namespace {

class Relationship_rows : public catalog_test::Catalog_test {
protected:
  // The check has to come before the base class tears down, while the database is still there to
  // look at. Without a database, for instance after a failed set-up, there is nothing to check.
  void TearDown() override
  {
    if (db_)
      expect_sound_file();
    Catalog_test::TearDown();
  }
  // Rows 1..count with names o1.. or d1..; a destination carries both
  // kinds of foreign key.
  std::shared_ptr<Table> make_table(const std::string& name, bool tracked, int count,
                                    bool global_ids = true)
  {
    // A table made without GlobalIDs serves as an origin that can only be keyed by its object id.
    Table_definition definition = catalog_test::table(name, !global_ids);
    definition.set_change_tracked(tracked);
    // Both key fields must be nullable: the inserts below give only a name, and a row without a
    // relation is recognised by its null key.
    definition.add_field(
        Field_definition("OwnerID", Value_type::int64, Field_definition::nullable, 0),
        Create_option::fail_existing);
    definition.add_field(
        Field_definition("OwnerGUID", Value_type::GUID, Field_definition::nullable, 0),
        Create_option::fail_existing);
    std::shared_ptr<Table> table =
        Table_schema::create(db_, definition, Create_option::fail_existing);
    // The tests use the ids 1 to count directly, so they rely on a new table numbering its rows
    // from 1 in insertion order.
    for (int i = 1; i <= count; ++i)
      table->insert({{"NAME", name + std::to_string(i)}});
    return table;
  }
  // The primary keys are left unset for the schema operation to settle. With a table, both foreign
  // keys are fields of that table, and the added attributes make even a one-to-one class need one.
  // Without a table, the key is the destination's OwnerGUID, which a caller can replace before
  // creating the class.
  static Relationship_class_definition make_class(const std::string& name,
                                                  const std::string& origin,
                                                  const std::string& destination,
                                                  Cardinality cardinality, bool with_table)
  {
    Relationship_class_definition definition;
    definition.set_name(name);
    definition.set_origin_table(origin);
    definition.set_destination_table(destination);
    definition.set_cardinality(cardinality);
    if (with_table) {
      definition.set_origin_foreign_key("OriginKey");
      definition.set_destination_foreign_key("DestinationKey");
      definition.add_field(
          Field_definition("Share", Value_type::float64, Field_definition::nullable, 0),
          Create_option::fail_existing);
      definition.add_field(
          Field_definition("Since", Value_type::date, Field_definition::nullable, 0),
          Create_option::fail_existing);
    } else {
      definition.set_origin_foreign_key("OwnerGUID");
    }
    return definition;
  }
  std::shared_ptr<Relationship_class> create(Relationship_class_definition definition)
  {
    return Relationship_class_schema::create(db_, definition, Create_option::fail_existing);
  }
  // origin>destination:share per relation of a class with a table, keys
  // turned back into object ids, in RID order.
  std::vector<std::string> relations(const std::string& name, const std::string& origin,
                                     const std::string& destination) const
  {
    // The left joins keep a relation whose key matches no row. Its text then becomes null, since
    // joining text with null gives null in SQLite, and the comparison fails instead of the
    // relation quietly vanishing. A null Share shows as a dash.
    return rows("select o.OBJECTID || '>' || d.OBJECTID || ':' || coalesce(r.Share, '-') from " +
                name + " r left join " + origin + " o on o.GlobalID = r.OriginKey left join " +
                destination + " d on d.GlobalID = r.DestinationKey order by r.RID");
  }
  // destination:origin per destination row of a simple class.
  std::vector<std::string> links(const std::string& origin, const std::string& destination) const
  {
    // Only the origin's id is wrapped in coalesce, because each destination row exists and only
    // its origin can be absent: an unrelated row 2 reads 2:-.
    return rows("select d.OBJECTID || ':' || coalesce(o.OBJECTID, '-') from " + destination +
                " d left join " + origin + " o on o.GlobalID = d.OwnerGUID order by d.OBJECTID");
  }
};

struct Step {
  enum Kind { relate, relate_with_share, unrelate } kind;
  long long origin;
  long long destination;
  int refused_with = 0; // the exception code, 0 for none
};

TEST_F(Relationship_rows, cardinality_cases_leave_the_expected_relations)
{
  // A simple class has one key per destination row, so relating again moves it: after 1>1, 1>2,
  // 2>3 and 2>1, row 1 belongs to origin 2. Unrelating 3>2 clears row 2 although its origin was 1.
  // In a one-to-one class, even repeating the pair 1>1 is refused.
  struct Case {
    const char* what;
    Cardinality cardinality;
    bool with_table;
    std::vector<Step> steps;
    // With a table, one-to-many updates the destination's existing row: after 1>1 and 2>1 with a
    // share, 3>1 without one keeps 0.5. Many-to-many keeps a duplicate 1>1 as a second row. In the
    // one-to-one case, origin 1 can take 3 only after 1>1 is removed. These lists are in RID
    // order, not by origin.
    std::vector<std::string> expected;
  } cases[] = {
      {"simple one-to-many",
       Cardinality::one_to_many,
       false,
       {{Step::relate, 1, 1}, {Step::relate, 1, 2}, {Step::relate, 2, 3}, {Step::relate, 2, 1}},
       {"1:2", "2:1", "3:2"}},
      {"simple one-to-many, unrelated from any origin id",
       Cardinality::one_to_many,
       false,
       {{Step::relate, 1, 1}, {Step::relate, 1, 2}, {Step::unrelate, 3, 2}},
       {"1:1", "2:-", "3:-"}},
      {"simple one-to-one, relate twice",
       Cardinality::one_to_one,
       false,
       {{Step::relate, 1, 1},
        {Step::relate, 1, 2, 3009},
        {Step::relate, 1, 1, 3009},
        {Step::relate, 2, 2}},
       {"1:1", "2:2", "3:-"}},
      {"one-to-many with a table re-points",
       Cardinality::one_to_many,
       true,
       {{Step::relate_with_share, 1, 1},
        {Step::relate_with_share, 2, 1},
        {Step::relate, 3, 1},
        {Step::relate, 1, 2}},
       {"3>1:0.5", "1>2:-"}},
      {"many-to-many always inserts",
       Cardinality::many_to_many,
       true,
       {{Step::relate, 1, 1},
        {Step::relate, 2, 1},
        {Step::relate_with_share, 1, 1},
        {Step::unrelate, 2, 1}},
       {"1>1:-", "1>1:0.5"}},
      {"one-to-one with a table",
       Cardinality::one_to_one,
       true,
       {{Step::relate, 1, 1},
        {Step::relate, 1, 2, 3009},
        {Step::relate, 2, 2},
        {Step::unrelate, 1, 1},
        {Step::relate, 1, 3}},
       {"2>2:-", "1>3:-"}},
  };
  for (bool tracked : {false, true}) {
    int n = 0;
    for (const Case& c : cases) {
      // All cases share one database, so each needs names of its own: the first case uses O1, D1
      // and R1 untracked, then O1t, D1t and R1t tracked.
      const std::string suffix = std::to_string(++n) + (tracked ? "t" : "");
      const std::string origin = "O" + suffix;
      const std::string destination = "D" + suffix;
      make_table(origin, tracked, 3);
      make_table(destination, tracked, 3);
      std::shared_ptr<Relationship_class> relationship =
          create(make_class("R" + suffix, origin, destination, c.cardinality, c.with_table));
      for (const Step& step : c.steps) {
        // Zero stands for no refusal, so one comparison catches a missing refusal, an unexpected
        // one and a wrong code. Later steps still run after a refused one, and the final relations
        // show that it left nothing behind.
        int refused = 0;
        try {
          if (step.kind == Step::relate)
            relationship->create_relationship(step.origin, step.destination);
          else if (step.kind == Step::relate_with_share)
            relationship->create_relationship(step.origin, step.destination, {{"Share", 0.5}});
          else
            relationship->delete_relationship(step.origin, step.destination);
        } catch (const Geodatabase_exception& e) {
          refused = e.code();
        }
        EXPECT_EQ(step.refused_with, refused) << c.what << (tracked ? ", tracked" : "") << ", step "
                                              << step.origin << ">" << step.destination;
      }
      // Tracked tables are read through their views: current rows only.
      const auto current = [&](const std::string& table) {
        return tracked ? table + "_evw" : table;
      };
      // The class decides where its relations are found: in its own table, or in the key field of
      // the destination rows.
      EXPECT_EQ(c.expected, c.with_table ? relations(current("R" + suffix), current(origin),
                                                     current(destination))
                                         : links(current(origin), current(destination)))
          << c.what << (tracked ? ", tracked" : "");
    }
  }
}

TEST_F(Relationship_rows, object_id_keys_are_written_as_ids_global_id_keys_by_sub_select)
{
  // Without GlobalIDs in Owners, the relation can only be stored as the integer object id, so
  // OwnerID replaces the OwnerGUID that make_class sets.
  make_table("Owners", false, 2, false);
  make_table("Parcels", false, 2);
  Relationship_class_definition by_id =
      make_class("ById", "Owners", "Parcels", Cardinality::one_to_many, false);
  by_id.set_origin_foreign_key("OwnerID");
  create(by_id)->create_relationship(2, 1);
  // Owner 2 and parcel 1 have different ids so that a mix-up of the two arguments would show.
  // Parcel 2 stays null.
  EXPECT_EQ((std::vector<std::string>{"1|2", "2|"}),
            rows("select OBJECTID, OwnerID from Parcels order by 1"));
  // Back the other way the origin's GlobalID is the key.
  std::shared_ptr<Relationship_class> by_guid =
      create(make_class("ByGuid", "Parcels", "Owners", Cardinality::one_to_many, false));
  by_guid->create_relationship(2, 1);
  // The stored text must be the GlobalID of parcel 2 itself, not its object id.
  EXPECT_EQ(value("select GlobalID from Parcels where OBJECTID = 2"),
            value("select OwnerGUID from Owners where OBJECTID = 1"));
}

TEST_F(Relationship_rows, attribute_values_bind_by_their_own_types)
{
  make_table("Owners", false, 2);
  make_table("Parcels", false, 2);
  std::shared_ptr<Relationship_class> relationship =
      create(make_class("Shares", "Owners", "Parcels", Cardinality::many_to_many, true));
  // 2024-03-01 09:00 UTC, stored as a Julian day.
  relationship->create_relationship(1, 1, {{"Since", storage_test::at(9)}, {"Share", Row_value()}});
  // Julian days begin at noon, so midnight of that date is 2460370.5, and nine hours add 9/24 =
  // 0.375. The sum has an exact binary form, so comparing it as text is reliable. The empty
  // Row_value is stored as null.
  EXPECT_EQ((std::vector<std::string>{"2460370.875|"}), rows("select Since, Share from Shares"));
  // The attribute name is matched without regard to case, and an empty value sets the field back
  // to null. Both fields swap between null and a value, so a binding that mixed them up would
  // show.
  relationship->update_attributes(1, 1, {{"share", 0.25}, {"Since", Row_value()}});
  EXPECT_EQ((std::vector<std::string>{"|0.25"}), rows("select Since, Share from Shares"));
  // An update without attributes is refused rather than treated as having nothing to do.
  EXPECT_THROW(relationship->update_attributes(1, 1, {}), Invalid_argument_exception);
  try {
    relationship->create_relationship(
        2, 2, {{"Share", std::shared_ptr<Geometry::Geometry>(new Geometry::Point(1, 2))}});
    FAIL() << "a geometry value was accepted";
  } catch (const Field_not_supported_on_relationship_class_exception& e) {
    EXPECT_EQ(3028, e.code());
  }
  // The one row is from the first relation: the refused geometry left no row behind for 2 and 2.
  EXPECT_EQ("1", value("select count(*) from Shares"));
}

// Double-quoted strings are identifiers once the fallback is off: the new
// row's GlobalID must travel as a bound value.
TEST_F(Relationship_rows, the_relationship_rows_global_id_is_bound)
{
  int off = -1;
  // The 0 turns the fallback off and the last argument receives the resulting state; starting from
  // -1 shows that it was really written. The setting belongs to the connection, so it must be made
  // on the handle the geodatabase uses, and before the statements under test.
  ASSERT_EQ(SQLITE_OK, sqlite3_db_config(handle(), SQLITE_DBCONFIG_DQS_DML, 0, &off));
  ASSERT_EQ(0, off);
  make_table("Owners", false, 1);
  make_table("Parcels", false, 1);
  create(make_class("Shares", "Owners", "Parcels", Cardinality::many_to_many, true))
      ->create_relationship(1, 1);
  const std::string guid = value("select GlobalID from Shares");
  // A GUID with its hyphens has 36 characters, and the two braces make 38.
  EXPECT_EQ(38u, guid.size()) << guid;
  EXPECT_EQ('{', guid.front());
  // The sub-selects need no condition because each table holds a single row.
  EXPECT_EQ("1", value("select count(*) from Shares where OriginKey = (select GlobalID from "
                       "Owners) and DestinationKey = (select GlobalID from Parcels)"));
}

TEST_F(Relationship_rows, every_inserted_row_advances_the_classs_generator)
{
  // Untracked tables are included because their row ids could come from SQLite itself, which would
  // leave the generator behind.
  for (bool tracked : {false, true}) {
    const std::string s = tracked ? "T" : "U";
    make_table("Owners" + s, tracked, 3);
    make_table("Parcels" + s, tracked, 3);
    std::shared_ptr<Relationship_class> relationship = create(
        make_class("Shares" + s, "Owners" + s, "Parcels" + s, Cardinality::many_to_many, true));
    // A lambda, so that the same query reads the value before and after the inserts.
    const auto generator = [&]() {
      return value("select g.base_id from GDB_RowIDGenerators g join GDB_TableRegistry r on "
                   "r.registration_id = g.registration_id where r.table_name = 'Shares" +
                   s + "'");
    };
    // Read after the class is made, so ids used up by its creation do not count. The value is the
    // next id to hand out: the first tracked row gets start itself, and after three rows it stands
    // at start + 3. Many-to-many makes each call an insert.
    const long long start = std::stoll(generator());
    for (long long k = 1; k <= 3; ++k)
      relationship->create_relationship(k, 1);
    EXPECT_EQ(std::to_string(start + 3), generator()) << s;
    if (tracked) {
      // The tracked rows carry the ids the generator handed out.
      EXPECT_EQ((std::vector<std::string>{std::to_string(start), std::to_string(start + 1),
                                          std::to_string(start + 2)}),
                rows("select RID from SharesT_evw order by RID"));
    }
  }
}

// A tracked destination is written through its edit view: the relation is
// a new version the change queries see, and the one-to-one test counts
// current rows only.
TEST_F(Relationship_rows, simple_classes_write_tracked_tables_as_new_versions)
{
  make_table("Owners", true, 2);
  make_table("Parcels", true, 2);
  std::shared_ptr<Relationship_class> relationship =
      create(make_class("Owns", "Owners", "Parcels", Cardinality::one_to_one, false));
  relationship->create_relationship(1, 1);
  relationship->delete_relationship(1, 1);
  // The superseded version of parcel 1 still holds owner 1's key in the base table. Counting it
  // would refuse this call as a second relation of owner 1.
  EXPECT_NO_THROW(relationship->create_relationship(1, 2));
  // Parcel 1: made, related, unrelated; each an archived or current version.
  EXPECT_EQ("3", value("select count(*) from Parcels where OBJECTID = 1"));
  EXPECT_EQ((std::vector<std::string>{"1:-", "2:1"}), links("Owners_evw", "Parcels_evw"));
}

TEST_F(Relationship_rows, related_rows_match_the_hand_written_join)
{
  make_table("Owners", false, 6);
  make_table("Parcels", false, 8);
  std::shared_ptr<Relationship_class> relationship =
      create(make_class("Shares", "Owners", "Parcels", Cardinality::many_to_many, true));
  // Owner 4 is left without a relation, and parcels 1 and 8 have two owners each, so the query
  // meets empty, single and multiple matches in both directions.
  for (const auto& pair : std::vector<std::pair<long long, long long>>{
           {1, 1}, {1, 2}, {2, 2}, {3, 5}, {3, 6}, {3, 7}, {5, 8}, {6, 1}, {6, 8}})
    relationship->create_relationship(pair.first, pair.second, {{"Share", 0.1 * pair.second}});
  // Written out by the hand join of tests/data/related_rows.sql over the
  // file kept here (see the README there for the command).
  if (const char* keep = std::getenv("GAVLIN_KEEP_RELATED_ROWS"))
    db_->execute_sql_("vacuum into '" + std::string(keep) + "'");
  const std::vector<std::string> expected =
      storage_test::lines_of(storage_test::read_data_file("related_rows.expected"));
  // An empty expectation would let both comparisons hold without proving anything. The same lines
  // are checked against the join first and against get_related afterwards, so neither result is
  // measured only by itself.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, rows(storage_test::read_data_file("related_rows.sql")));

  const std::vector<long long> ids{1, 3, 4, 6};
  // The table name is given quoted and in capitals, and still finds Owners; the columns keep the
  // original spelling. Ids 2 and 5 are left out although they have relations, so their parcels
  // must not appear.
  Cursor related = relationship->get_related("\"OWNERS\"", ids);
  std::vector<std::string> pairs;
  while (related.next())
    pairs.push_back(std::to_string(static_cast<long long>(related["Owners.OBJECTID"])) + "|" +
                    std::to_string(related.get_id()) + "|" +
                    static_cast<std::string>(related["NAME"]));
  // The query promises no order, so the lines are sorted before comparing. Sorting as text is
  // enough because the ids have one digit.
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(expected, pairs);

  // From the other side, with a filter on the origin rows.
  Query_filter filter;
  // Both tables have a NAME field, and the unqualified name means the rows being fetched, here the
  // owners. Parcel 1 has owners 1 and 6, parcel 8 has 5 and 6; without owner 6, 1>1 and 8>5
  // remain.
  filter.set_where_clause("NAME <> 'Owners6'");
  Cursor back = relationship->get_related("Parcels", {1, 8}, filter);
  std::vector<std::string> origins;
  while (back.next())
    origins.push_back(std::to_string(static_cast<long long>(back["Parcels.OBJECTID"])) + ">" +
                      std::to_string(back.get_id()));
  std::sort(origins.begin(), origins.end());
  EXPECT_EQ((std::vector<std::string>{"1>1", "8>5"}), origins);

  // An empty list means no rows, not all of them. Below, 4 exists without relations and 99 does
  // not exist; both simply yield nothing.
  EXPECT_FALSE(relationship->get_related("Owners", {}).next());
  EXPECT_FALSE(relationship->get_related("Owners", {4, 99}).next());
}

TEST_F(Relationship_rows, long_id_lists_are_bound_whole)
{
  make_table("Owners", false, 0);
  make_table("Parcels", false, 0);
  // The GlobalIDs are built from the object id in hexadecimal, so 30000 gives 00007530, and the
  // last digit keeps owners and parcels apart. Each parcel takes the GlobalID of the owner with
  // its own number, so the relations exist before the class is made and owner n belongs to parcel
  // n.
  db_->execute_sql_("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                    "30000) insert into Owners (OBJECTID, GlobalID) select i, "
                    "printf('{%08X-0000-4000-8000-000000000000}', i) from n;"
                    "insert into Parcels (OBJECTID, GlobalID, OwnerGUID) select OBJECTID, "
                    "printf('{%08X-0000-4000-8000-000000000001}', OBJECTID), GlobalID from Owners;"
                    // Without it every owner would scan all parcels.
                    "create index ParcelOwners on Parcels (OwnerGUID)");
  std::shared_ptr<Relationship_class> relationship =
      create(make_class("Owns", "Owners", "Parcels", Cardinality::one_to_many, false));
  std::vector<long long> ids;
  // Only odd ids are taken, so the list has gaps and could not be replaced by a range. That makes
  // 15000 ids, each with exactly one parcel.
  for (long long id = 1; id <= 30000; id += 2)
    ids.push_back(id);
  Cursor related = relationship->get_related("Owners", ids);
  long long count = 0;
  bool paired = true;
  while (related.next()) {
    ++count;
    // The pairs are gathered into one flag to avoid thousands of separate messages. The count
    // shows that no id was lost, and the flag shows that each parcel came with its own owner.
    paired = paired && related.get_id() == static_cast<long long>(related["Owners.OBJECTID"]);
  }
  EXPECT_EQ(15000, count);
  EXPECT_TRUE(paired);
}

TEST_F(Relationship_rows, the_destination_side_of_a_simple_class_names_its_placeholder)
{
  make_table("Owners", false, 2);
  std::shared_ptr<Table> parcels = make_table("Parcels", false, 3);
  std::shared_ptr<Relationship_class> relationship =
      create(make_class("Owns", "Owners", "Parcels", Cardinality::one_to_many, false));
  relationship->create_relationship(2, 3);
  relationship->create_relationship(2, 1);
  // The call goes through the destination table and names the class, so the table must work out
  // which end it is and fetch owners for parcels.
  Cursor owners = parcels->get_related("Owns", {1, 2, 3});
  std::vector<std::string> found;
  while (owners.next())
    found.push_back(std::to_string(static_cast<long long>(owners["Parcels.OBJECTID"])) + ">" +
                    static_cast<std::string>(owners["NAME"]));
  std::sort(found.begin(), found.end());
  // Owner 2 comes back once per parcel, not once overall, and the unrelated parcel 2 adds no row.
  EXPECT_EQ((std::vector<std::string>{"1>Owners2", "3>Owners2"}), found);
  // Placeholder columns read back as the source's qualified field names;
  // the source's GlobalID comes along too.
  owners.reset();
  // After the reset the cursor stands before its first row again, so it must be advanced before a
  // field can be read.
  ASSERT_TRUE(owners.next());
  EXPECT_FALSE(static_cast<std::string>(owners["Parcels.GlobalID"]).empty());

  EXPECT_THROW(parcels->get_related("Nowhere", {1}), Item_not_found_exception);
  // The LL suffix picks the lookup by number instead of by name; an unknown number raises the same
  // exception as an unknown name.
  EXPECT_THROW(parcels->get_related(7LL, {1}), Item_not_found_exception);
  EXPECT_TRUE(make_table("Alone", false, 0)->get_relationship_classes().empty());
}

TEST_F(Relationship_rows, a_class_of_a_table_to_itself_relates_its_rows)
{
  make_table("Loops", false, 3);
  std::shared_ptr<Relationship_class> relationship =
      create(make_class("LoopLoops", "Loops", "Loops", Cardinality::one_to_many, false));
  relationship->create_relationship(1, 2);
  relationship->create_relationship(1, 3);
  // Row 2 is passed although it is only a destination. Were the ids also matched against that
  // side, the result would contain 2>1 as well; the query treats them as origins.
  Cursor related = relationship->get_related("Loops", {1, 2});
  std::vector<std::string> found;
  while (related.next())
    found.push_back(std::to_string(static_cast<long long>(related["Loops.OBJECTID"])) + ">" +
                    std::to_string(related.get_id()));
  std::sort(found.begin(), found.end());
  EXPECT_EQ((std::vector<std::string>{"1>2", "1>3"}), found);
}

// The filter's spatial test applies to the related rows, one by one.
TEST_F(Relationship_rows, a_spatial_filter_selects_among_the_related_rows)
{
  make_table("Owners", false, 1);
  Table_definition sites = storage_test::feature_class("Sites", false, 513);
  sites.add_field(Field_definition("OwnerGUID", Value_type::GUID, Field_definition::nullable, 0),
                  Create_option::fail_existing);
  std::shared_ptr<Table> table = Table_schema::create(db_, sites, Create_option::fail_existing);
  for (int i = 1; i <= 4; ++i)
    table->insert({{"NAME", "s" + std::to_string(i)},
                   {"SHAPE", std::shared_ptr<Geometry::Geometry>(new Geometry::Point(i, i))}});
  std::shared_ptr<Relationship_class> relationship =
      create(make_class("OwnerSites", "Owners", "Sites", Cardinality::one_to_many, false));
  // Site 3 is left unrelated although it lies inside the envelope used below, so a spatial search
  // over the whole table would wrongly return it.
  for (long long site : {1LL, 2LL, 4LL})
    relationship->create_relationship(1, site);
  Query_filter near;
  near.set_search_envelope(std::make_shared<Geometry::Envelope>(1.5, 1.5, 4.5, 4.5));
  Cursor related = relationship->get_related("Owners", {1}, near);
  std::vector<long long> found;
  while (related.next())
    found.push_back(related.get_id());
  std::sort(found.begin(), found.end());
  // Sites are points at (i, i): site 1 lies outside 1.5 to 4.5, and of 2, 3 and 4 inside, 3 has no
  // owner. Only 2 and 4 meet both conditions.
  EXPECT_EQ((std::vector<long long>{2, 4}), found);
  Query_filter areas;
  // A list of several envelopes is refused for related rows. Sites 1 and 4 would fall within these
  // two, so the refusal is not about an empty result, and it comes from the call itself before a
  // row is read.
  areas.set_search_envelopes({Geometry::Envelope(0, 0, 1, 1), Geometry::Envelope(3, 3, 5, 5)});
  EXPECT_THROW(relationship->get_related("Owners", {1}, areas), Invalid_argument_exception);
}

} // namespace
