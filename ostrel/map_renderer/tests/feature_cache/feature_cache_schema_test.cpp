// Tables made from service descriptions: the fields, domains, subtypes,
// defaults and editor tracking of the wells fixture as the stored table
// describes them, the refusals that must write nothing, and the value
// conversion shared by domains, defaults and imports.
#include "feature_cache_fixture.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/domain_schema.h"
#include "geodatabase/table.h"

#include "common/date_time.h"

#include "geometry/point.h"

#include <functional>

#include <boost/uuid/string_generator.hpp>

using namespace feature_cache_test;
using namespace Wexo_ostrel;
namespace gdb = Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Map_renderer::get_row_value;

namespace {

// The text is spliced in raw as the value of one member, so it must be complete JSON: 12 gives a
// number, while a string has to bring its own quotes, as in "\"12\"".
Common::JSON_value_ptr json_value(const std::string& text)
{
  Common::JSON_object holder("{\"v\":" + text + "}");
  return holder.get_JSON_value("v");
}

// The attributes of a description's first template.
Common::JSON_object& template_attributes(const Common::JSON_object& layer)
{
  // The first template has to be an object, because a failed cast gives a null pointer that the
  // return line would follow. The reference leads into the description itself, so a value put
  // through it is part of what insert_feature_source later reads; the layer must outlive it.
  auto first = std::dynamic_pointer_cast<Common::JSON_object>(
      layer.get_JSON_array("templates")->get_JSON_value(0));
  return *first->get_JSON_object("prototype")->get_JSON_object("attributes");
}

// Gives each test one empty, non-temporary cache. A test that wants to read the closed file closes
// the cache itself and leaves cache_ null, which TearDown allows for.
class Feature_cache_schema : public Cache_test {
protected:
  void SetUp() override
  {
    Cache_test::SetUp();
    file_ = path("schema.geodatabase");
    cache_ = Feature_cache::create(file_, false);
  }
  void TearDown() override
  {
    if (cache_) {
      // The database pointer is fetched first because it can only be had through the cache. The
      // cache then lets go of it before the connection is closed.
      auto db = cache_->get_database();
      cache_.reset();
      gdb::close(db);
    }
    // Comes last, since it deletes the folder that holds the database file.
    Cache_test::TearDown();
  }
  std::string file_;
  std::shared_ptr<Feature_cache> cache_;
};

TEST_F(Feature_cache_schema, the_wells_description_becomes_its_table)
{
  // No spatial reference is passed, so the one in the description's extent is used.
  cache_->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
  const auto& source = cache_->get_feature_sources().at(0);
  EXPECT_EQ(source->get_oid_field_name(), "OBJECTID");
  EXPECT_EQ(source->get_global_id_field_name(), "GlobalID");
  EXPECT_EQ(source->get_geometry_field_name(), "SHAPE");
  EXPECT_EQ(source->get_capabilities(), 15);
  EXPECT_EQ(source->get_display_name(), "Wells");
  const gdb::Table_definition& definition = source->get_table()->describe();
  EXPECT_TRUE(definition.get_attachments_enabled());
  // The service's geometry field adds none of its own.
  EXPECT_EQ(definition.get_field_name(gdb::Value_type::geometry), "SHAPE");
  EXPECT_THROW(definition.get_field("Shape_"), std::exception);

  EXPECT_FALSE(definition.get_field("OBJECTID").get_editable());
  EXPECT_TRUE(definition.get_field("Name").get_editable());
  EXPECT_EQ(definition.get_field("Name").get_width(), 40);
  EXPECT_EQ(definition.get_field("Kind").get_type(), gdb::Value_type::int16);
  EXPECT_EQ(definition.get_field("Depth").get_domain(), "DepthRange");
  EXPECT_EQ(definition.get_field("Status").get_domain(), "StatusCodes");

  // Subtypes: the first is the default, an inherited domain is the field's
  // own, the other subtype's own domain is kept.
  EXPECT_EQ(definition.get_subtype_field(), "Kind");
  EXPECT_EQ(definition.get_default_subtype(), 1);
  EXPECT_TRUE(definition.get_subtype_exists(2));
  // Subtype 1 inherits, so asking by subtype answers with the field's own domain. Subtype 2
  // answers OilDepth for Depth, although the field itself carries DepthRange.
  EXPECT_EQ(definition.get_field("Status").get_domain_for_subtype(1), "StatusCodes");
  EXPECT_EQ(definition.get_field("Depth").get_domain_for_subtype(2), "OilDepth");
  EXPECT_EQ(static_cast<double>(definition.get_field("Depth").get_default_value_for_subtype(1)),
            40.0);

  // Defaults from the first template with attributes; a null sets none.
  EXPECT_EQ(static_cast<std::string>(definition.get_field("Name").get_default_value()), "new well");
  // The template holds a null here, which must stay different from a default of zero or of an
  // empty text.
  EXPECT_TRUE(definition.get_field("Status").get_default_value().is_null());
  // The template's date is in milliseconds since 1970: 86400000 is 24 * 3600 * 1000, so the
  // default is the start of 2 January 1970, and it must survive the trip through Date_time to the
  // millisecond.
  EXPECT_EQ(static_cast<Common::Date_time>(definition.get_field("Drilled").get_default_value())
                .to_unix_milliseconds(),
            86400000);

  EXPECT_EQ(definition.get_creator_field(), "Creator");
  EXPECT_EQ(definition.get_edit_time_field(), "Edited");
  EXPECT_EQ(definition.get_field("Created").get_type(), gdb::Value_type::date);

  // A range of three elements keeps the first two.
  auto db = cache_->get_database();
  // The domain reads below use the cache's connection directly, which has no mutex of SQLite's, so
  // the lock is held until the test body ends. It is released before TearDown closes the database.
  const auto connection = cache_->lock_connection();
  const auto depth = gdb::Details::Range_domain_schema::describe(db, "DepthRange");
  EXPECT_EQ(static_cast<double>(depth->get_min_value()), 0.0);
  EXPECT_EQ(static_cast<double>(depth->get_max_value()), 5000.0);
  EXPECT_EQ(gdb::Details::Coded_value_domain_schema::describe(db, "StatusCodes")
                ->get_codes_and_values()
                .size(),
            2u);
}

TEST_F(Feature_cache_schema, a_domain_of_another_source_is_reused_unchanged)
{
  // Both sources come from the same fixture and so name the same domains. Only the table name and
  // the id differ, because a second Wells table would clash with the first.
  cache_->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
  auto springs = json_fixture("wells_layer.json");
  springs->put_pair_string("name", "Springs");
  springs->put_pair_int32("id", 9);
  cache_->insert_feature_source(springs, 1, nullptr);
  auto db = cache_->get_database();
  // Closing here leaves cache_ null, so TearDown does not close the database a second time.
  cache_.reset();
  gdb::close(db);
  // A second copy of the domain would make this count 2.
  EXPECT_EQ(rows_of(file_, "select count(*) from GDB_Items where Name = 'DepthRange'"),
            std::vector<std::string>{"1"});
}

TEST_F(Feature_cache_schema, the_table_of_an_integer_oid_and_empty_subtypes)
{
  // This description names its object id FID and has no geometry, so the geometry field name is
  // empty rather than an error. Its empty list of subtypes must leave subtypes switched off
  // instead of asking for a subtype field.
  cache_->insert_data_source(json_fixture("inspections_table.json"), 0);
  const auto& source = cache_->get_data_sources().at(0);
  EXPECT_EQ(source->get_oid_field_name(), "FID");
  EXPECT_EQ(source->get_geometry_field_name(), "");
  EXPECT_EQ(source->get_capabilities(), 15);
  EXPECT_FALSE(source->get_table()->describe().get_subtypes_enabled());
}

// Descriptions that must be refused before anything is written.
TEST_F(Feature_cache_schema, refused_descriptions_write_nothing)
{
  // Each case damages a fresh copy of the wells description in one way and names the exact message
  // expected. The message is compared, not just the fact of an exception, so that a case cannot
  // pass because of some other fault in the description.
  struct Case {
    const char* what;
    std::function<void(Common::JSON_object&)> change;
    const char* message;
  } cases[] = {
      {"no spatial reference", [](Common::JSON_object& j) { j.remove_pair("extent"); },
       "A spatial reference is required."},
      {"types without a type field",
       [](Common::JSON_object& j) { j.put_pair_string("typeIdField", ""); },
       "Subtype field name is is required for subtypes."},
      {"a one-element range",
       [](Common::JSON_object& j) {
         // The list is the description's own, so the added field becomes part of it; using the
         // size as the index appends. The range holds a minimum but no maximum.
         auto list = j.get_JSON_array("fields");
         auto depth = std::make_shared<Common::JSON_object>(
             "{\"name\":\"Low\",\"type\":\"wexoFieldTypeDouble\",\"alias\":\"Low\","
             "\"domain\":{\"type\":\"range\",\"name\":\"LowRange\",\"range\":[1]}}");
         list->put_element(list->size(), depth);
       },
       "Invalid JSON."},
      {"an unknown field type",
       [](Common::JSON_object& j) {
         // The field is complete except for its type name, so the type is the only thing that can
         // be refused.
         auto list = j.get_JSON_array("fields");
         list->put_element(
             list->size(),
             std::make_shared<Common::JSON_object>(
                 "{\"name\":\"X\",\"type\":\"wexoFieldTypeInteger128\",\"alias\":\"X\"}"));
       },
       "Invalid JSON."},
      {"an unknown geometry type",
       [](Common::JSON_object& j) { j.put_pair_string("geometryType", "wexoGeometryBezier"); },
       "Invalid JSON."},
      {"relationships as an object",
       [](Common::JSON_object& j) {
         // An empty object takes the place of the list, so the wrong kind of value is refused even
         // though it holds nothing.
         j.put_pair("relationships", std::make_shared<Common::JSON_object>());
       },
       "Invalid JSON."},
  };
  // Both helpers read through a connection of their own, so they show what was committed to the
  // file and not what the cache believes. The first sees tables and indexes, the second the
  // catalog's entries.
  const auto tables = [&] {
    return rows_of(file_, "select name from sqlite_master order by name");
  };
  const auto items = [&] { return rows_of(file_, "select Name from GDB_Items order by Name"); };
  const auto tables_before = tables();
  const auto items_before = items();
  for (const Case& c : cases) {
    // Parsed again for each case, so that the changes do not add up.
    auto layer = json_fixture("wells_layer.json");
    c.change(*layer);
    // Had the insert been accepted, message_of would return "no exception" and the comparison
    // would fail as well.
    EXPECT_EQ(message_of([&] { cache_->insert_feature_source(layer, 0, nullptr); }), c.message)
        << c.what;
    // A refusal must leave three things alone: the cache's list of sources, the tables in the file
    // and the catalog entries.
    EXPECT_TRUE(cache_->get_feature_sources().empty()) << c.what;
    EXPECT_EQ(tables(), tables_before) << c.what;
    EXPECT_EQ(items(), items_before) << c.what;
  }
  // A given reference stands in for the description's.
  auto layer = json_fixture("wells_layer.json");
  // The same removal as in the first case, now with a reference passed in. It also shows that the
  // refusals above left the cache usable and the table name Wells free.
  layer->remove_pair("extent");
  cache_->insert_feature_source(layer, 0, Geometry::Spatial_reference::create(3857));
  EXPECT_EQ(cache_->get_feature_sources().at(0)->get_spatial_reference()->get_ID(), 3857);
}

TEST_F(Feature_cache_schema, a_given_spatial_reference_wins_over_the_extent)
{
  // The fixture's extent is in 4326, so an answer of 32632 can only come from the argument.
  cache_->insert_feature_source(json_fixture("wells_layer.json"), 0,
                                Geometry::Spatial_reference::create(32632));
  EXPECT_EQ(cache_->get_feature_sources().at(0)->get_spatial_reference()->get_ID(), 32632);
  // A layer without a geometry type has no geometry field.
  auto plain = json_fixture("wells_layer.json");
  // The extent stays in place, so it is the missing geometry type alone that makes this a table
  // without geometry. The new name keeps it clear of the Wells table, and position 1 appends it.
  plain->remove_pair("geometryType");
  plain->put_pair_string("name", "Plain");
  cache_->insert_feature_source(plain, 1, nullptr);
  EXPECT_EQ(cache_->get_feature_sources().at(1)->get_geometry_type(), 0);
  EXPECT_EQ(cache_->get_feature_sources().at(1)->get_geometry_field_name(), "");
}

// The owner default of the assets fixture written braced, dashed and as
// 32 digits: the same GUID is kept, read back from the file after a
// reopen, and fills rows that leave the field out.
TEST_F(Feature_cache_schema, guid_defaults_in_any_form_are_one_stored_guid)
{
  // python3 -c "import uuid; print('{%s}' %
  // str(uuid.UUID('6ba7b8109dad11d180b400c04fd430c8')).upper())"
  const std::string owner_text = "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}";
  // python3 -c "import uuid; print('{%s}' %
  // str(uuid.UUID('7c9e6679742540de944be07fc1f90ae7')).upper())"
  const std::string valve_text = "{7C9E6679-7425-40DE-944B-E07FC1F90AE7}";
  const auto owner = boost::uuids::string_generator()(owner_text);
  // Numbers the files, so each form starts from an empty database: assets_1, assets_2 and
  // assets_3.
  int round = 0;
  for (const char* form :
       {"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}", "6ba7b810-9dad-11d1-80b4-00c04fd430c8",
        "6BA7B8109DAD11D180B400C04FD430C8"}) {
    SCOPED_TRACE(form);
    const std::string file = path("assets_" + std::to_string(++round) + ".geodatabase");
    auto cache = Feature_cache::create(file, false);
    auto layer = json_fixture("assets_layer.json");
    // Replaces the owner in the parsed description before the insert reads it; everything else
    // stays as in the fixture.
    template_attributes(*layer).put_pair_string("OwnerID", form);
    cache->insert_feature_source(layer, 0, nullptr);
    const auto source = cache->get_feature_sources().at(0);
    {
      const gdb::Table_definition definition = source->get_table()->describe();
      EXPECT_EQ(
          static_cast<boost::uuids::uuid>(definition.get_field("OwnerID").get_default_value()),
          owner);
      // The service's values for the ids are no defaults: every row gets its own.
      EXPECT_TRUE(definition.get_field("GlobalID").get_default_value().is_null());
      EXPECT_TRUE(definition.get_field("OBJECTID").get_default_value().is_null());
    }
    // Two rows that leave the owner out take the default; each has a
    // GlobalID of its own.
    for (double x : {10.0, 20.0}) {
      // The row starts from the table's defaults and only the shape is set, so OwnerID can only
      // come from the stored default.
      gdb::Row_values row = source->get_table()->get_defaults();
      row["SHAPE"] = gdb::Row_value(
          std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(x, 5.0)));
      source->insert_row_(row, false);
    }
    auto db = cache->get_database();
    cache.reset();
    gdb::close(db);

    // One group means both rows hold the same owner text, and the 2 after the bar counts their
    // different GlobalIDs. The text is braced and in upper case whichever form was put in.
    EXPECT_EQ(
        rows_of(file, "select OwnerID, count(distinct GlobalID) from Assets group by OwnerID"),
        std::vector<std::string>{owner_text + "|2"});
    // instr gives a position from 1, or 0 when the text is absent, so each comparison yields 1 or
    // 0 and "1|1" means both were found. The owner is looked for as the field's default and the
    // valve as a subtype's default, both in the definition stored with the table.
    EXPECT_EQ(rows_of(file, "select instr(Definition, '<DefaultValueString>" + owner_text +
                                "</DefaultValueString>') > 0, instr(Definition, '>" + valve_text +
                                "</DefaultValue>') > 0 from GDB_Items where Name = 'main.Assets'"),
              std::vector<std::string>{"1|1"});
    EXPECT_EQ(rows_of(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

    // Read back as GUIDs, the subtype's own default too.
    auto reopened = Feature_cache::open(file, false);
    // These defaults come from the stored definition, since the JSON description is not passed to
    // open.
    const gdb::Table_definition read =
        reopened->get_feature_sources().at(0)->get_table()->describe();
    EXPECT_EQ(read.get_field("OwnerID").get_default_value(), gdb::Row_value(owner));
    // Subtype 2 has a default of its own, which must win over the field's owner default.
    EXPECT_EQ(read.get_field("OwnerID").get_default_value_for_subtype(2),
              gdb::Row_value(boost::uuids::string_generator()(valve_text)));
    auto reopened_db = reopened->get_database();
    reopened.reset();
    gdb::close(reopened_db);
  }
}

TEST_F(Feature_cache_schema, a_guid_default_that_is_no_guid_writes_nothing)
{
  const auto tables_before = rows_of(file_, "select name from sqlite_master order by name");
  for (const char* bad :
       {"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "6ba7b810-9dad-11d1-80b4", "", "6ba7b810x9dad"}) {
    auto layer = json_fixture("assets_layer.json");
    // The texts include one without its closing brace, one cut short and one with a letter where a
    // dash belongs.
    template_attributes(*layer).put_pair_string("OwnerID", bad);
    // This is the message of Boost's string_generator, which reaches the caller unchanged.
    EXPECT_EQ(message_of([&] { cache_->insert_feature_source(layer, 0, nullptr); }),
              "invalid uuid string")
        << bad;
  }
  // A GlobalID text is read too, though it sets no default.
  auto layer = json_fixture("assets_layer.json");
  template_attributes(*layer).put_pair_string("GlobalID", "{0F8FAD5B");
  EXPECT_EQ(message_of([&] { cache_->insert_feature_source(layer, 0, nullptr); }),
            "invalid uuid string");
  EXPECT_TRUE(cache_->get_feature_sources().empty());
  // Compared once after all the refusals, so a table left by any of them would show.
  EXPECT_EQ(rows_of(file_, "select name from sqlite_master order by name"), tables_before);
}

TEST(Feature_cache_values, guid_texts_in_every_accepted_form_give_one_guid)
{
  // python3 -c "import uuid; print(uuid.UUID('{6ba7b810-9dad-11d1-80b4-00c04fd430c8}'))"
  const auto expected = boost::uuids::string_generator()("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  for (const char* text :
       {"\"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}\"", "\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\"",
        "\"6BA7B8109DAD11D180B400C04FD430C8\""}) {
    // The texts carry their own JSON quotes, because json_value splices them in unchanged.
    const gdb::Row_value value = get_row_value(gdb::Value_type::GUID, json_value(text));
    EXPECT_EQ(static_cast<boost::uuids::uuid>(value), expected) << text;
  }
  // The refusals are checked with the globalID type, the acceptances above with GUID, so both
  // types are seen to read their text as a GUID.
  for (const char* text :
       {"\"\"", "\"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8\"", "\"6ba7b810-9dad-11d1\""})
    EXPECT_THROW(get_row_value(gdb::Value_type::globalID, json_value(text)), std::runtime_error)
        << text;
}

TEST(Feature_cache_values, numbers_are_converted_or_refused_never_wrapped)
{
  // Both ends of the 16-bit range must pass. 40000 must be refused: wrapped, it would become 40000
  // - 65536 = -25536.
  EXPECT_EQ(static_cast<short>(get_row_value(gdb::Value_type::int16, json_value("-32768"))),
            -32768);
  EXPECT_EQ(static_cast<short>(get_row_value(gdb::Value_type::int16, json_value("32767"))), 32767);
  EXPECT_THROW(get_row_value(gdb::Value_type::int16, json_value("40000")),
               Common::Out_of_range_exception);
  // Above the 32-bit limit of 2147483647; wrapped, it would read as -294967296. The same number is
  // accepted below as an OID, which is 64 bits wide.
  EXPECT_THROW(get_row_value(gdb::Value_type::int32, json_value("4000000000")),
               Common::Out_of_range_exception);
  EXPECT_EQ(static_cast<long long>(get_row_value(gdb::Value_type::OID, json_value("4000000000"))),
            4000000000LL);
  // 1.5 has an exact binary form, so comparing with == is fair here.
  EXPECT_EQ(static_cast<float>(get_row_value(gdb::Value_type::float32, json_value("1.5"))), 1.5f);
  // 1700000000000 ms after 1970 is Julian day 2460263.4259259... :
  // python3 -c "print(1700000000000/86400000 + 2440587.5)"
  EXPECT_EQ(static_cast<Common::Date_time>(
                get_row_value(gdb::Value_type::date, json_value("1700000000000")))
                .to_unix_milliseconds(),
            1700000000000LL);
  // A JSON null becomes a null value, not 0.
  EXPECT_TRUE(get_row_value(gdb::Value_type::int32, json_value("null")).is_null());
  EXPECT_EQ(static_cast<std::string>(get_row_value(gdb::Value_type::XML, json_value("\"<a/>\""))),
            "<a/>");
  // A number written as a string is refused, not parsed.
  EXPECT_THROW(get_row_value(gdb::Value_type::int32, json_value("\"12\"")),
               Common::Invalid_argument_exception);
  EXPECT_THROW(get_row_value(gdb::Value_type::blob, json_value("1")),
               Common::Not_implemented_exception);
  EXPECT_THROW(get_row_value(gdb::Value_type::geometry, json_value("1")),
               Common::Not_implemented_exception);
  EXPECT_THROW(get_row_value(gdb::Value_type::raster, json_value("1")),
               Common::Not_implemented_exception);
  // A type number the conversion does not know is reported like an unknown field type in a
  // description. The message is compared because the exception's type alone would not tell the
  // cause.
  EXPECT_EQ(message_of([] { get_row_value(static_cast<gdb::Value_type>(15), json_value("1")); }),
            "Invalid JSON.");
}

} // namespace
