// Relationship class definitions: defaults, the edit rules of the
// relationship table (each refusal leaves the definition as it was),
// following renames and drops of related tables, and the catalog document
// (written as the xmllint-checked fixtures, read back equal, refused where
// elements are missing or out of place).
#include "definition_document_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/relationship_class_definition.h"

#include "common/exception.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using document_test::fixture;
using document_test::stored_document;
using Cardinality = Relationship_class_definition::Cardinality;
using Index_type = Index_definition::Index_type;

namespace {

// Any value of the variable counts, even an empty one, since getenv gives null just for an unset
// name. The document test calls this before it compares, so a run with the variable set compares
// against the file it has just written. Binary mode keeps line ends as they are, which the exact
// comparison relies on.
void maybe_refresh(const char* file, const std::string& document)
{
  if (std::getenv("GAVLIN_WRITE_DOCUMENT_FIXTURES"))
    std::ofstream(std::string(GAVLIN_TEST_DATA_DIR) + "/definition_documents/" + file,
                  std::ios::binary)
        << document;
}

// No cardinality is set and no field added, so this class stays one-to-many without a table of its
// own. Its origin foreign key is then a field of the destination table Owners, which the rename
// and drop test depends on.
Relationship_class_definition parcels_owners()
{
  Relationship_class_definition definition;
  definition.set_name("Parcels_Owners");
  definition.set_origin_table("Parcels");
  definition.set_origin_primary_key("GlobalID");
  definition.set_origin_foreign_key("ParcelGUID");
  definition.set_destination_table("Owners");
  definition.set_dataset_id_(7);
  return definition;
}

// Attributed: a table of its own with fields and indexes.
Relationship_class_definition ownership()
{
  Relationship_class_definition definition;
  // The space and the dot force quoting in a qualified name: the dot would otherwise read like the
  // one after main. The document test expects main."Owner Ship.2", with the quotes as entities,
  // and the bare name when read back.
  definition.set_name("Owner Ship.2");
  definition.set_origin_table("Parcels");
  definition.set_origin_primary_key("GlobalID");
  definition.set_origin_foreign_key("ParcelGUID");
  definition.set_destination_table("Land Owners");
  definition.set_destination_primary_key("GlobalID");
  definition.set_destination_foreign_key("OwnerGUID");
  definition.set_cardinality(Cardinality::many_to_many);
  // The order of these calls is the order of the fields. The case-only rename takes Share at index
  // 1, and the test that cuts the RID element out of the document expects it to come first.
  definition.add_field(Field_definition("RID", Value_type::OID, 0), Create_option::fail_existing);
  definition.add_field(Field_definition("Share", Value_type::float64, 0),
                       Create_option::fail_existing);
  // The ampersand in the name makes the written document depend on escaping; the read-back
  // comparison would fail if it were not undone.
  definition.add_field(Field_definition("Since & until", Value_type::date, 0),
                       Create_option::fail_existing);
  definition.add_index(Index_definition("IX_Share", Index_type::normal, "Share"),
                       Create_option::fail_existing);
  return definition;
}

Relationship_class_definition read_class(const std::string& document)
{
  return document_test::read_document<Relationship_class_definition>(document);
}

} // namespace

// Either of two conditions asks for a table: many-to-many cardinality or at least one added field.
// The second is tried on a fresh definition, still one-to-many, so that the field alone decides.
TEST(Relationship_class_definition, defaults_and_when_a_table_is_needed)
{
  Relationship_class_definition definition;
  EXPECT_EQ(Cardinality::one_to_many, definition.get_cardinality());
  EXPECT_FALSE(definition.get_composite());
  EXPECT_FALSE(definition.get_is_attachment_relationship());
  EXPECT_EQ("wexoRelNotificationNone", definition.get_notification_());
  EXPECT_FALSE(definition.requires_table_());
  EXPECT_EQ(Item_type::relationship_class_item_type, definition.get_item_type());
  definition.set_cardinality(Cardinality::many_to_many);
  EXPECT_TRUE(definition.requires_table_());
  Relationship_class_definition attributed;
  attributed.add_field(Field_definition("Share", Value_type::float64, 0),
                       Create_option::fail_existing);
  EXPECT_TRUE(attributed.requires_table_());
}

