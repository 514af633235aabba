/*
 * Checks how a table definition behaves in memory while its fields, indexes, subtypes and tracking
 * settings are edited. Tests start from the table that parcels() builds, or from one they fill
 * themselves, apply edits and read the result back through the getters. Accepted edits are judged
 * by the resulting names and by the record of changed fields, refused ones by the error code and
 * by the table staying as it was. Some tests go around the edit methods by writing into the
 * vectors behind get_fields_() and get_indexes_(), because later edits must cope with such changes
 * too.
 */
#include "geodatabase/table_definition.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

using Type = Index_definition::Index_type;

namespace {

// Parcels: OBJECTID, GlobalID, Shape, Owner (width 20) and Area, with an
// index on Owner and a spatial index.
Table_definition parcels()
{
  // Tests rely on the order built here: Owner is element 3 and Area element 4 when a field is
  // changed in place. The table name is set before the indexes are added because the generated
  // index names are derived from it.
  Table_definition table;
  table.set_name("Parcels");
  table.add_field(Field_definition("OBJECTID", Value_type::OID, 0), Create_option::fail_existing);
  table.add_field(Field_definition("GlobalID", Value_type::globalID, 38),
                  Create_option::fail_existing);
  table.add_field(Field_definition("Shape", Value_type::geometry, 0), Create_option::fail_existing);
  table.add_field(Field_definition("Owner", Value_type::text, 20), Create_option::fail_existing);
  table.add_field(Field_definition("Area", Value_type::float64, 0), Create_option::fail_existing);
  // An empty name asks for a generated one, here IX_Prcls_1. The spatial index gets its name from
  // the table and the column instead.
  table.add_index(Index_definition("", Type::normal, "Owner"), Create_option::fail_existing);
  table.add_index(Index_definition("", Type::spatial, "Shape"), Create_option::fail_existing);
  // The adds above are recorded as changes. Clearing them lets a test compare the record with
  // exactly the edits it makes itself.
  table.clear_change_tracking_();
  return table;
}

// Keeps the order of the list, so comparing two results also checks positions, which equality of
// definitions does not.
template <typename Definition>
std::vector<std::string> names_of(const std::vector<Definition>& definitions)
{
  std::vector<std::string> names;
  for (const Definition& definition : definitions)
    names.push_back(definition.get_name());
  return names;
}

std::vector<std::string> field_names(const Table_definition& table)
{
  return names_of(table.get_fields_());
}

std::vector<std::string> index_names(const Table_definition& table)
{
  return names_of(table.get_indexes_());
}

// A refused edit raises its code and leaves the definition as it was.
struct Refusal {
  // Printed with each failed check, since the refusals of one list all share the same assertions.
  const char* what;
  // Compared with what code() of the raised Geodatabase_exception returns.
  unsigned code;
  std::function<void(Table_definition&)> edit;
};

// The catalog document, or nothing for a definition that cannot write one.
std::string document_of(const Table_definition& table)
{
  // An unnamed or locked table gives an empty string, so a check that compares two such tables
  // still passes instead of failing in the writer.
  if (table.get_name().empty() || !table.get_is_editable())
    return std::string();
  Xml_writer writer;
  table.write_(writer, true);
  // Built from pointer and length, so the text does not depend on a terminating zero.
  return std::string(writer.get_bytes(), writer.get_byte_len());
}

// Runs each edit on its own copy of start, so one edit cannot influence the next. An exception
// that is not a Geodatabase_exception is not caught here and ends the calling test.
void expect_refusals(const Table_definition& start, const std::vector<Refusal>& refusals)
{
  for (const Refusal& c : refusals) {
    Table_definition table = start;
    try {
      c.edit(table);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Geodatabase_exception& e) {
      EXPECT_EQ(c.code, e.code()) << c.what;
    }
    // Equality of definitions ignores order, letter case and the change record. The comparisons
    // after it cover what it lets through: field order, index order, recorded names and the
    // written document.
    EXPECT_EQ(start, table) << c.what;
    EXPECT_EQ(field_names(start), field_names(table)) << c.what;
    EXPECT_EQ(index_names(start), index_names(table)) << c.what;
    EXPECT_EQ(start.get_changed_fields_(), table.get_changed_fields_()) << c.what;
    EXPECT_EQ(document_of(start), document_of(table)) << c.what;
  }
}

} // namespace

