// The catalog documents of fields, spatial references and tables: written
// in the stored order (compared with fixtures that xmllint checked and with
// xmllint's reading of their element order), read back equal, and refused
// when elements are missing or out of place.
#include "definition_document_fixture.h"

#include "geodatabase/field_definition.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include "geometry/geometry.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <boost/uuid/string_generator.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using document_test::fixture;
using document_test::stored_document;

namespace {

using Geometry_type = Geometry::Geometry::Geometry_type;

// Gives the bytes one field writes for itself. With is_root false the element is a plain
// GPFieldInfoEx, as it stands inside a table's document; with true it gets the typens prefix and
// the namespace declarations a document of its own needs. The string is built from pointer and
// length, so it does not rely on a terminating zero.
std::string field_document(const Field_definition& field, bool is_root = false)
{
  Xml_writer writer;
  field.write_(writer, is_root);
  return std::string(writer.get_bytes(), writer.get_byte_len());
}

// The way back from field_document: a default-constructed field is filled from the text. Errors of
// the reading are not caught here, so the tests for refused documents can expect them from this
// call.
Field_definition read_field(const std::string& document)
{
  Xml_reader reader;
  reader.load(document.data(), static_cast<int>(document.size()));
  Field_definition field;
  field.read_(reader);
  return field;
}

Table_definition read_table(const std::string& document)
{
  return document_test::read_document<Table_definition>(document);
}

// A feature class with every kind of element the document has.
Table_definition parcels()
{
  // The order of the fields matters, because the subtype settings below reach them by index:
  // OBJECTID 0, GlobalID 1, Kind 2, Owner Name 3, Surveyed 4, Area 5, Shape 6. A field put in
  // before Area would move those settings to another column.
  Table_definition table;
  table.set_name("Parcels");
  table.set_dataset_id_(12);
  table.add_field(Field_definition("OBJECTID", Value_type::OID, 0), Create_option::fail_existing);
  table.add_field(Field_definition("GlobalID", Value_type::globalID, 38),
                  Create_option::fail_existing);
  Field_definition kind("Kind", Value_type::int16, 0);
  table.add_field(kind, Create_option::fail_existing);
  // The space in the name makes the writer put it in quotes, and the alias has characters that XML
  // must escape, so both paths are part of the fixture.
  Field_definition owner("Owner Name", "Owner & <co>", Value_type::text, Field_definition::nullable,
                         64);
  owner.set_domain("Owners");
  owner.set_default_value(Row_value("nobody"));
  owner.set_model_name("OWNER");
  table.add_field(owner, Create_option::fail_existing);
  Field_definition surveyed("Surveyed", Value_type::date, 0);
  // 86400000 ms is one day, so the default is 1970-01-02. The subtype value further down differs
  // from it, which keeps the two apart when they are read back.
  surveyed.set_default_value(Row_value(Common::Date_time::from_unix_milliseconds(86400000)));
  table.add_field(surveyed, Create_option::fail_existing);
  Field_definition area("Area", Value_type::float64, 0);
  // 0.1 has no exact binary form, so it comes back equal only if enough digits are written.
  area.set_default_value(Row_value(0.1));
  table.add_field(area, Create_option::fail_existing);
  table.add_field(Field_definition("Shape", Geometry_type::enum_polygon, 4326),
                  Create_option::fail_existing);
  // Subtypes are enabled after the fields have their domains and defaults, because a new subtype
  // takes those over. Enabled earlier, subtype 1 would not have the domain "Owners" that the
  // read-back test expects.
  table.enable_subtypes("Kind", 1, "Residential");
  table.add_subtype(2, "Commercial");
  // Only subtype 2 of Owner Name gets "Shops"; subtype 1 stays with the field's own "Owners".
  table.get_fields_()[3].set_domain_for_subtype(2, "Shops");
  // Surveyed gets 1970-01-04 for subtype 1, three days after the epoch, against 1970-01-02 for the
  // field itself.
  table.get_fields_()[4].set_default_value_for_subtype(
      1, Row_value(Common::Date_time::from_unix_milliseconds(3 * 86400000LL)));
  table.get_fields_()[5].set_default_value_for_subtype(2, Row_value(2.5));
  // The read-back test finds the result of this call as the creator field "created_user".
  table.enable_editor_tracking();
  table.set_alias_name("Land parcels");
  table.set_change_tracked(true);
  return table;
}

// The counterpart to the feature class: one text column, no geometry and no subtypes, so the
// optional parts of a table's document are written in their empty form.
Table_definition plain_table()
{
  Table_definition table;
  table.set_name("Notes");
  table.add_field(Field_definition("Text", Value_type::text, 100), Create_option::fail_existing);
  return table;
}

// Writes the fixtures again when asked; check_documents.sh then checks
// them and lists their element order.
void maybe_refresh(const char* file, const std::string& document)
{
  // Setting the variable is enough, even to an empty text, since only a null result skips the
  // write. The stream is a temporary that is closed at the end of the statement, so the file is
  // complete before the caller goes on. Binary mode keeps the bytes as the writer made them.
  if (std::getenv("GAVLIN_WRITE_DOCUMENT_FIXTURES"))
    std::ofstream(std::string(GAVLIN_TEST_DATA_DIR) + "/definition_documents/" + file,
                  std::ios::binary)
        << document;
}

} // namespace