TEST(Relationship_class_definition, refused_edits_raise_their_code_and_change_nothing)
{
  const Relationship_class_definition start = ownership();
  struct Refusal {
    const char* what;
    int code;
    // The edit takes the definition by reference because it must run on the copy that is compared
    // with the start afterwards; what only labels the messages.
    std::function<void(Relationship_class_definition&)> edit;
  } refusals[] = {
      {"second object id", 3047,
       [](auto& d) {
         // The name RID2 is free, so the refusal can come only from the type: a definition takes
         // no second object id field.
         d.add_field(Field_definition("RID2", Value_type::OID, 0), Create_option::fail_existing);
       }},
      {"geometry", 3028,
       [](auto& d) {
         d.add_field(Field_definition("Shape", Value_type::geometry, 0),
                     Create_option::fail_existing);
       }},
      {"raster", 3028,
       [](auto& d) {
         d.add_field(Field_definition("Image", Value_type::raster, 0),
                     Create_option::fail_existing);
       }},
      {"existing field", 3018,
       [](auto& d) {
         // Share exists and differs only in case, so this shows that field names are matched
         // without regard to case.
         d.add_field(Field_definition("SHARE", Value_type::float64, 0),
                     Create_option::fail_existing);
       }},
      {"different field opened", 3018,
       [](auto& d) {
         // Opening an existing field needs the same definition, not just the same name: int32
         // against the stored float64 is refused with the code for an existing field. The matching
         // float64 is accepted in the test of accepted edits.
         d.add_field(Field_definition("Share", Value_type::int32, 0), Create_option::open_existing);
       }},
      // Overwriting the object id with a raster field: refused before the
      // old field goes.
      {"overwrite with raster", 3028,
       [](auto& d) {
         d.add_field(Field_definition("Share", Value_type::raster, 0),
                     Create_option::overwrite_existing);
       }},
      {"overwrite the object id", 3048,
       [](auto& d) {
         // Replacing RID with an int32 field would leave the table without an object id, so it
         // gets the same code as deleting RID outright.
         d.add_field(Field_definition("RID", Value_type::int32, 0),
                     Create_option::overwrite_existing);
       }},
      {"delete the object id", 3048, [](auto& d) { d.delete_field("RID"); }},
      {"delete a missing field", 3017, [](auto& d) { d.delete_field("Nowhere"); }},
      {"case-only rename", 3018,
       [](auto& d) {
         // The field is copied out, renamed and passed back. Its own name in another case counts
         // as taken, hence the existing-field code 3018.
         Field_definition share = d.get_fields_()[1];
         share.set_name("SHARE");
         d.alter_field(share);
       }},
      {"index on a missing field", 3017,
       [](auto& d) {
         d.add_index(Index_definition("IX_X", Index_type::normal, "X"),
                     Create_option::fail_existing);
       }},
      {"existing index", 3049,
       [](auto& d) {
         // Index names ignore case too. The indexed field does exist here, so the index name is
         // the one thing to object to.
         d.add_index(Index_definition("ix_share", Index_type::normal, "Share"),
                     Create_option::fail_existing);
       }},
  };
  for (const Refusal& c : refusals) {
    // A fresh copy per case keeps one edit from affecting the next, and ADD_FAILURE lets the loop
    // go on to the remaining cases after a wrongly accepted edit.
    Relationship_class_definition definition = start;
    try {
      c.edit(definition);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Geodatabase_exception& e) {
      EXPECT_EQ(c.code, e.code()) << c.what;
    }
    // Both comparisons are needed: equality also covers the indexes, which the document leaves
    // out, while the document shows what would be stored.
    EXPECT_EQ(start, definition) << c.what;
    EXPECT_EQ(stored_document(start), stored_document(definition)) << c.what;
  }
}