TEST(Table_definition, refused_edits_raise_their_code_and_change_nothing)
{
  expect_refusals(
      parcels(),
      {
          {"same name, other field, open_existing", 3018u,
           [](Table_definition& t) {
             // open_existing accepts a field of the same name only if the definition matches too.
             // Owner is 20 wide and this one 30, so it is refused.
             t.add_field(Field_definition("OWNER", Value_type::text, 30),
                         Create_option::open_existing);
           }},
          {"same name, fail_existing", 3018u,
           [](Table_definition& t) {
             // Quotes and letter case do not make a name different: "owner" in quotes is Owner.
             // The definition matches as well, but fail_existing refuses any field already there.
             t.add_field(Field_definition("\"owner\"", Value_type::text, 20),
                         Create_option::fail_existing);
           }},
          {"overwrite the object-id field", 3048u,
           [](Table_definition& t) {
             // Overwriting would remove the object-id field first, so it raises the same code as
             // deleting the geometry field below.
             t.add_field(Field_definition("objectid", Value_type::int32, 0),
                         Create_option::overwrite_existing);
           }},
          {"second GlobalID", 3047u,
           [](Table_definition& t) {
             t.add_field(Field_definition("Other", Value_type::globalID, 38),
                         Create_option::fail_existing);
           }},
          // The replaced field would already be gone when the duplicate is found.
          {"overwrite with a second geometry field", 3047u,
           [](Table_definition& t) {
             t.add_field(Field_definition("Owner", Value_type::geometry, 0),
                         Create_option::overwrite_existing);
           }},
          {"reserved field name", 3057u,
           [](Table_definition& t) {
             t.add_field(Field_definition("gdb_from_date", Value_type::date, 0),
                         Create_option::fail_existing);
           }},
          {"delete the geometry field", 3048u,
           [](Table_definition& t) { t.delete_field("Shape"); }},
          {"delete a missing field", 3017u, [](Table_definition& t) { t.delete_field("Nobody"); }},
          {"change-tracking index name", 3057u,
           [](Table_definition& t) {
             t.add_index(Index_definition("GDB_CT_x", Type::normal, "Area"),
                         Create_option::fail_existing);
           }},
          {"second spatial index", 3049u,
           [](Table_definition& t) {
             // The name is free, so the refusal comes from the type alone. With overwrite_existing
             // the same kind of request replaces the spatial index, as index_edits shows.
             t.add_index(Index_definition("Other", Type::spatial, "Shape"),
                         Create_option::fail_existing);
           }},
          {"index on a missing field", 3017u,
           [](Table_definition& t) {
             // IX_Prcls_1 exists and would be replaced. The missing field has to be noticed before
             // the old index is dropped, or the refusal would cost the table its index.
             t.add_index(Index_definition("IX_Prcls_1", Type::normal, "Nobody"),
                         Create_option::overwrite_existing);
           }},
          {"delete a missing index", 3050u, [](Table_definition& t) { t.delete_index("IX_None"); }},
      });

  // Locked only after it is built, because a locked table refuses the adds that parcels() makes. X
  // is a free name and Area exists, so nothing but the lock can refuse those two edits.
  Table_definition locked = parcels();
  locked.set_not_editable_();
  EXPECT_THROW(
      locked.add_field(Field_definition("X", Value_type::int32, 0), Create_option::fail_existing),
      Table_not_editable_exception);
  EXPECT_THROW(locked.delete_field("Area"), Table_not_editable_exception);
  EXPECT_THROW(locked.enable_attachments(), Table_not_editable_exception);
  EXPECT_THROW(locked.enable_editor_tracking(), Table_not_editable_exception);
  EXPECT_THROW(locked.disable_subtypes(), Table_not_editable_exception);
}

TEST(Table_definition, field_edits_are_recorded)
{
  Table_definition table = parcels();
  // An identical field is kept as it is and records nothing.
  table.add_field(Field_definition("owner", Value_type::text, 20), Create_option::open_existing);
  EXPECT_TRUE(table.get_changed_fields_().empty());

  table.add_field(Field_definition("Area", Value_type::int32, 0),
                  Create_option::overwrite_existing);
  EXPECT_EQ(Value_type::int32, table.get_field("AREA").get_type());
  // An overwrite leaves two entries, as a delete followed by an add would. The record is a plain
  // sequence: repeated names are not merged.
  EXPECT_EQ((std::vector<std::string>{"Area", "Area"}), table.get_changed_fields_());

  // The index lists the schema's spelling, so deleting by another case keeps it.
  table.delete_field("OWNER");
  EXPECT_EQ((std::vector<std::string>{"OBJECTID", "GlobalID", "Shape", "Area"}),
            field_names(table));
  // Both indexes are still there, including the one on Owner, whose column is now gone.
  EXPECT_EQ(2u, table.get_indexes_().size());
  table.delete_field("Area");
  // The delete is recorded with the spelling the caller passed, OWNER, not with the schema's
  // Owner.
  EXPECT_EQ((std::vector<std::string>{"Area", "Area", "OWNER", "Area"}),
            table.get_changed_fields_());
  table.clear_change_tracking_();
  EXPECT_TRUE(table.get_changed_fields_().empty());

  Table_definition exact = parcels();
  // Here the spelling matches the one in the index, so only the spatial index remains.
  exact.delete_field("Owner");
  EXPECT_EQ(1u, exact.get_indexes_().size()) << "the index on Owner goes with it";
}