TEST(Field_document, elements_round_trip_and_read_back_equal)
{
  // inner is the text expected between the element's tags. The first case shows a name with a
  // space stored in quotes. The second shows that an OID column gets Required and Editable
  // elements from its type alone, as the constructor call says nothing of either.
  struct Case {
    Field_definition field;
    const char* inner;
  } cases[] = {
      {Field_definition("Owner Name", "Owner", Value_type::text, Field_definition::nullable, 64),
       "<Name>&quot;Owner Name&quot;</Name><Alias>Owner</Alias><ModelName></ModelName><FieldType>"
       "wexoFieldTypeString</FieldType><IsNullable>true</IsNullable>"},
      {Field_definition("OBJECTID", Value_type::OID, 0),
       "<Name>OBJECTID</Name><Alias></Alias><ModelName></ModelName><FieldType>wexoFieldTypeOID"
       "</FieldType><IsNullable>false</IsNullable><Required>true</Required><Editable>false"
       "</Editable>"},
  };
  for (const Case& c : cases) {
    const std::string document = field_document(c.field);
    // The whole text is compared, so an element added, dropped or moved by the writer fails here
    // even if the reader would accept it.
    EXPECT_EQ(std::string("<GPFieldInfoEx xsi:type=\"typens:GPFieldInfoEx\">") + c.inner +
                  "</GPFieldInfoEx>",
              document);
    EXPECT_EQ(c.field, read_field(document));
  }
  // The root form starts with the prefixed name, which is why the position found must be 0. The
  // namespace declarations are matched only as far as their first one.
  const std::string root = field_document(cases[0].field, true);
  EXPECT_EQ(0u, root.find("<typens:GPFieldInfoEx xsi:type=\"typens:GPFieldInfoEx\" xmlns:xsi="));
  // The same reading takes both forms of the element name, prefixed and plain.
  EXPECT_EQ(cases[0].field, read_field(root));
  // The quotes belong to the stored text only: the name comes back without them.
  EXPECT_EQ("Owner Name", read_field(root).get_name());
}

TEST(Field_document, defaults_are_stored_by_the_column_type)
{
  Field_definition date("D", Value_type::date, 0);
  date.set_default_value(Row_value(Common::Date_time::from_unix_milliseconds(0)));
  // 1970-01-01 is day 25569 after 1899-12-30.
  EXPECT_NE(std::string::npos,
            field_document(date).find("<DefaultValueNumeric>25569</DefaultValueNumeric>"));
  EXPECT_EQ(date, read_field(field_document(date)));

  Field_definition small("S", Value_type::int16, 0);
  // The default is given as a double but expected back as a short, because the column type, not
  // the type of the value set, decides what the reading makes of the number.
  small.set_default_value(Row_value(-7.0));
  EXPECT_EQ(Row_value(static_cast<short>(-7)),
            read_field(field_document(small)).get_default_value());
  Field_definition text("T", Value_type::text, 10);
  // The text goes to DefaultValueString, where numbers and dates go to DefaultValueNumeric, and
  // its "<" is escaped on the way.
  text.set_default_value(Row_value("a<b"));
  EXPECT_NE(std::string::npos,
            field_document(text).find("<DefaultValueString>a&lt;b</DefaultValueString>"));
  EXPECT_EQ(text, read_field(field_document(text)));

  // A GUID is kept as its braced upper-case text and read back as a GUID,
  // not as a text the column could not take.
  Field_definition guid("G", Value_type::GUID, 0);
  guid.set_default_value(
      Row_value(boost::uuids::string_generator()("6ba7b810-9dad-11d1-80b4-00c04fd430c8")));
  EXPECT_NE(std::string::npos,
            field_document(guid).find(
                "<DefaultValueString>{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}</DefaultValueString>"));
  // The type is checked apart from the equality, since the element that holds the value is a
  // string element and only the column type tells the reader to make a GUID of it.
  const Field_definition guid_read = read_field(field_document(guid));
  EXPECT_EQ(Value_type::GUID, guid_read.get_default_value().get_type());
  EXPECT_EQ(guid, guid_read);
  // The reading takes any form of the text; a text that is no GUID is an
  // error, not a default of the wrong kind.
  const std::string head =
      "<GPFieldInfoEx><Name>G</Name><FieldType>wexoFieldTypeGUID</FieldType><DefaultValueString>";
  // IsNullable has to be there: without it the document would be refused for its structure and the
  // GUID text would not be what the test is about.
  const std::string tail = "</DefaultValueString><IsNullable>true</IsNullable></GPFieldInfoEx>";
  // The 32 digits without braces or hyphens and in lower case give the same value as the braced
  // upper-case form.
  EXPECT_EQ(guid.get_default_value(),
            read_field(head + "6ba7b8109dad11d180b400c04fd430c8" + tail).get_default_value());
  EXPECT_THROW(read_field(head + "{6BA7B810-9DAD" + tail), std::runtime_error);

  // Columns whose values the database makes, or that have no text form,
  // still take no stored default.
  Field_definition blob("B", Value_type::blob, 0);
  // Setting the value is accepted; it is the writing that refuses it. The setter therefore stands
  // outside the expectation.
  blob.set_default_value(Row_value(std::vector<unsigned char>{1, 2}));
  Xml_writer writer;
  EXPECT_THROW(blob.write_(writer, false), Default_value_not_supported_exception);
}