TEST(Relationship_class_definition, accepted_edits_are_recorded)
{
  const Relationship_class_definition made = ownership();
  EXPECT_FALSE(made.get_changed_fields_().empty());
  Relationship_class_definition definition(made);
  EXPECT_TRUE(definition.get_changed_fields_().empty()); // copies start afresh
  // The record of changed fields takes no part in equality: made has entries and the copy has
  // none, yet they compare equal.
  EXPECT_EQ(made, definition);
  // Opening a field that is already there with the same definition changes nothing, so nothing may
  // be recorded either.
  definition.add_field(Field_definition("Share", Value_type::float64, 0),
                       Create_option::open_existing);
  EXPECT_TRUE(definition.get_changed_fields_().empty());
  // The lower-case share is accepted because field lookup ignores case, but the index keeps that
  // spelling. This is why IX_Both outlives the deletion of Share below while IX_Share goes.
  definition.add_index(Index_definition("IX_Both", Index_type::normal, "share", "Since & until"),
                       Create_option::fail_existing);
  // Indexes that name the field exactly as passed go with it.
  definition.delete_field("Share");
  ASSERT_EQ(1u, definition.get_indexes().size());
  EXPECT_EQ("IX_Both", definition.get_indexes()[0].get_name());
  EXPECT_EQ(std::vector<std::string>{"Share"}, definition.get_changed_fields_());
  // Assignment replaces the fields but leaves the target its own record. It still lists X from the
  // earlier add, not the Share deleted in the source, although the two definitions then compare
  // equal.
  Relationship_class_definition assigned;
  assigned.add_field(Field_definition("X", Value_type::int32, 0), Create_option::fail_existing);
  assigned = definition;
  EXPECT_EQ(std::vector<std::string>{"X"}, assigned.get_changed_fields_());
  EXPECT_EQ(definition, assigned);
}

TEST(Relationship_class_definition, schema_of_the_relationship_table)
{
  // A class that needs no table must ignore a schema handed to it; otherwise the RID field alone
  // would turn it into an attributed class.
  Relationship_class_definition tableless = parcels_owners();
  std::vector<Field_definition> fields{Field_definition("RID", Value_type::OID, 0)};
  tableless.set_fields_and_indexes_(std::move(fields), {});
  EXPECT_TRUE(tableless.get_fields_().empty());

  Relationship_class_definition definition = ownership();
  definition.get_fields_();
  // The schema decides which fields exist and in what order: GlobalID is new, and Since & until is
  // missing and so goes. The spelling share is there to differ from the definition's Share.
  std::vector<Field_definition> actual{Field_definition("RID", Value_type::OID, 0),
                                       Field_definition("GlobalID", Value_type::globalID, 38),
                                       Field_definition("share", Value_type::float64, 0)};
  // A and B are dropped while C and D stay, in their order. Naming RID or GlobalID is not enough
  // to drop an index, since C names both. IX_Share from the definition is gone as well, so the
  // list is replaced and not merged.
  std::vector<Index_definition> indexes{
      Index_definition("A", Index_type::normal, "RID"),
      Index_definition("B", Index_type::normal, "GlobalID", "share"),
      Index_definition("C", Index_type::normal, "RID", "share", "GlobalID"),
      Index_definition("D", Index_type::normal, "share")};
  definition.set_fields_and_indexes_(std::move(actual), std::move(indexes));
  ASSERT_EQ(3u, definition.get_fields_().size());
  // What the definition knew of the field wins over the schema's spelling.
  EXPECT_EQ("Share", definition.get_fields_()[2].get_name());
  ASSERT_EQ(2u, definition.get_indexes().size());
  EXPECT_EQ("C", definition.get_indexes()[0].get_name());
  EXPECT_EQ("D", definition.get_indexes()[1].get_name());
}