// The duplicate check of an add must see every way the field names change:
// the table's own edits and changes made in place through get_fields_().
// Each change is made on a table whose name keys are current.
TEST(Table_definition, adds_check_names_changed_by_any_edit)
{
  // After the change, a new field must be accepted under each name in free and refused under each
  // name in taken.
  struct Case {
    const char* what;
    std::function<void(Table_definition&)> change;
    std::vector<std::string> free;
    std::vector<std::string> taken;
  };
  const std::vector<Case> cases{
      {"renamed in place",
       [](Table_definition& t) { t.get_fields_()[4].set_name("Acreage"); },
       {"Area", "area"},
       {"acreage", "\"ACREAGE\"", "Owner"}},
      {"replaced in place",
       [](Table_definition& t) {
         // The table has five fields before and after, so a check that looked only at the number
         // of fields would miss this change.
         t.get_fields_()[3] = Field_definition("Holder", Value_type::text, 20);
       },
       {"Owner"},
       {"HOLDER", "Area"}},
      {"dropped and reordered in place",
       [](Table_definition& t) {
         std::vector<Field_definition>& fields = t.get_fields_();
         // Removes Owner; the reversal then leaves Area, Shape, GlobalID, OBJECTID. Area moves
         // from position 4 to 0, so positions remembered from before the change no longer fit.
         fields.erase(fields.begin() + 3);
         std::reverse(fields.begin(), fields.end());
       },
       {"Owner"},
       {"AREA", "shape"}},
      {"appended in place",
       [](Table_definition& t) { t.get_fields_().emplace_back("Extra", Value_type::int32, 0); },
       {"Extra2"},
       {"EXTRA"}},
      {"renamed by alter_field",
       [](Table_definition& t) {
         Field_definition owner = t.get_field("Owner");
         owner.set_name("Holder");
         t.alter_field(owner);
       },
       {"Owner"},
       {"holder", "Area"}},
      {"deleted before a later field",
       [](Table_definition& t) { t.delete_field("Owner"); },
       {"owner"},
       {"AREA", "GlobalID"}},
      {"overwritten",
       [](Table_definition& t) {
         t.add_field(Field_definition("owner", Value_type::int32, 0),
                     Create_option::overwrite_existing);
       },
       {"Owner2"},
       {"OWNER", "Area"}},
      {"replaced by the schema",
       [](Table_definition& t) {
         // As many fields as before: only the names changed.
         t.set_fields_and_indexes_({Field_definition("OBJECTID", Value_type::OID, 0),
                                    Field_definition("GlobalID", Value_type::globalID, 38),
                                    Field_definition("Shape", Value_type::geometry, 0),
                                    Field_definition("Holder", Value_type::text, 20),
                                    Field_definition("Extent", Value_type::float64, 0)},
                                   {});
       },
       {"Owner", "Area"},
       {"holder"}},
      {"read from a document",
       [](Table_definition& t) {
         Table_definition stored;
         // The name is needed because document_of returns an empty string for an unnamed table,
         // which would leave nothing to read back.
         stored.set_name("Parcels");
         for (const char* name : {"Holder", "Area"})
           stored.add_field(Field_definition(name, Value_type::int32, 0),
                            Create_option::fail_existing);
         const std::string text = document_of(stored);
         // Read into a table whose keys are current, as t's are.
         Table_definition read;
         // After read_ the name Probe has to be free and Holder taken: the document replaces
         // whatever the table knew about names before.
         read.add_field(Field_definition("Probe", Value_type::int32, 0),
                        Create_option::fail_existing);
         read.delete_field("Probe");
         Xml_reader reader;
         reader.load(text.data(), static_cast<int>(text.size()));
         read.read_(reader);
         t = read;
       },
       {"Owner", "Probe"},
       {"holder", "AREA"}},
  };
  for (const Case& c : cases) {
    Table_definition changed = parcels();
    // Adding a field makes the table run its duplicate check, so its name keys exist before the
    // change. Deleting Probe again restores the five fields the cases count on.
    changed.add_field(Field_definition("Probe", Value_type::int32, 0),
                      Create_option::fail_existing);
    changed.delete_field("Probe");
    c.change(changed);
    for (const std::string& name : c.free) {
      // Each name gets a fresh copy. The first case lists both Area and area as free; on a shared
      // table the first would be added and the second then refused.
      Table_definition table = changed;
      table.add_field(Field_definition(name, Value_type::int64, 0), Create_option::fail_existing);
      // No field in the changed tables is int64, so finding that type proves the lookup returns
      // the field just added and not an older one.
      EXPECT_EQ(Value_type::int64, table.get_field(name).get_type()) << c.what << ", " << name;
    }
    for (const std::string& name : c.taken) {
      Table_definition table = changed;
      EXPECT_THROW(table.add_field(Field_definition(name, Value_type::int64, 0),
                                   Create_option::fail_existing),
                   Field_exists_exception)
          << c.what << ", " << name;
      EXPECT_EQ(field_names(changed), field_names(table)) << c.what << ", " << name;
    }
  }

  // A copy made in place does not change what the original holds.
  Table_definition original = parcels();
  Table_definition copy = original;
  copy.get_fields_()[4].set_name("Acreage");
  // Both directions are checked: the original still refuses its own AREA, and it accepts Acreage,
  // which exists only in the copy.
  EXPECT_THROW(original.add_field(Field_definition("AREA", Value_type::int32, 0),
                                  Create_option::fail_existing),
               Field_exists_exception);
  original.add_field(Field_definition("Acreage", Value_type::int32, 0),
                     Create_option::fail_existing);
}