TEST(Field_document, documents_that_do_not_fit)
{
  // The element is left open here and closed in the loop, so each tail gives a well-formed
  // document and a refusal comes from its content.
  const char* head = "<GPFieldInfoEx><Name>F</Name>";
  // bad_xml chooses between two kinds of error. Missing, misplaced or unknown elements and type
  // names give Bad_xml_exception; a document in order whose default does not suit the column gives
  // Sqlite_mismatch_exception. 40000 is such a value, as a 16-bit integer ends at 32767.
  struct Case {
    std::string tail;
    bool bad_xml;
  } cases[] = {
      // FieldType not followed by IsNullable.
      {"<FieldType>wexoFieldTypeInteger</FieldType><Editable>false</Editable>", true},
      {"<FieldType>wexoFieldTypeInteger</FieldType>", true},
      {"<Alias>A</Alias>", true},
      {"<FieldType>wexoFieldTypeInt</FieldType><IsNullable/>", true},
      // Numbers that do not fit the column, and NaN.
      {"<FieldType>wexoFieldTypeSmallInteger</FieldType><DefaultValueNumeric>40000"
       "</DefaultValueNumeric><IsNullable/>",
       false},
      {"<FieldType>wexoFieldTypeInteger</FieldType><DefaultValueNumeric>nan"
       "</DefaultValueNumeric><IsNullable/>",
       false},
      {"<FieldType>wexoFieldTypeBlob</FieldType><DefaultValueNumeric>1</DefaultValueNumeric>"
       "<IsNullable/>",
       false},
  };
  for (const Case& c : cases) {
    const std::string document = head + c.tail + "</GPFieldInfoEx>";
    if (c.bad_xml)
      EXPECT_THROW(read_field(document), Bad_xml_exception) << c.tail;
    else
      EXPECT_THROW(read_field(document), Common::Sqlite_mismatch_exception) << c.tail;
  }
  EXPECT_THROW(read_field("<Field><Name>F</Name></Field>"), Bad_xml_exception);
  // "Required" makes a field not deletable whatever it says; an alias
  // after the type is not read.
  const Field_definition required = read_field(
      std::string(head) + "<FieldType>wexoFieldTypeInteger</FieldType><Alias>late</Alias>"
                          "<DefaultValueNumeric>4.9</DefaultValueNumeric><IsNullable>true"
                          "</IsNullable><Required>false</Required></GPFieldInfoEx>");
  EXPECT_FALSE(required.get_deletable());
  EXPECT_EQ("", required.get_alias_name());
  // A fraction is cut off rather than refused or rounded: 4.9 becomes 4 in an integer column,
  // while a number out of range, as in the cases above, is an error.
  EXPECT_EQ(Row_value(4), required.get_default_value());
}

TEST(Spatial_ref_document, extent_and_reference_read_back)
{
  const auto wgs84 = Spatial_ref::create(4326);
  // The counts below depend on this: an empty extent is written as a nil element, and the
  // reference would then stand in the document once instead of twice.
  ASSERT_FALSE(wgs84->get_extent().is_empty());
  Xml_writer writer;
  wgs84->write(writer);
  // The writer puts out two elements side by side, the extent and the reference. XML allows one
  // root only, so they are wrapped before they are read.
  const std::string document =
      "<r>" + std::string(writer.get_bytes(), writer.get_byte_len()) + "</r>";
  Xml_reader reader;
  reader.load(document.data(), static_cast<int>(document.size()));
  // Steps from the wrapper to its first child, which is where the reading of a spatial reference
  // has to start.
  ASSERT_TRUE(reader.move_to_inner());
  // The reference inside a non-empty extent and after it.
  EXPECT_EQ(2u, [&] {
    // The search text ends with a space, so it matches opening tags with attributes and not the
    // closing tags.
    std::size_t n = 0;
    for (std::size_t at = document.find("<SpatialReference "); at != std::string::npos;
         at = document.find("<SpatialReference ", at + 1))
      ++n;
    return n;
  }());
  auto read = Spatial_ref::init();
  read->read(reader);
  EXPECT_EQ(4326, read->get_wkid());
  EXPECT_EQ(4326, read->get_srid());
  EXPECT_EQ(1, read->get_coordinate_system_type());
  EXPECT_EQ(wgs84->get_coordsys(), read->get_coordsys());
  // Scale, tolerance and extent are compared exactly, not within a tolerance, so the text must
  // carry enough digits to give the same doubles again.
  EXPECT_EQ(wgs84->get_xy_scale(), read->get_xy_scale());
  EXPECT_EQ(wgs84->get_xy_tolerance(), read->get_xy_tolerance());
  EXPECT_EQ(wgs84->get_extent().xmin, read->get_extent().xmin);
  EXPECT_EQ(wgs84->get_extent().ymax, read->get_extent().ymax);
  // The next line dereferences the result, so the test has to stop here if there is none.
  ASSERT_TRUE(read->get_spatial_ref());
  EXPECT_EQ(4326, read->get_spatial_ref()->get_ID());

  // A reference that was never given a system: the extent is nil, the type is the unknown one and
  // the WKT is empty. The text is only searched, not read, so it needs no wrapper.
  Spatial_ref empty;
  Xml_writer empty_writer;
  empty.write(empty_writer);
  const std::string empty_document(empty_writer.get_bytes(), empty_writer.get_byte_len());
  EXPECT_EQ(0u, empty_document.find("<Extent xsi:nil=\"true\" /><SpatialReference "
                                    "xsi:type=\"typens:UnknownCoordinateSystem\"><WKT></WKT>"));
  // A floating-point grid writes no precision kind, which does not read.
  EXPECT_NE(std::string::npos, empty_document.find("<HighPrecision></HighPrecision>"));
}

