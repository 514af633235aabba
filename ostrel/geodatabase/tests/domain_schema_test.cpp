// Domains as items of a geodatabase: one live object per name through the
// domain cache, creation with each option, updates and renames that reach
// the tables using a domain, deletion, and the refusals that must leave
// the file unchanged.
#include "catalog_fixture.h"

#include "geodatabase/domain_schema.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/item_cache.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <gtest/gtest.h>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using catalog_test::table;
using Strings = std::vector<std::string>;
using storage_test::Sql_log;

namespace {

// The lower bound is fixed at 0 and max alone varies, so depth() and depth(50) share the name
// Depth yet differ as definitions. The tests on open_existing, overwriting and updating rely on
// that pair. Both bounds are passed as doubles to match float64.
Range_domain depth(double max = 100)
{
  Range_domain domain("Depth", Value_type::float64);
  domain.set_min_value(Row_value(0.0));
  domain.set_max_value(Row_value(max));
  return domain;
}

// At least one code is needed for a domain that is to be stored: creating a coded domain without
// codes is refused, as the refusals test below shows.
Coded_value_domain kinds()
{
  Coded_value_domain domain("Kinds", Value_type::int32);
  domain.add_code(Row_value(1), "One");
  domain.add_code(Row_value(2), "Two");
  return domain;
}

class Domain_schema_test : public catalog_test::Catalog_test {
protected:
  // A table whose Level field names the domain by default, and (when
  // asked) its Reading field for subtype 2 of Kind.
  void register_user(const std::string& name, const std::string& domain, bool for_subtype)
  {
    Table_definition user = table(name, true);
    user.add_field(Field_definition("Kind", Value_type::int32, 0), Create_option::fail_existing);
    user.add_field(Field_definition("Level", Value_type::float64, 0), Create_option::fail_existing);
    user.add_field(Field_definition("Reading", Value_type::float64, 0),
                   Create_option::fail_existing);
    // get_field is read into a local copy, so naming the domain changes nothing in the table
    // definition until alter_field hands the copy back.
    Field_definition level = user.get_field("Level");
    level.set_domain(domain);
    user.alter_field(level);
    if (for_subtype) {
      // Reading names the domain for subtype 2 alone. Its own default stays empty, so a test that
      // asks for Reading under subtype 2 is looking at the subtype entry and cannot be satisfied
      // by a default.
      user.enable_subtypes("Kind", 1, "First");
      user.add_subtype(2, "Second");
      Field_definition reading = user.get_field("Reading");
      reading.set_domain_for_subtype(2, domain);
      user.alter_field(reading);
    }
    register_table(user);
    // A fatal assertion leaves only this helper, not the calling test, and requires a function
    // returning void. It confirms that the reference was really stored, since the later checks for
    // an empty name would otherwise pass without proving anything.
    ASSERT_EQ(domain, domain_of(name, "Level"));
    if (for_subtype) {
      ASSERT_EQ(domain, domain_of(name, "Reading", 2));
    }
  }
  // Subtype 0 stands for the field's default domain, so this helper cannot ask for an entry stored
  // under a subtype code of 0.
  std::string domain_of(const std::string& table, const std::string& field, int subtype = 0)
  {
    const Table_definition described = db_->describe<Table>(table);
    const Field_definition found = described.get_field(field);
    return subtype == 0 ? found.get_domain() : found.get_domain_for_subtype(subtype);
  }
  // Condenses the stored domains into one string of name and definition length pairs. An added,
  // removed or renamed domain changes it, as does a definition of another length, so comparing it
  // before and after a refused call shows whether rows were touched.
  std::string domain_rows() const
  {
    return value("select group_concat(Name || '=' || length(Definition)) from GDB_Items where "
                 "Type in ('{C29DA988-8C3E-45F7-8B5C-18E51EE7BEB4}', "
                 "'{8C368B12-A12E-4C7E-9638-C9C64E69E98F}')");
  }
};

TEST_F(Domain_schema_test, one_live_object_per_name_until_the_last_holder_lets_go)
{
  Details::Domain_schema::create(db_, depth(), Create_option::fail_existing);
  std::shared_ptr<Domain> first = Details::Domain_schema::describe(db_, "Depth");
  // The log starts after the domain has been created and described once, so statements from those
  // two calls are not counted.
  Sql_log log(handle());
  for (const char* name : {"Depth", "DEPTH", "\"Depth\""})
    EXPECT_EQ(first, Details::Domain_schema::describe(db_, name)) << name;
  EXPECT_EQ(first, Details::Range_domain_schema::describe(db_, "depth"));
  // Served from the cache: no statement ran.
  EXPECT_EQ(Strings{}, log.statements());

  const Domain* address = first.get();
  // The weak pointer watches the object without keeping it alive. Since first is the only owner
  // the test has, expiry after the reset proves that the cache holds no owning reference of its
  // own.
  std::weak_ptr<Domain> gone = first;
  first.reset();
  EXPECT_TRUE(gone.expired());
  std::shared_ptr<Domain> again = Details::Domain_schema::describe(db_, "Depth");
  // The log was empty up to here, so a count of one means that describing the domain afresh cost a
  // single statement.
  EXPECT_EQ(1u, log.statements().size());
  EXPECT_EQ(Item_type::range_domain_item_type, again->get_item_type());
  EXPECT_EQ(4, again->get_dataset_id());
  (void)address;
}

TEST_F(Domain_schema_test, each_kind_is_described_only_under_its_own_type)
{
  Details::Domain_schema::create(db_, kinds(), Create_option::fail_existing);
  // Keeping this object alive means the wrong-kind lookup that follows meets a live entry under
  // the same name. It must still be refused, as a coded domain cannot be handed out as a
  // Range_domain.
  std::shared_ptr<Domain> live = Details::Domain_schema::describe(db_, "Kinds");
  EXPECT_THROW(Details::Range_domain_schema::describe(db_, "Kinds"), Item_not_found_exception);
  EXPECT_EQ(live, Details::Coded_value_domain_schema::describe(db_, "KINDS"));
  EXPECT_EQ(Strings{"Kinds"}, Details::Coded_value_domain_schema::list(db_));
  EXPECT_EQ(Strings{}, Details::Range_domain_schema::list(db_));
  EXPECT_TRUE(Details::Coded_value_domain_schema::exists(db_, "kinds"));
  EXPECT_FALSE(Details::Range_domain_schema::exists(db_, "Kinds"));
  try {
    Details::Domain_schema::describe(db_, "Nothing");
    FAIL() << "unknown domain";
  } catch (const Item_not_found_exception& error) {
    EXPECT_STREQ("Nothing", error.message());
  }
}

TEST_F(Domain_schema_test, creating_an_existing_domain_follows_the_option)
{
  std::shared_ptr<Range_domain> stored =
      Details::Range_domain_schema::create(db_, depth(), Create_option::fail_existing);
  const std::string rows = domain_rows();
  const std::string count = items_count();

  // An equal definition under open_existing yields the very object already live, and the item
  // count shows that no second row was added.
  EXPECT_EQ(stored, Details::Domain_schema::create(db_, depth(), Create_option::open_existing));
  EXPECT_EQ(count, items_count());
  try {
    // Here the name matches but the maximum is 50 against the stored 100. Opening the stored
    // domain would silently give the caller other bounds than it asked for, so the call is
    // refused.
    Details::Domain_schema::create(db_, depth(50), Create_option::open_existing);
    FAIL() << "a different domain under the name";
  } catch (const Item_already_exists_exception& error) {
    EXPECT_EQ(3054u, error.code());
  }
  EXPECT_THROW(Details::Domain_schema::create(db_, depth(50), Create_option::fail_existing),
               Common::Sqlite_exception);
  EXPECT_EQ(rows, domain_rows());
  EXPECT_EQ(count, items_count());
  expect_sound_file();
}

TEST_F(Domain_schema_test, a_replacement_is_the_object_later_descriptions_return)
{
  // The old object is held to the end, so the replacement has to displace a live cache entry and
  // not merely fill an expired one.
  std::shared_ptr<Domain> old =
      Details::Domain_schema::create(db_, depth(), Create_option::fail_existing);
  register_user("Wells", "Depth", true);
  // The new domain has the same name as the old, yet Wells does not pick it up. Overwriting drops
  // the references as a deletion does, whereas update keeps them.
  std::shared_ptr<Domain> replaced =
      Details::Domain_schema::create(db_, depth(50), Create_option::overwrite_existing);
  EXPECT_EQ(replaced, Details::Domain_schema::describe(db_, "Depth"));
  EXPECT_EQ(Row_value(50.0), std::static_pointer_cast<Range_domain>(replaced)->get_max_value());
  // The object handed out before keeps what it held.
  EXPECT_NE(old, replaced);
  EXPECT_EQ(Row_value(100.0), std::static_pointer_cast<Range_domain>(old)->get_max_value());
  // The table no longer names the domain that was replaced.
  EXPECT_EQ("", domain_of("Wells", "Level"));
  EXPECT_EQ("", domain_of("Wells", "Reading", 2));
  expect_sound_file();
}

TEST_F(Domain_schema_test, deleting_a_domain_clears_every_field_and_subtype_entry)
{
  Details::Domain_schema::create(db_, depth(), Create_option::fail_existing);
  Details::Domain_schema::create(db_, kinds(), Create_option::fail_existing);
  register_user("Wells", "Depth", true);
  register_user("Pipes", "Kinds", false);
  std::shared_ptr<Domain> held = Details::Domain_schema::describe(db_, "Depth");

  // The lower case spelling must find the stored Depth. Pipes uses another domain, so it shows
  // that only fields naming the deleted one are cleared.
  Details::Domain_schema::delete_item(db_, "depth");
  EXPECT_EQ("", domain_of("Wells", "Level"));
  EXPECT_EQ("", domain_of("Wells", "Reading", 2));
  EXPECT_EQ("Kinds", domain_of("Pipes", "Level"));
  EXPECT_FALSE(Details::Range_domain_schema::exists(db_, "Depth"));
  EXPECT_THROW(Details::Domain_schema::describe(db_, "Depth"), Item_not_found_exception);
  EXPECT_EQ(Row_value(100.0), std::static_pointer_cast<Range_domain>(held)->get_max_value());
  // The stored table no longer links the domain.
  EXPECT_EQ(
      0u, catalog().get_related_items_destinations({Item_type::domain_item_type, "Depth"}).size());
  expect_sound_file();

  // The snapshots are taken after the successful deletion, so they measure the failed one alone.
  const std::string rows = domain_rows();
  const std::string count = items_count();
  EXPECT_THROW(Details::Domain_schema::delete_item(db_, "Nothing"), Item_not_found_exception);
  EXPECT_EQ(rows, domain_rows());
  EXPECT_EQ(count, items_count());
}

TEST_F(Domain_schema_test, a_rename_follows_into_every_table_that_used_the_domain)
{
  Details::Domain_schema::create(db_, depth(), Create_option::fail_existing);
  register_user("Wells", "Depth", true);
  register_user("Bores", "Depth", false);
  std::shared_ptr<Domain> held = Details::Domain_schema::describe(db_, "Depth");

  // update is given no old name, so the domain itself has to carry it: it is built as Depth and
  // renamed afterwards.
  Range_domain renamed = depth(80);
  renamed.set_name("Depth_m");
  Details::Domain_schema::update(db_, renamed);
  EXPECT_EQ("Depth_m", domain_of("Wells", "Level"));
  EXPECT_EQ("Depth_m", domain_of("Wells", "Reading", 2));
  EXPECT_EQ("Depth_m", domain_of("Bores", "Level"));
  EXPECT_EQ((Strings{"Depth_m"}), Details::Range_domain_schema::list(db_));
  // Wells names the domain twice, in Level and in the subtype entry of Reading, but must be
  // related to it once. The comparison also fixes the order, which is that of registration.
  std::vector<std::string> users;
  for (const auto& related :
       catalog().get_related_items_destinations({Item_type::domain_item_type, "Depth_m"}))
    users.push_back(related.item.name);
  EXPECT_EQ((Strings{"Wells", "Bores"}), users);
  // The live object is left alone; the new name describes the new one.
  EXPECT_EQ("Depth", held->get_name());
  std::shared_ptr<Range_domain> current = Details::Range_domain_schema::describe(db_, "depth_m");
  EXPECT_NE(held, current);
  EXPECT_EQ(Row_value(80.0), current->get_max_value());
  expect_sound_file();
}

TEST_F(Domain_schema_test, an_update_in_place_refreshes_the_description_and_touches_no_table)
{
  Details::Domain_schema::create(db_, depth(), Create_option::fail_existing);
  register_user("Wells", "Depth", false);
  std::shared_ptr<Domain> held = Details::Domain_schema::describe(db_, "Depth");
  // The item is stored under its qualified name, main.Wells, though it was registered as Wells.
  // The whole definition text is kept so that any rewrite that alters it shows up.
  const std::string wells = value("select Definition from GDB_Items where Name = 'main.Wells'");
  Details::Domain_schema::update(db_, depth(70));
  EXPECT_EQ(Row_value(70.0), Details::Range_domain_schema::describe(db_, "Depth")->get_max_value());
  EXPECT_EQ(Row_value(100.0), std::static_pointer_cast<Range_domain>(held)->get_max_value());
  EXPECT_EQ(wells, value("select Definition from GDB_Items where Name = 'main.Wells'"));
}

TEST_F(Domain_schema_test, refusals_leave_the_catalog_as_it_was)
{
  Details::Domain_schema::create(db_, depth(), Create_option::fail_existing);
  const std::string rows = domain_rows();
  const std::string count = items_count();
  // This domain takes the stored name but is of the other kind. An update may change the
  // definition, not turn a range domain into a coded one.
  Coded_value_domain other_kind("Depth", Value_type::int32);
  other_kind.add_code(Row_value(1), "One");
  EXPECT_THROW(Details::Domain_schema::update(db_, other_kind), Wrong_item_type_exception);
  EXPECT_THROW(Details::Domain_schema::create(db_, Coded_value_domain("Empty", Value_type::int32),
                                              Create_option::fail_existing),
               Invalid_argument_exception);
  // With overwriting, the check for missing codes has to take effect before the stored domain is
  // lost. Otherwise the refusal would leave no Depth at all.
  EXPECT_THROW(Details::Domain_schema::create(db_, Coded_value_domain("Depth", Value_type::int32),
                                              Create_option::overwrite_existing),
               Invalid_argument_exception);
  EXPECT_TRUE(Details::Range_domain_schema::exists(db_, "Depth"));
  EXPECT_EQ(rows, domain_rows());
  EXPECT_EQ(count, items_count());
}

TEST(Item_cache, entries_are_shared_by_names_that_differ_in_case_or_quotes_and_expire)
{
  Cache<Domain> cache;
  auto first = std::make_shared<Range_domain>("Depth", Value_type::int32);
  cache.add("Depth", first);
  auto second = std::make_shared<Range_domain>("Depth", Value_type::int32);
  // Adding does not displace a live entry: the quoted upper case name leads to the slot first
  // occupies, so first stays. Only replace swaps it.
  cache.add("\"DEPTH\"", second);
  EXPECT_EQ(first, cache.get("depth").lock());
  cache.replace("DEPTH", second);
  EXPECT_EQ(second, cache.get("Depth").lock());
  second.reset();
  EXPECT_TRUE(cache.get("Depth").expired());
  // An expired entry counts as free, so a plain add succeeds here where it had no effect on a live
  // one.
  cache.add("Depth", first);
  EXPECT_EQ(first, cache.get("Depth").lock());
  // first is still held, so the expired result below comes from the removal and not from the end
  // of the object's life.
  cache.erase("DEPTH");
  EXPECT_TRUE(cache.get("Depth").expired());
}

} // namespace