// Names are found as find_by_name finds them however large the table grew
// and whatever was deleted: the first field of a name, quotes and letter
// case ignored.
TEST(Table_definition, edits_find_the_first_field_of_a_name_in_large_tables)
{
  Table_definition table;
  table.set_name("Wide");
  // Fields F0 to F299 are added, then the even ones are deleted under lower-case names. Each
  // delete shifts the fields behind it: F1 ends at position 0 and F299 at 149, so a position kept
  // from the time of the add would point to another field or past the end.
  for (int i = 0; i < 300; ++i)
    table.add_field(Field_definition("F" + std::to_string(i), Value_type::int32, 0),
                    Create_option::fail_existing);
  for (int i = 0; i < 300; i += 2)
    table.delete_field("f" + std::to_string(i));
  for (int i = 0; i < 300; ++i) {
    // A copy for each name, so accepted even names do not pile up and the table under test keeps
    // its 150 odd fields.
    Table_definition probe = table;
    // The quotes belong to the name passed in. "F1" in quotes must still collide with F1, while
    // "F0" in quotes is free.
    const std::string name = "\"F" + std::to_string(i) + "\"";
    if (i % 2 == 0) {
      probe.add_field(Field_definition(name, Value_type::int64, 0), Create_option::fail_existing);
    } else {
      EXPECT_THROW(probe.add_field(Field_definition(name, Value_type::int64, 0),
                                   Create_option::fail_existing),
                   Field_exists_exception)
          << name;
    }
  }

  // "A@" and "@`" share a name key: the name itself decides.
  Table_definition keyed;
  keyed.set_name("Keyed");
  keyed.add_field(Field_definition("A@", Value_type::int32, 0), Create_option::fail_existing);
  keyed.add_field(Field_definition("@`", Value_type::int64, 0), Create_option::fail_existing);
  // A@ comes first under the shared key. A lookup that stopped at the first equal key would delete
  // it instead of the field asked for. The add before this line needs the same care, since it must
  // not be refused as a duplicate.
  keyed.delete_field("@`");
  EXPECT_EQ((std::vector<std::string>{"A@"}), field_names(keyed));

  // Two fields of one name, the second put in place: edits take the first.
  Table_definition twice = parcels();
  // Put in through the vector because add_field would refuse the duplicate. The two differ in
  // type, text for the first and int32 for the second, so the type tells which one survives the
  // delete.
  twice.get_fields_().emplace_back("OWNER", Value_type::int32, 0);
  twice.delete_field("owner");
  EXPECT_EQ(Value_type::int32, twice.get_field("Owner").get_type());
  EXPECT_EQ((std::vector<std::string>{"OBJECTID", "GlobalID", "Shape", "Area", "OWNER"}),
            field_names(twice));
}