TEST(Relationship_class_definition, keys_follow_renames_and_refuse_drops)
{
  // With both ends on the same table, one rename call moves only the origin end. The name passed
  // in capitals still matches, and the new name is taken as given.
  Relationship_class_definition reflexive = parcels_owners();
  reflexive.set_destination_table("Parcels");
  reflexive.item_renamed_(Item_type::table_item_type, "PARCELS", "Lots");
  EXPECT_EQ("Lots", reflexive.get_origin_table());
  EXPECT_EQ("Parcels", reflexive.get_destination_table());
  // The name matches the destination, but the item is a domain, so the type has to be tested along
  // with the name.
  reflexive.item_renamed_(Item_type::coded_value_domain_item_type, "Parcels", "X");
  EXPECT_EQ("Parcels", reflexive.get_destination_table());

  Relationship_class_definition tableless = parcels_owners();
  // The result tells whether a key was changed: true for parcelguid, matched without regard to
  // case, and false for a field that is no key.
  EXPECT_TRUE(tableless.field_renamed_("Owners", "parcelguid", "ParcelKey"));
  EXPECT_EQ("ParcelKey", tableless.get_origin_foreign_key());
  EXPECT_FALSE(tableless.field_renamed_("Owners", "Other", "X"));
  try {
    // The drop is tested under the new name ParcelKey, so it also proves that the rename above
    // reached the key. The message joins table and field with a dot.
    tableless.field_dropped_("Owners", "ParcelKey");
    ADD_FAILURE();
  } catch (const Relationship_class_key_exception& e) {
    EXPECT_EQ(3029, e.code());
    EXPECT_STREQ("Owners.ParcelKey", e.message());
  }
  EXPECT_NO_THROW(tableless.field_dropped_("Owners", "Other"));
  EXPECT_THROW(tableless.field_dropped_("Parcels", "GlobalID"), Relationship_class_key_exception);
  // With a table of its own, the foreign key is not a field of the
  // destination table.
  EXPECT_NO_THROW(ownership().field_dropped_("Land Owners", "ParcelGUID"));
}

TEST(Relationship_class_document, documents_are_written_as_the_checked_fixtures_and_read_back)
{
  struct Case {
    const char* file;
    Relationship_class_definition definition;
  } cases[] = {{"relationship_parcels_owners.xml", parcels_owners()},
               {"relationship_ownership.xml", ownership()}};
  for (const Case& c : cases) {
    const std::string document = stored_document(c.definition);
    maybe_refresh(c.file, document);
    EXPECT_EQ(fixture(c.file), document) << c.file;
    EXPECT_EQ(document_test::xmllint_order(c.file), document_test::reader_order(document));
    // Indexes are the relationship table's own: the document has none.
    Relationship_class_definition expected = c.definition;
    // The tableless class has no such index, so this also relies on delete_index accepting a
    // missing name quietly.
    expected.delete_index("IX_Share");
    EXPECT_EQ(expected, read_class(document)) << c.file;
  }
  const std::string simple = fixture("relationship_parcels_owners.xml");
  // The two literals join into one string, so Name has to follow CatalogPath with nothing between
  // them, not even white space.
  EXPECT_NE(std::string::npos, simple.find("<CatalogPath>\\main.Parcels_Owners</CatalogPath>"
                                           "<Name>main.Parcels_Owners</Name>"));
  // Unset parts are treated in two ways: the destination keys are left out altogether, while the
  // GlobalID field name is written as an empty element.
  EXPECT_EQ(std::string::npos, simple.find("DestinationClassKeys"));
  EXPECT_NE(std::string::npos, simple.find("<GlobalIDFieldName></GlobalIDFieldName>"));
  EXPECT_NE(std::string::npos, simple.find("<IsAttributed>false</IsAttributed>"));
  const std::string attributed = fixture("relationship_ownership.xml");
  EXPECT_NE(std::string::npos, attributed.find("<Name>main.&quot;Owner Ship.2&quot;</Name>"));
  EXPECT_EQ("Owner Ship.2", read_class(attributed).get_name());
  EXPECT_EQ("Land Owners", read_class(attributed).get_destination_table());

  std::string path, info1, info2, text1, text2;
  int subtype1 = 0, subtype2 = 0, properties = 0;
  // The path here has no main qualifier, unlike the CatalogPath element of the document. The
  // numbers start at 0, so the 2 and the 1 must have been set by the call.
  parcels_owners().get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                               properties);
  EXPECT_EQ("\\Parcels_Owners", path);
  EXPECT_EQ(2, subtype1);
  EXPECT_EQ(0, subtype2);
  EXPECT_EQ(1, properties);
  Relationship_class_definition unnamed;
  Xml_writer writer;
  // The name is checked before the first byte goes out, so a failed write leaves the writer empty
  // and not holding half a document.
  EXPECT_THROW(unnamed.write_(writer, true), Common::Null_value_exception);
  EXPECT_EQ(0u, writer.get_byte_len());
}