// References made from their codes against what PROJ's projinfo says of
// the codes (data/make_projinfo_references.py): the id, the kind of system,
// the ellipsoid and the projection's parameters, read as numbers from the
// text (names and bytes of the text are the engine's own).
TEST(Spatial_ref_document, references_by_code_carry_the_ids_and_parameters_of_projinfo)
{
  // The order is that of the last columns of the data file, since the loop below reads one column
  // for each name.
  const char* const parameters[] = {"False_Easting", "False_Northing", "Central_Meridian",
                                    "Scale_Factor"};
  // The numbers after an element's opening and its quoted name, if any.
  const auto numbers_of = [](const std::string& text, const std::string& opening) {
    std::vector<double> numbers;
    std::size_t at = text.find(opening);
    if (at == std::string::npos)
      return numbers;
    // In SPHEROID["WGS_1984",6378137.0,298.257223563] this stands at the quote, and the next step
    // moves it to the comma after the name. For a parameter the quoted name is part of the
    // opening, so it already stands at the comma.
    at += opening.size();
    if (text[at] == '"')
      at = text.find('"', at + 1) + 1;
    // Each round starts at a comma and ends where strtod stopped. For the spheroid above it takes
    // 6378137, then 298.257223563, and stops at the closing bracket.
    while (at < text.size() && text[at] == ',') {
      char* end = nullptr;
      numbers.push_back(std::strtod(text.c_str() + at + 1, &end));
      at = static_cast<std::size_t>(end - text.c_str());
    }
    return numbers;
  };
  // No check is made that the file opened: if it did not, the loop does not run and the count at
  // the end is 0 instead of 10.
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/projinfo_references.tsv");
  std::string line;
  int count = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream columns(line);
    int code = 0, id = 0;
    std::string authority, kind, a, rf;
    columns >> code >> authority >> id >> kind >> a >> rf;
    const auto reference = Spatial_ref::create(code);
    ASSERT_TRUE(reference) << code;
    EXPECT_EQ("EPSG", authority);
    EXPECT_EQ(id, reference->get_wkid()) << code;
    const std::string text = reference->get_coordsys();
    // The kind of system is the word before the first bracket of the text, such as GEOGCS or
    // PROJCS.
    EXPECT_EQ(kind, text.substr(0, text.find('['))) << text;
    const std::vector<double> spheroid = numbers_of(text, "SPHEROID[");
    // Semi-major axis and inverse flattening. Both are indexed below, so any other number of
    // values must end the test.
    ASSERT_EQ(2u, spheroid.size()) << text;
    EXPECT_NEAR(std::stod(a), spheroid[0], 1e-6) << text;
    EXPECT_NEAR(std::stod(rf), spheroid[1], 1e-9) << text;
    for (const char* name : parameters) {
      std::string value;
      // The column is read before it is judged, so that a "-", which marks a parameter the file
      // gives no value for, still uses up its place and the next name gets the right column.
      columns >> value;
      if (value == "-")
        continue;
      // The opening includes both quotes, so only the full name matches and not a longer name that
      // starts the same way.
      const std::vector<double> found = numbers_of(text, std::string("PARAMETER[\"") + name + "\"");
      ASSERT_EQ(1u, found.size()) << name << ": " << text;
      EXPECT_NEAR(std::stod(value), found[0], 1e-9) << name << ": " << text;
    }
    ++count;
  }
  // Guards against a pass without work: a missing, shortened or commented-out data file changes
  // the number of references compared.
  EXPECT_EQ(10, count);
}