TEST(Table_definition, index_edits)
{
  Table_definition table = parcels();
  EXPECT_EQ((std::vector<std::string>{
                "IX_Prcls_1",
                create_spatial_index_name("Parcels", "Shape", Geometry_storage::compressed_shape)}),
            index_names(table));
  EXPECT_EQ(index_names(table)[1], table.get_spatial_index_name());

  table.add_index(Index_definition("", Type::unique, "Owner", "Area"),
                  Create_option::fail_existing);
  // Unique indexes get the prefix UX and do not share their numbering with IX_Prcls_1: this one
  // ends in 1 as well.
  EXPECT_EQ("UX_Prcls_1", table.get_indexes_().back().get_name());
  table.add_index(Index_definition("ix_prcls_1", Type::normal, "Owner"),
                  Create_option::open_existing);
  EXPECT_EQ(3u, table.get_indexes_().size()) << "an equal index is opened, not added";

  // Overwriting the spatial index under another name replaces it.
  table.add_index(Index_definition("Whatever", Type::spatial, "Shape"),
                  Create_option::overwrite_existing);
  EXPECT_EQ(3u, table.get_indexes_().size());
  // The name Whatever is not kept: the spatial index again has the name made from table and
  // column. It now stands last, because the old one was removed and the new one appended.
  EXPECT_EQ(index_names(parcels())[1], table.get_indexes_().back().get_name());

  // Two indexes of one name both go.
  table.get_indexes_().emplace_back("\"Dup\"", Type::normal, "Area");
  table.get_indexes_().emplace_back("DUP", Type::unique, "Area");
  table.delete_index("dup");
  EXPECT_EQ(3u, table.get_indexes_().size());
}

TEST(Table_definition, schema_fields_and_indexes_replace_the_definition)
{
  Table_definition table = parcels();
  // Alias and domain are set here but absent from the schema's field further down, so finding them
  // afterwards shows that they came from the stored definition.
  Field_definition stored("Owner", "Owner name", Value_type::text, 20);
  stored.set_domain("Names");
  table.get_fields_()[3] = stored;

  std::vector<Field_definition> schema{Field_definition("OBJECTID", Value_type::OID, 0),
                                       Field_definition("OWNER", Value_type::text, 20)};
  std::vector<Index_definition> indexes{Index_definition("PK", Type::primary_key, "OBJECTID"),
                                        Index_definition("IX2", Type::normal, "OBJECTID", "OWNER"),
                                        Index_definition("IX3", Type::normal, "objectid")};
  // The schema decides which fields exist, so GlobalID, Shape and Area disappear. For a field
  // known by name, OWNER here, the stored spelling, alias and domain are kept. The index list is
  // replaced as a whole: the primary key is left out, while IX3 on the same column stays.
  table.set_fields_and_indexes_(std::move(schema), std::move(indexes));
  EXPECT_EQ((std::vector<std::string>{"OBJECTID", "Owner"}), field_names(table));
  EXPECT_EQ("Names", table.get_field("owner").get_domain());
  EXPECT_EQ("Owner name", table.get_field("owner").get_alias_name());
  EXPECT_EQ((std::vector<std::string>{"IX2", "IX3"}), index_names(table));
}

