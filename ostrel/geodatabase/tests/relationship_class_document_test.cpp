// The catalog document of a relationship class read back: the names of its
// attribute fields, whatever quotes, ampersands, blanks or dots they hold,
// come back as they were held, and whatever a stored document names its
// fields, writing what was read settles after one round.
#include "definition_document_fixture.h"

#include "geodatabase/field_definition.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table_definition.h"

#include <gtest/gtest.h>

#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

Relationship_class_definition attributed_class(const std::string& field)
{
  Relationship_class_definition definition;
  definition.set_name("Parcel_Owners");
  definition.set_origin_table("Parcels");
  definition.set_destination_table("Owners");
  definition.set_origin_primary_key("GlobalID");
  definition.set_origin_foreign_key(field);
  definition.set_destination_primary_key("GlobalID");
  definition.set_destination_foreign_key("OwnerGUID");
  definition.set_cardinality(Relationship_class_definition::Cardinality::many_to_many);
  definition.add_field(Field_definition(field, Value_type::int32, Field_definition::nullable, 0),
                       Create_option::fail_existing);
  // An attributed class keeps its rows in a table, whose row id the reader
  // adds when the document lacks it.
  definition.add_field(Field_definition("RID", Value_type::OID, 0), Create_option::fail_existing);
  return definition;
}

const char* const awkward_names[] = {
    "\"Since",     "Since\"",   "Si\"nce",
    "\"\"\"Since", "\"Since\"", "'Since'",
    "'Since",      "\"'a'\"",   "Owners & <Tenants>",
    "with blank",  "dot.ted",   "\"a\".b",
    "it's",        "\"",        "Plain",
};

} // namespace

TEST(Relationship_class_document, field_names_with_quotes_ampersands_and_blanks_come_back_as_held)
{
  for (const std::string name : awkward_names) {
    SCOPED_TRACE(name);
    const std::string first = document_test::stored_document(attributed_class(name));
    const auto read = document_test::read_document<Relationship_class_definition>(first);
    EXPECT_EQ(name, read.get_origin_foreign_key());
    ASSERT_EQ(2u, read.get_fields_().size());
    EXPECT_EQ(name, read.get_fields_()[0].get_name());
    EXPECT_EQ(first, document_test::stored_document(read));
  }
}

// The property a reader of stored documents must keep: whatever the stored
// text of a field's name, the document written from what was read reads
// back to the same document.
TEST(Relationship_class_document, any_stored_field_name_settles_after_one_round)
{
  const std::string plain = document_test::stored_document(attributed_class("Plain"));
  const std::string element = "<Name>Plain</Name>";
  const std::size_t at = plain.find(element);
  ASSERT_NE(std::string::npos, at);
  const char* const stored[] = {
      "&quot;Since",
      "&quot;&quot;&quot;Since&quot;",
      "&quot;Since&quot;",
      "'Since'",
      "&quot;'a'&quot;",
      "main.&quot;a.b&quot;",
      "'a'.b",
      "&quot;&quot;",
      "''",
      "a&amp;b",
  };
  for (const std::string text : stored) {
    SCOPED_TRACE(text);
    std::string document = plain;
    document.replace(at, element.size(), "<Name>" + text + "</Name>");
    const auto first = document_test::read_document<Relationship_class_definition>(document);
    const std::string written = document_test::stored_document(first);
    const auto second = document_test::read_document<Relationship_class_definition>(written);
    EXPECT_EQ(first.get_fields_()[0].get_name(), second.get_fields_()[0].get_name());
    EXPECT_EQ(written, document_test::stored_document(second));
  }
}