TEST(Spatial_ref_document, ids_come_from_the_text_without_wkid)
{
  const auto wgs84 = Spatial_ref::create(4326);
  // The start of a reference up to the place where its ids would follow. The element is left open,
  // and each case adds its own ending.
  const std::string body = "<SpatialReference xsi:type='typens:GeographicCoordinateSystem'><WKT>" +
                           wgs84->get_coordsys() +
                           "</WKT><XOrigin>-400</XOrigin><YOrigin>-400</YOrigin><XYScale>1e9"
                           "</XYScale><ZOrigin>0</ZOrigin><ZScale>1</ZScale><MOrigin>0</MOrigin>"
                           "<MScale>1</MScale><XYTolerance>1e-8</XYTolerance><ZTolerance>0.001"
                           "</ZTolerance><MTolerance>0.001</MTolerance><HighPrecision>true"
                           "</HighPrecision>";
  // The ids are optional, but only as a pair: neither or both is read, while WKID alone or
  // followed by another element is refused. In the first case 4326 can only come from the WKT. The
  // wkid of a refused case is not looked at.
  struct Case {
    std::string tail;
    bool reads;
    int wkid;
  } cases[] = {
      {"</SpatialReference>", true, 4326},
      {"<WKID>4326</WKID><LatestWKID>0</LatestWKID></SpatialReference>", true, 4326},
      {"<WKID>4326</WKID></SpatialReference>", false, 0},
      {"<WKID>4326</WKID><Latest>0</Latest></SpatialReference>", false, 0},
  };
  for (const Case& c : cases) {
    const std::string document = body + c.tail;
    Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    // Reader and reference are new for each case, so nothing read from one document can make the
    // next one pass.
    Spatial_ref read;
    if (!c.reads) {
      EXPECT_THROW(read.read_spatial_ref_(reader), Bad_xml_exception) << c.tail;
      continue;
    }
    // This reads the SpatialReference element alone, without an extent before it, so it starts at
    // the root and needs neither wrapper nor step inwards.
    read.read_spatial_ref_(reader);
    EXPECT_EQ(c.wkid, read.get_wkid()) << c.tail;
    EXPECT_EQ(1e9, read.get_xy_scale());
    EXPECT_EQ(-400, read.get_x_origin());
  }
  // An empty element and "1" are both refused where "true" is read. This is also why a reference
  // written without a precision kind, as the default-constructed one above, does not read.
  for (const char* kind : {"<HighPrecision/>", "<HighPrecision>1</HighPrecision>"}) {
    std::string document = body;
    document.replace(document.find("<HighPrecision>"),
                     std::string("<HighPrecision>true</HighPrecision>").size(), kind);
    document += "</SpatialReference>";
    Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    Spatial_ref read;
    EXPECT_THROW(read.read_spatial_ref_(reader), Bad_xml_exception) << kind;
  }
  std::string unknown = body + "</SpatialReference>";
  // 26 is the length of "GeographicCoordinateSystem", so the type becomes typens:Whatever and the
  // rest of the document stays valid.
  unknown.replace(unknown.find("GeographicCoordinateSystem"), 26, "Whatever");
  Xml_reader reader;
  reader.load(unknown.data(), static_cast<int>(unknown.size()));
  Spatial_ref read;
  EXPECT_THROW(read.read_spatial_ref_(reader), Bad_xml_exception);
}

TEST(Table_document, documents_are_written_as_the_checked_fixtures_and_read_back_equal)
{
  struct Case {
    const char* file;
    Table_definition table;
  } cases[] = {{"feature_class_parcels.xml", parcels()}, {"table_notes.xml", plain_table()}};
  for (const Case& c : cases) {
    const std::string document = stored_document(c.table);
    // The refresh has to come before the comparison, so that a run that writes the fixtures
    // compares with the new files.
    maybe_refresh(c.file, document);
    EXPECT_EQ(fixture(c.file), document) << c.file;
    // The order of elements as xmllint sees it in the fixture must be the order our own reader
    // finds in the document just written, so the two parsers check each other.
    EXPECT_EQ(document_test::xmllint_order(c.file), document_test::reader_order(document));
    const Table_definition read = read_table(document);
    EXPECT_EQ(c.table, read) << c.file;
    EXPECT_EQ(c.table.get_alias_name(), read.get_alias_name());
    EXPECT_EQ(c.table.get_dataset_id(), read.get_dataset_id());
  }
  // Reads the fixture itself, not the text just written, and looks at single values, so that a
  // fault shared by writing, reading and comparing would still show.
  const Table_definition read = read_table(fixture("feature_class_parcels.xml"));
  const Field_definition shape = read.get_field("Shape");
  EXPECT_EQ(Geometry_type::enum_polygon, shape.get_shape_type());
  EXPECT_EQ(4326, shape.get_spatial_reference_code());
  // Subtype 1 has its own date, three days after the epoch, and must not fall back to the field's
  // default of one day after it.
  EXPECT_EQ(Row_value(Common::Date_time::from_unix_milliseconds(3 * 86400000LL)),
            read.get_field("Surveyed").get_default_value_for_subtype(1));
  EXPECT_EQ("Shops", read.get_field("Owner Name").get_domain_for_subtype(2));
  // No domain was set for subtype 1; "Owners" is what it took from the field when subtypes were
  // enabled.
  EXPECT_EQ("Owners", read.get_field("Owner Name").get_domain_for_subtype(1));
  EXPECT_TRUE(read.get_change_tracked());
  EXPECT_EQ("created_user", read.get_creator_field());
  // Written again from what was read: the stored extension markup comes
  // back as text, everything else as it was.
  const Table_definition again = read_table(stored_document(read));
  EXPECT_EQ(read, again);
  EXPECT_EQ(read.get_extension_properties_(), again.get_extension_properties_());
}