TEST(Table_definition, alter_field_keeps_what_the_stored_column_cannot_change)
{
  struct Case {
    const char* what;
    unsigned code; // 0: accepted
    std::function<void(Field_definition&)> change;
  };
  // Each refused case changes a single property of Owner, so its code belongs to that property. A
  // rename that differs only in letter case counts as a clash with the field's own name.
  const Case cases[] = {
      {"type", 3019u, [](Field_definition& f) { f.set_type(Value_type::int32); }},
      {"text width", 3020u, [](Field_definition& f) { f.set_width(30); }},
      {"not nullable", 3021u, [](Field_definition& f) { f.set_nullable(false); }},
      {"rename in letter case only", 3018u, [](Field_definition& f) { f.set_name("OWNER"); }},
      {"rename onto another field", 3018u, [](Field_definition& f) { f.set_name("area"); }},
      {"alias and domain", 0u,
       [](Field_definition& f) {
         f.set_alias_name("Holder");
         f.set_domain("Names");
       }},
  };
  for (const Case& c : cases) {
    Table_definition table = parcels();
    Field_definition owner = table.get_field("Owner");
    c.change(owner);
    if (c.code == 0u) {
      table.alter_field(owner);
      EXPECT_EQ("Names", table.get_field("Owner").get_domain()) << c.what;
      // Alias and domain do not enter the record, unlike a rename, which records the old name.
      EXPECT_TRUE(table.get_changed_fields_().empty()) << c.what;
      continue;
    }
    try {
      table.alter_field(owner);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Geodatabase_exception& e) {
      EXPECT_EQ(c.code, e.code()) << c.what;
    }
    // alter_field has to check everything before it writes. A partly applied change would make the
    // table differ from a freshly built one.
    EXPECT_EQ(parcels(), table) << c.what;
    EXPECT_EQ(Field_definition("Owner", Value_type::text, 20), table.get_field("Owner")) << c.what;
  }

  // The locks of the managed fields cannot be lifted.
  Table_definition table = parcels();
  // Built from scratch instead of fetched with get_field, so it does not bring along the lock of
  // the stored field, and altering with it would make GlobalID editable.
  Field_definition unlocked("GlobalID", Value_type::globalID, Field_definition::not_nullable, 38);
  EXPECT_THROW(table.alter_field(unlocked), Cannot_alter_field_to_editable_exception);
  Field_definition shape = table.get_field("Shape");
  shape.set_has_z(true);
  EXPECT_THROW(table.alter_field(shape), Cannot_alter_geometry_properties_exception);
  // Fetched anew so that the spatial reference is the only difference. The copy above already
  // carries the changed z setting.
  Field_definition projected = table.get_field("Shape");
  projected.set_spatial_reference_code(3857);
  EXPECT_THROW(table.alter_field(projected), Cannot_alter_geometry_properties_exception);
}

TEST(Table_definition, renames_follow_into_indexes_and_the_record)
{
  Table_definition table = parcels();
  // get_field hands out a definition that can be changed freely. alter_field receives nothing
  // else, yet finds the stored field after the rename, so the definition has to carry its earlier
  // name with it.
  Field_definition owner = table.get_field("owner");
  owner.set_name("Holder");
  table.alter_field(owner);
  // The record names the column as it was before the rename, while the index below lists the new
  // name.
  EXPECT_EQ((std::vector<std::string>{"Owner"}), table.get_changed_fields_());
  EXPECT_EQ((std::vector<std::string>{"Holder"}), table.get_indexes_().front().get_fields());
  EXPECT_THROW(table.get_field("Owner"), Field_not_found_exception);

  // The spatial index is named after the table.
  table.set_name("Roads");
  EXPECT_EQ(create_spatial_index_name("Roads", "Shape", Geometry_storage::compressed_shape),
            table.get_spatial_index_name());
  // Only the spatial index follows the table's name. An ordinary index keeps the name generated
  // when it was added.
  EXPECT_EQ("IX_Prcls_1", table.get_indexes_().front().get_name());
}

TEST(Table_definition, equality_ignores_order_case_and_the_change_record)
{
  const Table_definition original = parcels();
  Table_definition reordered;
  reordered.set_name("PARCELS");
  const auto& fields = original.get_fields_();
  // Assigned through the vector in reverse order. The indexes are copied after set_name, so they
  // keep the names made for Parcels.
  reordered.get_fields_().assign(fields.rbegin(), fields.rend());
  reordered.get_indexes_() = original.get_indexes_();
  // Adding and deleting Extra leaves the same fields but a change record that is not empty, unlike
  // that of parcels().
  reordered.add_field(Field_definition("Extra", Value_type::int32, 0),
                      Create_option::fail_existing);
  reordered.delete_field("Extra");
  EXPECT_EQ(parcels(), reordered);

  Table_definition renamed_field = parcels();
  renamed_field.get_fields_()[4].set_name("area2");
  EXPECT_NE(parcels(), renamed_field);
  Table_definition extra_index = parcels();
  // push_back may be given an element of the same vector, even if it has to reallocate. Every
  // index in the longer list has an equal partner in the shorter one, so equality must also notice
  // how often a name occurs.
  extra_index.get_indexes_().push_back(extra_index.get_indexes_().front());
  EXPECT_NE(parcels(), extra_index) << "a name twice in one list";
}