TEST(Relationship_class_document, readings_of_the_optional_and_lenient_parts)
{
  const std::string attributed = fixture("relationship_ownership.xml");
  // Without the RID field in the document, it is added after the
  // cardinality.
  std::string without_rid = attributed;
  const std::size_t rid = without_rid.find("<GPFieldInfoEx ");
  // The closing tag is 16 characters long, and subtracting rid turns its end position into a
  // length: an element from 100 whose closing tag starts at 180 needs 180 + 16 - 100 = 96
  // characters erased.
  without_rid.erase(rid, without_rid.find("</GPFieldInfoEx>", rid) + 16 - rid);
  const auto read = read_class(without_rid);
  EXPECT_EQ("RID", read.get_fields_().back().get_name());
  EXPECT_EQ(Value_type::OID, read.get_fields_().back().get_type());

  const std::string simple = fixture("relationship_parcels_owners.xml");
  std::string unknown = simple;
  unknown.replace(unknown.find("wexoRelCardinalityOneToMany"), 27, "wexoRelCardinalitySome");
  Relationship_class_definition prior;
  // One-to-one is neither the default nor what the fixture held, so finding it afterwards proves
  // that an unknown cardinality leaves the earlier value alone. That needs an existing object,
  // which is why read_class is not used.
  prior.set_cardinality(Cardinality::one_to_one);
  Xml_reader reader;
  reader.load(unknown.data(), static_cast<int>(unknown.size()));
  prior.read_(reader);
  EXPECT_EQ(Cardinality::one_to_one, prior.get_cardinality());

  std::string wrong_role = simple;
  // Unlike an unknown cardinality, a key role in the wrong place is not passed over. Both names
  // replaced in this test are 27 characters long, as the calls assume.
  wrong_role.replace(wrong_role.find("wexoRelKeyRoleOriginForeign"), 27,
                     "wexoRelKeyRoleDestinationPrimary");
  EXPECT_THROW(read_class(wrong_role), Bad_xml_exception);
  const std::string end = "</DERelationshipClassInfo>";
  // Cutting there and closing the root keeps the markup well formed, so the refusal comes from the
  // missing elements and not from broken XML.
  std::string ends_at_attachment = simple.substr(0, simple.find("<ChangeTracked>")) + end;
  EXPECT_THROW(read_class(ends_at_attachment), Bad_xml_exception);

  // Rules with markup and field filtering after the time flag come back
  // as text, the filtering written at the end.
  std::string rules = simple;
  rules.replace(rules.find("</RelationshipRules>"), 0, "&lt;Rule a=&quot;1&quot;/&gt;");
  rules.replace(rules.find("<Cardinality>"), 0,
                "<FieldFilteringEnabled>true</FieldFilteringEnabled><FilteredFieldNames>A"
                "</FilteredFieldNames>");
  const auto filtered = read_class(rules);
  EXPECT_EQ("<Rule a=\"1\"/>", filtered.get_relationship_rules_());
  // The input had the filtering before the cardinality and without a type attribute; the writer
  // moves it and adds the attribute. Reading the result again shows that both positions and both
  // forms are understood.
  const std::string written = stored_document(filtered);
  EXPECT_NE(std::string::npos,
            written.find("<ChangeTracked>false</ChangeTracked><FieldFilteringEnabled>true"
                         "</FieldFilteringEnabled><FilteredFieldNames xsi:type=\"typens:Names\">A"
                         "</FilteredFieldNames></DERelationshipClassInfo>"));
  EXPECT_EQ(filtered, read_class(written));
}