TEST(Table_document, guid_defaults_of_subtypes_read_back_as_guids)
{
  // The two ids are given in different forms, braced upper case and bare lower case. The generator
  // takes both, and the written form is the braced upper-case one either way.
  const auto plain = boost::uuids::string_generator()("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
  const auto second = boost::uuids::string_generator()("7c9e6679-7425-40de-944b-e07fc1f90ae7");
  Table_definition table;
  table.set_name("Assets");
  table.add_field(Field_definition("OBJECTID", Value_type::OID, 0), Create_option::fail_existing);
  table.add_field(Field_definition("Kind", Value_type::int32, 0), Create_option::fail_existing);
  Field_definition owner("Owner", Value_type::GUID, 38);
  // Must come before enable_subtypes, which copies this default into subtype 1; the check at the
  // end depends on it.
  owner.set_default_value(Row_value(plain));
  table.add_field(owner, Create_option::fail_existing);
  table.enable_subtypes("Kind", 1, "One");
  table.add_subtype(2, "Two");
  // Index 2 is Owner, after OBJECTID and Kind. Only subtype 2 is changed, so the two subtypes must
  // come back with different ids.
  table.get_fields_()[2].set_default_value_for_subtype(2, Row_value(second));

  const std::string document = stored_document(table);
  EXPECT_NE(std::string::npos,
            document.find(
                "<DefaultValue "
                "xsi:type=\"xs:string\">{7C9E6679-7425-40DE-944B-E07FC1F90AE7}</DefaultValue>"));
  const Table_definition read = read_table(document);
  EXPECT_EQ(table, read);
  // Subtype 1 took the field's own default when it was made.
  EXPECT_EQ(Row_value(plain), read.get_field("Owner").get_default_value_for_subtype(1));
  EXPECT_EQ(Row_value(second), read.get_field("Owner").get_default_value_for_subtype(2));
  // In the document this value is marked as xs:string, so the type has to come from the column
  // when it is read.
  EXPECT_EQ(Value_type::GUID, read.get_field("Owner").get_default_value_for_subtype(2).get_type());
}

TEST(Table_document, copies_write_what_was_read)
{
  std::string document = fixture("table_notes.xml");
  const std::string memberships =
      "<ControllerMemberships xsi:type=\"typens:ArrayOfControllerMembership\">";
  ASSERT_NE(std::string::npos, document.find(memberships));
  // 23 is the length of the empty alias element. The new alias holds an escaped character, so the
  // copies must carry the decoded text and escape it again when written.
  document.replace(document.find("<AliasName></AliasName>"), 23,
                   "<AliasName>Notes &amp; more</AliasName>");
  const Table_definition read = read_table(document);
  const Table_definition copy(read);
  // Built empty and assigned on a line of its own, because an initialisation with "=" would call
  // the copy constructor a second time and leave the assignment untested.
  Table_definition assigned;
  assigned = read;
  // The cast gives both pointers one type, without which the braced list could not be deduced.
  for (const Table_definition* t : {&copy, static_cast<const Table_definition*>(&assigned)}) {
    EXPECT_EQ("Notes & more", t->get_alias_name());
    EXPECT_EQ(stored_document(read), stored_document(*t));
  }
}

// A document written with kept field elements is the document written
// afresh after every kind of change since they were kept: the steps build
// on each other, and another table written in between takes the same room.
TEST(Table_document, kept_field_elements_write_what_a_fresh_write_writes)
{
  using Edit = std::function<void(Table_definition&)>;
  // Makes a step that changes one field found by its name. Positions would not do, since the steps
  // append, delete and swap fields.
  const auto field = [](std::string name, std::function<void(Field_definition&)> change) {
    // Name and change are captured by copy, because the step runs long after the parameters of the
    // helper are gone.
    return [name, change](Table_definition& table) {
      std::vector<Field_definition>& fields = table.get_fields_();
      const auto found = std::find_if(fields.begin(), fields.end(), [&](const Field_definition& f) {
        return f.get_name() == name;
      });
      // Ends only this step's function, not the test, and protects the dereference below. The
      // comparison is exact, so a field renamed to "NOTE" is no longer found as "Note".
      ASSERT_NE(fields.end(), found) << name;
      change(*found);
    };
  };
  const struct Step {
    const char* change;
    Edit edit;
  } steps[] = {
      {"nothing", [](Table_definition&) {}},
      {"a field appended",
       [](Table_definition& table) {
         table.add_field(Field_definition("Note", Value_type::text, Field_definition::nullable, 20),
                         Create_option::fail_existing);
       }},
      {"two fields appended, one with a default",
       [](Table_definition& table) {
         // The default of 0.0 prepares the next step, which sets it to -0.0. The two compare equal
         // as doubles, so a kept element checked with == alone would not notice that change.
         Field_definition depth("Depth", Value_type::float64, 0);
         depth.set_default_value(Row_value(0.0));
         table.add_field(depth, Create_option::fail_existing);
         table.add_field(Field_definition("Count", Value_type::int32, 0),
                         Create_option::fail_existing);
       }},
      {"a default from 0 to -0",
       field("Depth", [](Field_definition& f) { f.set_default_value(Row_value(-0.0)); })},
      {"a default changed",
       field("Area", [](Field_definition& f) { f.set_default_value(Row_value(0.2)); })},
      {"a default removed",
       field("Owner Name", [](Field_definition& f) { f.remove_default_value(); })},
      {"a text default set",
       field("Note", [](Field_definition& f) { f.set_default_value(Row_value("n/a")); })},
      {"an alias changed",
       field("Owner Name", [](Field_definition& f) { f.set_alias_name("Owner"); })},
      {"an alias in another letter case",
       field("Owner Name", [](Field_definition& f) { f.set_alias_name("OWNER"); })},
      {"a name in another letter case",
       field("Note", [](Field_definition& f) { f.set_name("NOTE"); })},
      {"a model name", field("Kind", [](Field_definition& f) { f.set_model_name("KIND"); })},
      {"a domain", field("Count", [](Field_definition& f) { f.set_domain("Counts"); })},
      {"not nullable", field("Count", [](Field_definition& f) { f.set_nullable(false); })},
      {"domain fixed", field("Count", [](Field_definition& f) { f.set_domain_fixed(true); })},
      {"not deletable", field("Depth", [](Field_definition& f) { f.set_not_deletable(); })},
      {"not editable", field("Count", [](Field_definition& f) { f.set_not_editable(); })},
      {"a field deleted in the middle",
       [](Table_definition& table) { table.delete_field("Surveyed"); }},
      {"the last field deleted", [](Table_definition& table) { table.delete_field("Count"); }},
      {"two fields swapped",
       [](Table_definition& table) {
         // Swaps two neighbours before the last field. Nothing in either field changes, only their
         // places, so a kept element has to be tied to its position as well as to its content.
         std::vector<Field_definition>& fields = table.get_fields_();
         std::swap(fields[fields.size() - 2], fields[fields.size() - 3]);
       }},
      {"the table renamed and its alias changed",
       [](Table_definition& table) {
         // The fields stay as they are while the parts of the document around them change.
         table.set_name("Lots");
         table.set_alias_name("Lots of land");
       }},
  };
  Table_definition table = parcels();
  const Table_definition other = plain_table();
  // One object lives through all steps, so every write meets what the write before it has left.
  Field_elements kept;
  const auto written = [&kept](const Table_definition& definition) {
    Xml_writer writer;
    definition.write_(writer, true, kept);
    return std::string(writer.get_bytes(), writer.get_byte_len());
  };
  // Fills the kept elements from the unchanged table; the text itself is not needed. Without this
  // the first step, which changes nothing, would have nothing to reuse.
  written(table);
  for (const Step& step : steps) {
    // Names the step in any failure message, since the comparisons in the loop are the same for
    // each step.
    SCOPED_TRACE(step.change);
    step.edit(table);
    // Written without kept elements, this is the text the others are measured by.
    const std::string fresh = stored_document(table);
    // The first write follows a change and the second follows none. Then the other table takes
    // over the kept elements, and the last write must not pick up anything of that table.
    EXPECT_EQ(fresh, written(table));
    EXPECT_EQ(fresh, written(table));
    EXPECT_EQ(stored_document(other), written(other));
    EXPECT_EQ(fresh, written(table));
  }
}

TEST(Table_document, memberships_feature_types_and_utc_make_a_table_not_editable)
{
  std::string with_membership = fixture("table_notes.xml");
  const std::string empty_memberships =
      "<ControllerMemberships "
      "xsi:type=\"typens:ArrayOfControllerMembership\"></ControllerMemberships>";
  ASSERT_NE(std::string::npos, with_membership.find(empty_memberships));
  // The type attribute and the content are both escaped in the document, so the checks below show
  // that each is decoded: the type ends in a quote and the content is the text <a/>.
  with_membership.replace(
      with_membership.find(empty_memberships), empty_memberships.size(),
      "<ControllerMemberships><ControllerMembership xsi:type=\"typens:X&quot;\">"
      "&lt;a/&gt;</ControllerMembership></ControllerMemberships>");
  const Table_definition member = read_table(with_membership);
  EXPECT_FALSE(member.get_is_editable());
  // The entry is indexed next, so the test stops here if the membership was not read.
  ASSERT_EQ(1u, member.get_controller_memberships_().size());
  EXPECT_EQ("typens:X\"", member.get_controller_memberships_()[0].first);
  EXPECT_EQ("<a/>", member.get_controller_memberships_()[0].second);
  Xml_writer writer;
  // Such a table can be read and looked at, but writing its definition is refused.
  EXPECT_THROW(member.write_(writer, true), Table_not_editable_exception);

  std::string complex = stored_document(parcels());
  // Replaces the 12 characters of the simple feature type. This one value is enough to make the
  // table not editable; no other part of the document differs.
  complex.replace(complex.find("wexoFTSimple"), 12, "wexoFTComplexEdge");
  EXPECT_FALSE(read_table(complex).get_is_editable());

  std::string local_time = stored_document(parcels());
  // The 17 characters replaced end before the closing tag, so the document stays well formed.
  local_time.replace(local_time.find("<IsTimeInUTC>true"), 17, "<IsTimeInUTC>false");
  EXPECT_FALSE(read_table(local_time).get_is_editable());
}

TEST(Table_document, shape_type_texts_and_documents_that_end_early)
{
  const std::string document = stored_document(parcels());
  const std::string polygon = "<ShapeType>wexoGeometryPolygon</ShapeType>";
  // Each case replaces this element, and replace throws on a position that was not found, so its
  // presence is checked first.
  ASSERT_NE(std::string::npos, document.find(polygon));
  // The second case differs from a known text in its letter case only and is still unknown, so the
  // texts are matched exactly. An unknown text is not an error: the table reads, and the shape
  // type is 0.
  struct Case {
    const char* text;
    int shape_type;
  } cases[] = {// Unknown texts keep the shape type of the field's own document,
               // which carries none.
               {"wexoGeometryEllipticArc", 0},
               {"wexogeometrypoint", 0},
               {"wexoGeometryBezier3Curve", 0},
               {"wexoGeometryPoint", Geometry_type::enum_point},
               {"wexoGeometryPolygon", Geometry_type::enum_polygon}};
  for (const Case& c : cases) {
    std::string changed = document;
    changed.replace(changed.find(polygon), polygon.size(),
                    std::string("<ShapeType>") + c.text + "</ShapeType>");
    EXPECT_EQ(c.shape_type, read_table(changed).get_field("Shape").get_shape_type()) << c.text;
  }

  const std::string notes = fixture("table_notes.xml");
  // Cut before ChangeTracked and closed again, so the XML is well formed and what is missing is
  // the element.
  std::string ends_at_utc = notes.substr(0, notes.find("<ChangeTracked>")) + "</DETableInfo>";
  EXPECT_THROW(read_table(ends_at_utc), Bad_xml_exception);
  std::string repeated = document;
  // The document now has subtype code 1 twice, which is refused rather than letting the later one
  // replace the first. 28 is the length of the element replaced.
  repeated.replace(repeated.find("<SubtypeCode>2</SubtypeCode>"), 28,
                   "<SubtypeCode>1</SubtypeCode>");
  EXPECT_THROW(read_table(repeated), Bad_xml_exception);
  std::string unknown_field = document;
  // A FieldName has to name a field the document defines; "Nowhere" is none.
  unknown_field.replace(unknown_field.find("<FieldName>Area</FieldName>"), 27,
                        "<FieldName>Nowhere</FieldName>");
  EXPECT_THROW(read_table(unknown_field), Bad_xml_exception);
  EXPECT_THROW(read_table("<DETable><CatalogPath/></DETable>"), Bad_xml_exception);
}

TEST(Table_document, field_filtering_is_kept_when_present)
{
  std::string notes = fixture("table_notes.xml");
  const std::string tail = "<ChangeTracked>false</ChangeTracked></DETableInfo>";
  ASSERT_NE(std::string::npos, notes.find(tail));
  notes.replace(
      notes.find(tail), tail.size(),
      "<ChangeTracked>false</ChangeTracked><FieldFilteringEnabled>false"
      "</FieldFilteringEnabled><FilteredFieldNames>A,B</FilteredFieldNames></DETableInfo>");
  // What counts is that the element is there, not what it says: the document has false, the
  // definition gets true. Written again it therefore says true, yet it reads back as an equal
  // table.
  const Table_definition read = read_table(notes);
  EXPECT_TRUE(read.get_field_filtering_());
  EXPECT_EQ("A,B", read.get_filtered_field_names_());
  const std::string written = stored_document(read);
  EXPECT_NE(std::string::npos,
            written.find("<FieldFilteringEnabled>true</FieldFilteringEnabled><FilteredFieldNames "
                         "xsi:type=\"typens:Names\">A,B</FilteredFieldNames>"));
  EXPECT_EQ(read, read_table(written));
}

TEST(Table_document, catalog_columns_of_tables_and_feature_classes)
{
  std::string path, info1, info2, text1, text2;
  int subtype1 = 0, subtype2 = 0, properties = 0;
  parcels().get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                        properties);
  // The path is the table's name after one backslash.
  EXPECT_EQ("\\Parcels", path);
  EXPECT_EQ(1, subtype1);
  // The second subtype column holds the kind of geometry: 4 for this polygon class and 1 for the
  // point field further down. A table without geometry has -1 in both columns.
  EXPECT_EQ(4, subtype2);
  EXPECT_EQ("Shape", info1);
  EXPECT_EQ(1, properties);
  // The variables still hold the values of the feature class, so these checks also show that the
  // call overwrites them for a plain table.
  plain_table().get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                            properties);
  EXPECT_EQ(-1, subtype1);
  EXPECT_EQ(-1, subtype2);
  EXPECT_EQ("", info1);
  // With two geometry fields (only a stored document can hold them) the
  // row names the one the document describes: the last.
  Table_definition two = parcels();
  // Put straight into the list of fields, without going through add_field.
  two.get_fields_().push_back(Field_definition("Spot", Geometry_type::enum_point, 4326));
  two.get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2, properties);
  EXPECT_EQ("Spot", info1);
  EXPECT_EQ(1, subtype2);
  EXPECT_NE(std::string::npos, stored_document(two).find("<ShapeFieldName>Spot</ShapeFieldName>"));
  Table_definition odd = parcels();
  // One past enum_multi_point is a number the catalog columns have no kind for, so the call throws
  // instead of storing it.
  odd.alter_geometry_type_(Geometry_type::enum_multi_point + 1);
  EXPECT_THROW(odd.get_catalog_dataset_fields_(path, subtype1, subtype2, info1, info2, text1, text2,
                                               properties),
               Invalid_shape_type_exception);
  // A definition without a name is refused when it is written, not when it is made.
  Table_definition unnamed;
  Xml_writer writer;
  EXPECT_THROW(unnamed.write_(writer, true), Common::Null_value_exception);
}

TEST(Table_definition, subtypes_named_by_field_domains_must_exist)
{
  Table_definition table = parcels();
  // The table as built names subtype 2 in a field's domain, and that subtype exists, so the check
  // has something to pass on.
  EXPECT_NO_THROW(table.validate_subtypes());
  // The setter takes any code, here 9 in a table that has only 1 and 2. It is the separate
  // validation that finds it, so it has to be called after such changes.
  table.get_fields_()[3].set_domain_for_subtype(9, "Nine");
  EXPECT_THROW(table.validate_subtypes(), Subtype_invalid_exception);
}