TEST(Table_definition, extent_attachments_and_geometry_type)
{
  Table_definition table = parcels();
  // The result tells whether the extent grew. The first envelope sets it, the second lies inside
  // and changes nothing, and the third stretches it to 20 by 12 while the lower corner stays at 0.
  EXPECT_TRUE(table.update_extent_(Geometry::Envelope(0, 0, 10, 10)));
  EXPECT_FALSE(table.update_extent_(Geometry::Envelope(2, 2, 5, 5)));
  EXPECT_TRUE(table.update_extent_(Geometry::Envelope(5, 5, 20, 12)));
  const Geometry::Envelope& extent = table.get_extent_();
  EXPECT_EQ(0, extent.get_xmin());
  EXPECT_EQ(20, extent.get_xmax());
  EXPECT_EQ(12, extent.get_ymax());
  // The extent plays no part in equality, whereas attachments and the geometry type, changed
  // below, do.
  EXPECT_EQ(parcels(), table);

  Table_definition attached = table;
  attached.enable_attachments();
  EXPECT_NE(table, attached);
  attached.disable_attachments();
  EXPECT_EQ(table, attached);

  table.alter_geometry_type_(4);
  EXPECT_EQ(4, table.get_field("Shape").get_shape_type());
  EXPECT_NE(parcels(), table);
}

TEST(Table_definition, subtypes)
{
  Table_definition table = parcels();
  // Three integer widths, because the width limits the codes a subtype field can take and decides
  // the type of its default value.
  table.add_field(Field_definition("Kind", Value_type::int16, 0), Create_option::fail_existing);
  table.add_field(Field_definition("Code", Value_type::int32, 0), Create_option::fail_existing);
  table.add_field(Field_definition("Big", Value_type::int64, 0), Create_option::fail_existing);
  Field_definition owner = table.get_field("Owner");
  // Owner gets a domain and a default first, so that enabling subtypes has something to hand on to
  // the first code.
  owner.set_domain("Names");
  owner.set_default_value(Row_value("nobody"));
  table.alter_field(owner);

  // Subtypes are still disabled in all of these. 40000 does not fit Kind, a 16-bit field that ends
  // at 32767, but the 32-bit Code accepts it below.
  expect_refusals(
      table, {
                 {"text subtype field", 3044u,
                  [](Table_definition& t) { t.enable_subtypes("Owner", 1, "A"); }},
                 {"missing subtype field", 3017u,
                  [](Table_definition& t) { t.enable_subtypes("Nobody", 1, "A"); }},
                 {"code beyond a small integer", 3001u,
                  [](Table_definition& t) { t.enable_subtypes("Kind", 40000, "A"); }},
                 {"unknown default while disabled", 3010u,
                  [](Table_definition& t) { t.set_default_subtype(7); }},
                 {"add while disabled", 3045u, [](Table_definition& t) { t.add_subtype(1, "A"); }},
             });

  // The field is found regardless of letter case and stored as Code. The first subtype also
  // becomes the default, so the field's default value turns into 40000, and Owner's domain and
  // default are copied to that code.
  table.enable_subtypes("code", 40000, "Large");
  EXPECT_EQ("Code", table.get_subtype_field());
  EXPECT_TRUE(Row_value(40000) == table.get_field("Code").get_default_value());
  EXPECT_EQ("Names", table.get_field("Owner").get_domain_for_subtype(40000));
  EXPECT_TRUE(Row_value("nobody") == table.get_field("Owner").get_default_value_for_subtype(40000));
  EXPECT_THROW(table.add_subtype(40000, "Again"), Subtype_exists_exception);
  EXPECT_THROW(table.delete_field("CODE"), Cannot_delete_field_exception);
  EXPECT_THROW(table.set_default_subtype(3), Item_not_found_exception);

  // A deleted code leaves nothing behind that a new subtype of it would pick up.
  table.add_subtype(2, "Small");
  table.delete_subtype(2);
  EXPECT_EQ("", table.get_field("Owner").get_domain_for_subtype(2));
  EXPECT_TRUE(table.get_field("Owner").get_default_value_for_subtype(2).is_null());
  table.delete_subtype(40000);
  // Deleting the default subtype resets the default to 0. No subtype is left now, yet subtypes
  // remain enabled: adding code 5 below succeeds, which a table with subtypes disabled would
  // refuse.
  EXPECT_EQ(0, table.get_default_subtype());

  // Renaming the subtype field keeps the subtypes on it.
  Field_definition code = table.get_field("Code");
  code.set_name("Category");
  table.alter_field(code);
  EXPECT_EQ("Category", table.get_subtype_field());
  table.add_subtype(5, "Five");

  // A 64-bit subtype field takes a 64-bit default.
  table.enable_subtypes("Big", 9, "Nine");
  EXPECT_EQ(Value_type::int64, table.get_field("Big").get_default_value().get_type());
  EXPECT_EQ((std::map<std::int32_t, std::string>{{9, "Nine"}}), table.get_subtypes());
  EXPECT_TRUE(table.get_field("Owner").get_default_value_for_subtype(5).is_null());
}

TEST(Table_definition, referenced_domains_follow_the_subtypes_while_they_are_enabled)
{
  Table_definition table = parcels();
  table.add_field(Field_definition("Kind", Value_type::int16, 0), Create_option::fail_existing);
  Field_definition owner = table.get_field("Owner");
  owner.set_domain("Names");
  table.alter_field(owner);
  EXPECT_EQ((std::set<std::string>{"Names"}), get_referenced_domains(table));

  table.enable_subtypes("Kind", 1, "One");
  table.add_subtype(2, "Two");
  EXPECT_TRUE(table.get_subtype_exists(2));
  EXPECT_FALSE(table.get_subtype_exists(3));
  // Fetched again because the earlier copy predates the subtypes.
  owner = table.get_field("Owner");
  owner.set_domain_for_subtype(2, "Other names");
  owner.set_domain_for_subtype(1, "Names");
  table.alter_field(owner);
  // Byte-wise order, each name once.
  EXPECT_EQ((std::set<std::string>{"Names", "Other names"}), get_referenced_domains(table));

  table.disable_subtypes();
  EXPECT_EQ((std::set<std::string>{"Names"}), get_referenced_domains(table));
}

TEST(Table_definition, an_attachment_table_names_its_feature_table)
{
  Table_definition table = parcels();
  EXPECT_FALSE(table.is_attachment_table_());
  table.set_attachment_table_info_("Parcels", "GlobalID");
  // The object-id name is stored by a call of its own. All three values are read from a copy,
  // which shows that copying carries them.
  table.set_attachment_table_oid_("OBJECTID");
  const Table_definition copy = table;
  EXPECT_TRUE(copy.is_attachment_table_());
  EXPECT_EQ("Parcels", copy.get_attachment_base_table_());
  EXPECT_EQ("GlobalID", copy.get_attachment_base_table_key_());
  EXPECT_EQ("OBJECTID", copy.get_attachment_base_table_oid_());
}

TEST(Table_definition, copies_and_moves_keep_change_tracking)
{
  Table_definition table = parcels();
  table.set_change_tracked(true);
  const Table_definition copy = table;
  EXPECT_TRUE(copy.get_change_tracked());
  // The source is not read after the move; only the copy and the new object are checked.
  const Table_definition moved = std::move(table);
  EXPECT_TRUE(moved.get_change_tracked());
}

TEST(Table_definition, editor_tracking)
{
  Table_definition table = parcels();
  // Four empty names track nothing: no field is added and tracking stays off.
  table.enable_editor_tracking("", "", "", "");
  EXPECT_FALSE(table.get_editor_tracking_enabled());
  EXPECT_EQ(field_names(parcels()), field_names(table));

  // An equal field is taken as it is; a different one refuses the whole enable.
  Field_definition editor("last_edited_user", Value_type::text, 0);
  editor.set_not_editable();
  table.add_field(editor, Create_option::fail_existing);
  table.add_field(Field_definition("created_date", Value_type::text, 0),
                  Create_option::fail_existing);
  table.clear_change_tracking_();
  // created_user is added before created_date, so the clash must be found before the first add, or
  // a refused call would leave created_user behind.
  expect_refusals(table, {{"created_date of another type", 3018u,
                           [](Table_definition& t) { t.enable_editor_tracking(); }}});
  table.delete_field("created_date");
  table.clear_change_tracking_();

  table.enable_editor_tracking();
  EXPECT_EQ("created_user", table.get_creator_field());
  EXPECT_EQ("last_edited_date", table.get_edit_time_field());
  // last_edited_user is missing from the record because the existing field was adopted, not added.
  EXPECT_EQ((std::vector<std::string>{"created_user", "created_date", "last_edited_date"}),
            table.get_changed_fields_());
  EXPECT_EQ(Value_type::date, table.get_field("created_date").get_type());
  EXPECT_FALSE(table.get_field("created_user").get_editable());

  // Deleting by another case clears the name; a rename carries it along.
  table.delete_field("CREATED_DATE");
  EXPECT_EQ("", table.get_creation_time_field());
  Field_definition renamed = table.get_field("created_user");
  renamed.set_name("maker");
  table.alter_field(renamed);
  EXPECT_EQ("maker", table.get_creator_field());
  // Disabling stops the tracking but leaves the fields in the table, under their current names.
  table.disable_editor_tracking();
  EXPECT_FALSE(table.get_editor_tracking_enabled());
  EXPECT_NO_THROW(table.get_field("maker"));
}
