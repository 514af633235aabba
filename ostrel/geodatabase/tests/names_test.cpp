/*
 * Checks the text rules behind the geodatabase's names and values: quoting and splitting SQL
 * names, limits and reserved names, names derived for views and indexes, GUID and hex text, and
 * numbers read from a buffer. Tables of cases pair an input with its expected result, and a trace
 * or a streamed message tells which row failed. Two tests work on a temporary SQLite database, one
 * to run SQL with a difficult name and one to draw new GUIDs. Another reads its expected texts
 * from a data file, and the last one changes the numeric locale of the process and has to put it
 * back.
 */
#include "storage_fixture.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

#include "common/exception.h"
#include "test_data_dir.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <clocale>
#include <cstring>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using storage_test::connection_of;
using storage_test::query_text;

TEST(Sql_names, quoting_round_trips_and_leaves_well_formed_names_alone)
{
  struct Case {
    std::string plain;
    std::string quoted;
  } cases[] = {
      {"Roads", "\"Roads\""},
      {"Owner Name", "\"Owner Name\""},
      {"a\"b", "\"a\"\"b\""},
      {"\"", "\"\"\"\""},
      {"it's", "\"it's\""},
      {"", "\"\""},
      // Looks quoted, but its inner quotes are not doubled: plain text.
      {"\"i\" on \"T\"(\"f\"); drop table x; --\"",
       "\"\"\"i\"\" on \"\"T\"\"(\"\"f\"\"); drop table x; --\"\"\""},
      {"\"a\"b\"", "\"\"\"a\"\"b\"\"\""},
  };
  // Each row goes all the way round: the plain text does not count as quoted, quoting gives the
  // expected form, unquoting gives the plain text back, and quoting a second time changes nothing.
  // The empty name takes the same path and becomes a bare pair of quotes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_FALSE(is_quoted_name(c.plain));
    EXPECT_EQ(c.quoted, quote_name(c.plain));
    EXPECT_TRUE(is_quoted_name(c.quoted));
    EXPECT_EQ(c.plain, unquote_name(c.quoted));
    EXPECT_EQ(c.quoted, quote_name(c.quoted)) << "a quoted name stays as it is";
  }
  // Text in well-formed single quotes counts as quoted too and keeps them. The star has to stay
  // bare, because in quotes SQL would read it as the name of a column.
  for (const std::string unchanged : {"*", "\"Roads\"", "'Roads'", "\"a\"\"b\"", "'it''s'"}) {
    SCOPED_TRACE(unchanged);
    EXPECT_EQ(unchanged, quote_name(unchanged));
  }
  EXPECT_EQ("it's", unquote_name("'it''s'"));
  EXPECT_EQ("*", unquote_name("*"));
}

TEST(Sql_names, requoting_unquotes_once_so_a_name_in_quotes_of_its_own_keeps_them)
{
  // Quotes are taken off once and double quotes put on. So 'it''s' is read as it's and comes out
  // in double quotes, while a name in three quotes on each side loses one layer, gets it back and
  // ends as it began.
  struct Case {
    const char* given;
    const char* requoted;
  } cases[] = {
      {"Roads", "\"Roads\""},
      {"\"Roads\"", "\"Roads\""},
      {"'Roads'", "\"Roads\""},
      {"'it''s'", "\"it's\""},
      {"a\"b", "\"a\"\"b\""},
      // The quoted forms of "quoted" and 'single', quotes and all.
      {"\"\"\"quoted\"\"\"", "\"\"\"quoted\"\"\""},
      {"\"'single'\"", "\"'single'\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.requoted, requoted_name(c.given)) << c.given;
  // These are exact names, some with quotes that belong to the name. After passing through all
  // three functions each must come back letter for letter.
  for (const std::string exact : {"\"quoted\"", "'single'", "a'b", "Roads"})
    EXPECT_EQ(exact, unquote_name(requoted_name(document_field_name(exact)))) << exact;
}

TEST(Sql_names, a_hostile_name_stays_one_identifier_in_sql)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  db->execute_sql_("create table T(f); create table x(a); insert into x values (1)");
  // Put into the statement unquoted, this text would end the index name at i, finish the index on
  // T(f) and go on to drop table x, with the dashes hiding the rest. Doubling its inner quotes
  // keeps all of it one name.
  const std::string hostile = "\"i\" on \"T\"(\"f\"); drop table x; --\"";
  db->execute_sql_("create index " + quote_name(hostile) + " on " + quote_name("T") + "(" +
                   quote_name("f") + ")");
  sqlite3* handle = connection_of(db).handle();
  EXPECT_EQ("1", query_text(handle, "select count(*) from x")) << "x survived";
  // SQLite keeps the name without the outer quotes, so the whole text, with its own quotes, must
  // be found as one index.
  EXPECT_EQ("1", query_text(handle, "select count(*) from sqlite_master where type = 'index' and "
                                    "name = '\"i\" on \"T\"(\"f\"); drop table x; --\"'"));
}

TEST(Sql_names, quote_only_if_required_and_qualified_names)
{
  // Double quotes come off when the name can stand without them, and stay around a space or a dot.
  // A dotted name given bare is taken as one name: Parcels.Owner is quoted whole, not split. Names
  // in single quotes are left as they are.
  const std::pair<std::string, std::string> required[] = {
      {"\"Roads\"", "Roads"},
      {"\"Owner Name\"", "\"Owner Name\""},
      {"\"a.b\"", "\"a.b\""},
      {"'abc'", "'abc'"},
      {"'a b'", "'a b'"},
      {"Roads", "Roads"},
      {"Owner Name", "\"Owner Name\""},
      {"Parcels.Owner", "\"Parcels.Owner\""},
      {"it's", "\"it's\""},
  };
  for (const auto& c : required)
    EXPECT_EQ(c.second, quote_only_if_required(c.first)) << c.first;

  EXPECT_EQ("\"main\".\"Owner Name\"", qualify("main", "Owner Name"));
  // A part that is already quoted is not quoted again.
  EXPECT_EQ("\"main\".\"Roads\"", qualify("\"main\"", "Roads"));

  // Only a dot outside quotes separates. The quoted a.b is therefore one name, while x.y in quotes
  // followed by .z gives z. A dot at the end leaves an empty name.
  const std::pair<std::string, std::string> unqualified[] = {
      {"\"a.b\"", "a.b"},      {"\"x.y\".z", "z"},
      {"main.Roads", "Roads"}, {"main.\"Owner \"\"Name\"\"\"", "Owner \"Name\""},
      {"a..b", "b"},           {"Roads.", ""},
      {"Roads", "Roads"},
  };
  for (const auto& c : unqualified)
    EXPECT_EQ(c.second, unqualify(c.first)) << c.first;
}

TEST(Sql_names, placeholders_stand_for_a_qualified_column)
{
  // Runs of five underscores stand before the table and between table and column. A valid name
  // cannot contain such a run, which is what lets the two parts be told apart again.
  const std::string alias = make_placeholder("Parcels", "Owner Name");
  EXPECT_EQ("\"_____Parcels_____Owner Name\"", alias);
  EXPECT_EQ(alias, make_placeholder("\"Parcels\"", "\"Owner Name\""));
  EXPECT_TRUE(is_placeholder(alias));
  // As SQLite names the result column: without the quotes.
  const std::string reported = unquote_name(alias);
  EXPECT_TRUE(is_placeholder(reported));
  // Quotes return only where a part needs them: Owner Name has a space, Parcels does not.
  EXPECT_EQ("Parcels.\"Owner Name\"", read_placeholder(reported));
  EXPECT_EQ("\"my table\".Shape", read_placeholder("_____my table_____Shape"));

  // Near misses: no mark at all, a mark that is not at the start, a mark with nothing after it,
  // and two marks behind a leading x. They come back unchanged, so an ordinary column name can be
  // passed to read_placeholder as well.
  for (const std::string not_alias : {"Roads", "a_____b", "_____", "x_____y_____z"}) {
    SCOPED_TRACE(not_alias);
    EXPECT_FALSE(is_placeholder(not_alias));
    EXPECT_EQ(not_alias, read_placeholder(not_alias));
  }
}

TEST(Sql_names, validity_counts_characters_and_refuses_five_underscores)
{
  // The text is 200 bytes but 100 characters, so a limit counted in bytes would wrongly refuse it.
  std::string two_byte;
  for (int i = 0; i < 100; ++i)
    two_byte += "\xC3\xA9"; // e acute
  ASSERT_EQ(200u, two_byte.size());
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {two_byte, true},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {std::string(127, 'a') + "\xC3\xA9", true}, // 129 bytes, 128 characters
      {"a_____b", false},
      {"_____", false},
      {"a____b", true},
      {"", true},
  };
  // The empty name passes because only the length and the run of underscores are judged here, not
  // whether a name was given.
  for (const auto& c : cases)
    EXPECT_EQ(c.valid, is_valid_name(c.name)) << c.name.size() << " bytes";
}

TEST(Sql_names, edit_view_names_and_reserved_table_names)
{
  const std::string long_table = std::string(124, 'p') + "arcel"; // 129 bytes
  const std::string table_130 = long_table + "s";
  // The 130 characters are cut to 124, which with the four of _evw makes exactly 128.
  EXPECT_EQ(std::string(124, 'p') + "_evw", construct_table_view_name(table_130));
  EXPECT_EQ("Roads_evw", construct_table_view_name("Roads"));
  EXPECT_EQ("Roads_evw", construct_table_view_name("\"Roads\""));
  try {
    // The view name has only 11 characters, yet the exception for long names is thrown: it also
    // stands for a name with five underscores in a row. Its message is the view name, not the
    // table's.
    construct_table_view_name("a_____b");
    ADD_FAILURE();
  } catch (const Name_longer_than_128_characters_exception& e) {
    EXPECT_STREQ("a_____b_evw", e.message());
  }

  // The suffix alone does not reserve a name. With 124 characters before it the name is 128 long,
  // the form that a longer table's view is cut to, and that one is reserved.
  EXPECT_FALSE(is_reserved_table_name("Roads_evw"));
  EXPECT_FALSE(is_reserved_table_name("Roads"));
  EXPECT_TRUE(is_reserved_table_name(std::string(124, 'r') + "_evw"));
  EXPECT_THROW(is_reserved_table_name("a_____b"), Name_longer_than_128_characters_exception);
  // Names whose view name alone would hold the mark, by the cut or by the
  // suffix's underscore, are free for tables (a cut one's view is numbered).
  for (const std::string& name : {std::string(120, 'u') + "____ab", std::string(120, 'u') + "____",
                                  std::string("Roads____")}) {
    // The first name has 126 characters. Cut to 124 it ends in four underscores, and the one in
    // _evw would make five.
    EXPECT_FALSE(is_reserved_table_name(name)) << name;
    Table_definition definition;
    EXPECT_NO_THROW(definition.set_name(name)) << name;
  }
}

TEST(Sql_names, reserved_field_and_index_names_match_exactly)
{
  // Letter case counts, and so does the place: old$ and gdb$ match at the start, with or without
  // an opening quote before them, but not after x. The gdb_ names must match in full, so gdb_from
  // is free.
  const std::pair<const char*, bool> fields[] = {
      {"gdb_from_date", true},  {"gdb_to_date", true},     {"gdb_archive_oid", true},
      {"old$Name", true},       {"\"old$Name", true},      {"gdb$Name", true},
      {"\"gdb$Name", true},     {"gdb_max_to_date", true}, {"gdb_min_from_date", true},
      {"GDB_FROM_DATE", false}, {"Old$Name", false},       {"GDB$Name", false},
      {"gdb_from", false},      {"Shape", false},          {"x old$", false},
  };
  for (const auto& f : fields)
    EXPECT_EQ(f.second, is_reserved_field_name(f.first)) << f.first;
  // The checks cover different sets: gdb_max_to_date is reserved without being a tracking field,
  // and gdb_from_date is reserved as a field name but not as an alias.
  EXPECT_TRUE(is_change_tracking_field("gdb_archive_oid"));
  EXPECT_FALSE(is_change_tracking_field("gdb_max_to_date"));
  EXPECT_TRUE(is_reserved_field_alias("gdb_max_from_date"));
  EXPECT_FALSE(is_reserved_field_alias("gdb_from_date"));

  const std::pair<const char*, bool> indexes[] = {
      {"GDB_CT_Roads", true}, {"GDB_CT", true}, {"gdb_ct_Roads", false}, {"GDB_C", false}};
  // The test goes by the beginning of the name, in capitals, and both functions must give the same
  // answer on each row.
  for (const auto& i : indexes) {
    EXPECT_EQ(i.second, is_change_tracking_index(i.first)) << i.first;
    EXPECT_EQ(i.second, is_reserved_index_name(i.first)) << i.first;
  }
}

TEST(Sql_names, fitted_names_keep_within_the_limit_by_cutting_the_base_at_a_character)
{
  std::string e_acute;
  for (int i = 0; i < 128; ++i)
    e_acute += "\xC3\xA9";
  const struct {
    std::string base;
    std::string suffix;
    std::string fitted;
  } cases[] = {
      {"Parcels", "__ATTACH", "Parcels__ATTACH"},
      {std::string(120, 'p'), "__ATTACH", std::string(120, 'p') + "__ATTACH"},
      {std::string(121, 'p'), "__ATTACH", std::string(120, 'p') + "__ATTACH"},
      {std::string(128, 'p'), "__temp", std::string(122, 'p') + "__temp"},
      // Characters, not bytes: 120 two-byte letters fit.
      {e_acute, "__ATTACH", e_acute.substr(0, 240) + "__ATTACH"},
      // Underscores at the cut would run into the suffix's.
      {std::string(118, 'p') + "____x", "__ATTACH", std::string(118, 'p') + "__ATTACH"},
      // A base that fits keeps its underscores.
      {"a___", "__temp", "a_____temp"},
  };
  // The limit of 128 covers base and suffix together: __ATTACH has 8 characters and leaves 120,
  // __temp has 6 and leaves 122. The base of 118 letters and ____x is cut to 120, then loses the
  // two underscores now at its end, so the result is shorter than the limit allows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base.size());
    EXPECT_EQ(c.fitted, fitted_name(c.base, c.suffix));
  }
}

TEST(Sql_names, trim_name_drops_vowels_that_do_not_start_a_word)
{
  // A capital vowel at the start of a word stays, as in Ownr, while a small one goes, as when abca
  // becomes bca. The length applies to the trimmed text: cutting Parcel_Owner_Name to 5 first
  // would give Prc, not Prcl_.
  const struct {
    const char* name;
    unsigned length;
    const char* trimmed;
  } cases[] = {
      {"Station_area", 20, "Sttn_ra"},
      {"\"Station_area\"", 20, "Sttn_ra"},
      {"Parcel_Owner_Name", 64, "Prcl_Ownr_Nm"},
      {"Parcel_Owner_Name", 5, "Prcl_"},
      {"abca", 10, "bca"},
      {"Roads", 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.trimmed, trim_name(c.name, c.length)) << c.name;
}

TEST(Sql_names, spatial_index_names_and_index_use)
{
  EXPECT_EQ("\"st_spindex__Roads_Shape\"",
            create_spatial_index_name("Roads", "Shape", Geometry_storage::compressed_shape));
  // The table name arrives quoted here and is unquoted before the parts are joined, so the result
  // has one outer pair of quotes.
  EXPECT_EQ("\"rtree_Roads_Shape\"",
            create_spatial_index_name("\"Roads\"", "Shape", Geometry_storage::geopackage));
  EXPECT_EQ("\"VIRTUALXY\"",
            create_spatial_index_name("Roads", "Shape", Geometry_storage::shape_record));
  // A storage without a spatial index name gives an empty quoted name, not an exception.
  EXPECT_EQ("\"\"", create_spatial_index_name("Roads", "Shape", static_cast<Geometry_storage>(3)));

  using Op = Spatial_operator;
  // An envelope index finds only geometries whose envelopes meet, so it helps only if the relation
  // demands contact. For a matrix that means T, 0, 1 or 2 in position 0, 1, 3 or 4, where
  // interiors and boundaries meet; other positions concern the exterior. Disjoint asks for the
  // very rows such an index leaves out, and a missing operator or matrix demands nothing.
  const struct {
    boost::optional<Op> op;
    boost::optional<std::string> matrix;
    bool indexable;
  } cases[] = {
      {Op::relate, std::string("FFTFFTTTT"), false}, // position 2 is not looked at
      {Op::relate, std::string("TFFFFFFFF"), true},
      {Op::relate, std::string("T********"), true},
      {Op::relate, std::string("FF*FF****"), false},
      // '*' allows disjoint geometries: the envelope index would drop them.
      {Op::relate, std::string("*********"), false},
      {Op::relate, std::string("F*T******"), false},
      {Op::relate, std::string("F0FFFFFFF"), true},
      {Op::relate, std::string("FFF2FFFFF"), true},
      {Op::relate, std::string("FFFF1FFFF"), true},
      {Op::relate, std::string("FFFFFFFFt"), false},
      {Op::relate, boost::none, false},
      {boost::none, boost::none, false},
      {Op::disjoint, boost::none, false},
      {Op::intersects, boost::none, true},
      {Op::envelope_intersects, boost::none, true},
      {Op::within, boost::none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.op ? static_cast<int>(*c.op) : 0) << " " << c.matrix.value_or("-"));
    EXPECT_EQ(c.indexable, is_spatial_indexable(c.op, c.matrix));
  }
}

namespace {

struct Hex_fixture_row {
  std::string kind, input_hex, braced, digits;
};

// Made by Python's uuid and binascii; see data/make_guid_hex.py.
std::vector<Hex_fixture_row> hex_fixture()
{
  // A file that cannot be opened gives no rows and no error here; the row count checked by the
  // caller turns that into a failure.
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/guid_hex.csv");
  std::vector<Hex_fixture_row> rows;
  std::string line;
  // The first line holds the column titles and is dropped.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    Hex_fixture_row row;
    // Fields are cut at each comma with no regard to quotes, so a value in the file must not
    // contain one.
    std::getline(fields, row.kind, ',');
    std::getline(fields, row.input_hex, ',');
    std::getline(fields, row.braced, ',');
    std::getline(fields, row.digits, ',');
    rows.push_back(row);
  }
  return rows;
}

} // namespace

TEST(Sql_names, braced_guid_text_is_upper_case_hex_in_the_braced_hyphen_layout)
{
  // Several rows keep the right length of 38 and fail on one detail: a round bracket for a brace,
  // an E where a hyphen belongs, or a two-byte letter in place of two digits. Small hex letters
  // are refused as well.
  const std::pair<const char*, bool> cases[] = {
      {"{11111111-2222-4333-8444-555555555501}", true},
      {"{0123ABCD-EF01-2345-6789-ABCDEF012345}", true},
      {"{0123abcd-ef01-2345-6789-abcdef012345}", false},
      {"0123ABCD-EF01-2345-6789-ABCDEF012345", false},
      {"{0123ABCD-EF01-2345-6789-ABCDEF01234}", false},
      {"{0123ABCD-EF01-2345-6789-ABCDEF0123456}", false},
      {"{0123ABCD-EF01-2345-6789-ABCDEF012345)", false},
      {"(0123ABCD-EF01-2345-6789-ABCDEF012345}", false},
      {"{0123ABCDEEF01-2345-6789-ABCDEF012345}", false},
      {"{0123ABCD-EF01E2345-6789-ABCDEF012345}", false},
      {"{0123ABCD-EF01-2345E6789-ABCDEF012345}", false},
      {"{0123ABCD-EF01-2345-6789EABCDEF012345}", false},
      {"{0123ABCD-EF01-2345-6789-ABCDEF01234G}", false},
      {"{G123ABCD-EF01-2345-6789-ABCDEF012345}", false},
      {"{0123ABCD-EF0G-2345-6789-ABCDEF012345}", false},
      {"{0123ABCD-EF01-G345-6789-ABCDEF012345}", false},
      {"{0123ABCD-EF01-2345-678G-ABCDEF012345}", false},
      {"{0123ABCD-EF01-2345-6789-ABCDEF0123"
       "\xC3\x9C"
       "}",
       false},
      {"{0123ABCD-EF01-2345-6789-ABCDEF-12345}", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_braced_guid_text(c.first, std::strlen(c.first)), c.second) << c.first;
  // Every byte at every digit place, the neighbours of the digit ranges
  // and bytes of 0x80 and up among them, against the plain rule.
  const std::string braced = "{0123ABCD-EF01-2345-6789-ABCDEF012345}";
  // Places 0 and 37 hold the braces, so the loop covers what lies between them and skips the four
  // hyphens, which leaves 32 digit places.
  for (std::size_t place = 1; place < 37; ++place) {
    if (braced[place] == '-')
      continue;
    for (int byte = 1; byte < 256; ++byte) {
      std::string text = braced;
      // Where char is signed, bytes from 0x80 up become negative here, which a lookup or
      // comparison by byte value has to cope with.
      text[place] = static_cast<char>(byte);
      const bool digit = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F');
      ASSERT_EQ(digit, is_braced_guid_text(text.data(), text.size())) << place << " " << byte;
    }
  }
}

TEST(Sql_names, guid_and_byte_texts_match_pythons)
{
  const auto rows = hex_fixture();
  // Without this count an unreadable file would let the test pass with nothing compared.
  ASSERT_EQ(9u, rows.size());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input_hex);
    const std::vector<unsigned char> bytes = blob_from_string(row.input_hex);
    EXPECT_EQ(row.input_hex.size() / 2, bytes.size());
    EXPECT_EQ(row.digits, to_string(bytes));
    EXPECT_EQ(bytes, blob_from_string(row.digits)) << "digits of either case";
    // Other rows end here because the copy below writes as many bytes as the row has, and a uuid
    // has room for 16.
    if (row.kind != "guid")
      continue;
    boost::uuids::uuid guid;
    std::copy(bytes.begin(), bytes.end(), guid.begin());
    EXPECT_EQ(row.braced, to_string(guid, Guid_option::braced));
    // 32 digits, 4 hyphens and 2 braces.
    EXPECT_EQ(38u, to_string(guid, Guid_option::braced).size());
    EXPECT_EQ(row.digits, to_string(guid, Guid_option::digits_only));
    EXPECT_EQ(guid, from_string(row.braced));
    EXPECT_EQ(guid, from_string(row.digits));
    EXPECT_EQ(guid, from_string(boost::uuids::to_string(guid))); // lower case, hyphens
  }
  EXPECT_EQ((std::vector<unsigned char>{0x0A, 0xFF}), blob_from_string("0aFF"));
}

TEST(Sql_names, malformed_hex_and_guid_texts_are_refused)
{
  // An odd number of digits, a letter beyond f, a leading space, and a 0x prefix, which gets no
  // special treatment.
  for (const std::string bad : {"abc", "0g", " 1", "0x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(blob_from_string(bad), Common::Invalid_argument_exception);
  }
  EXPECT_THROW(hex_to_byte('G'), Common::Invalid_argument_exception);
  EXPECT_EQ(15, hex_to_byte('f'));
  EXPECT_EQ('A', byte_to_hex(10));
  EXPECT_EQ('F', byte_to_hex(15));
  // Values above 15 are held at F and do not throw. Taking only the low four bits of 200 would
  // give 8.
  EXPECT_EQ('F', byte_to_hex(200));

  // The braced form of 38 characters is read apart from the others: its
  // near misses must fail as every other text does.
  for (const std::string bad :
       {"", "0123abcd", "{0123abcd-ef01-4567-89ab-cdef01234567",
        "0123abcd-ef014567-89ab-cdef01234567", "0123abcd-ef01-4567-89ab-cdef0123456z",
        "{0123abcd-ef01-4567-89ab-cdef0123456z}", "{0123abcd-ef01-4567-89ab+cdef01234567}",
        "{0123abcd-ef01-4567-89ab-cdef01234567)", "{0123abc-def01-4567-89ab-cdef01234567}",
        "{0123abcd-ef01-4567-89ab-cdef0123456 }", "{0123abcd-ef01-4567-89ab-cdef01234567}}"}) {
    // The row whose first hyphen sits one place early still has 38 characters, so its length alone
    // cannot give it away.
    SCOPED_TRACE(bad);
    try {
      from_string(bad);
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      // The text is compared as well, so that both ways of reading report a bad GUID alike.
      EXPECT_STREQ("invalid uuid string", e.what());
    }
  }
}

TEST(Sql_names, braced_guids_read_as_boosts_parser_reads_them)
{
  for (const std::string text :
       {"{0123ABCD-EF01-4567-89AB-CDEF01234567}", "{0123abcd-ef01-4567-89ab-cdef01234567}",
        "{FfFfFfFf-0000-aAaA-9999-fedcba987654}", "{00000000-0000-0000-0000-000000000000}"}) {
    SCOPED_TRACE(text);
    // Boost's own parser is the reference, with capital, small and mixed letters.
    EXPECT_EQ(boost::uuids::string_generator()(text), from_string(text));
    // Text cut from a longer buffer, as a column's bytes are.
    const std::string longer = text + "trailing";
    // Reading must stop at the given size; taking in any of the trailing letters would make the
    // text invalid.
    EXPECT_EQ(boost::uuids::string_generator()(text), from_string(longer.data(), text.size()));
  }
}

TEST(Sql_names, new_guids_are_random_version_4)
{
  auto db = Sqlite::create_temp_database(true, 4096);
  const boost::uuids::uuid a = db->create_guid();
  const boost::uuids::uuid b = db->create_guid();
  EXPECT_NE(a, b);
  EXPECT_EQ(boost::uuids::uuid::version_random_number_based, a.version());
  EXPECT_EQ(boost::uuids::uuid::variant_rfc_4122, a.variant());

  // Every one: 4 as the high nibble of byte 6, binary 10 atop byte 8; and a
  // database built right after another draws another sequence.
  auto next_db = Sqlite::create_temp_database(true, 4096);
  // Both databases add to one set, two GUIDs a turn, so a repeat within a sequence or between them
  // brings the count below 20000. Two equal sequences would leave 10000.
  std::set<boost::uuids::uuid> seen;
  for (int i = 0; i < 10000; ++i) {
    const boost::uuids::uuid g = db->create_guid();
    ASSERT_EQ(0x40, g.data[6] & 0xF0) << i;
    ASSERT_EQ(0x80, g.data[8] & 0xC0) << i;
    seen.insert(g);
    seen.insert(next_db->create_guid());
  }
  EXPECT_EQ(20000u, seen.size());
}

TEST(Sql_names, iless_ignores_case_and_quotes)
{
  const iless less;
  for (const std::string a : {"Roads", "ROADS", "\"roads\""})
    for (const std::string b : {"Roads", "ROADS", "\"roads\"", "roads"}) {
      // Neither name coming before the other is what makes an ordered map treat them as one key.
      EXPECT_FALSE(less(a, b)) << a << " < " << b;
      EXPECT_FALSE(less(b, a)) << b << " < " << a;
    }
  EXPECT_TRUE(less("ab", "abc"));
  EXPECT_FALSE(less("abc", "ab"));
  EXPECT_TRUE(less("Alpha", "beta"));
  EXPECT_TRUE(less("\"Alpha\"", "beta"));

  std::map<std::string, int, iless> by_name;
  by_name["Roads"] = 1;
  by_name["ROADS"] = 2;
  by_name["\"roads\""] = 3;
  // The three spellings share one entry. The later writes replace the value, while the key stays
  // Roads as first inserted.
  EXPECT_EQ(1u, by_name.size());
  EXPECT_EQ(3, by_name.at("roads"));
}

TEST(Sql_names, numbers_are_read_from_a_bounded_buffer)
{
  // The length ends the number, not a terminator: 12345 with length 2 reads as 12. Letters after
  // the number are ignored, so 2.5xyz gives 2.5.
  const struct {
    std::string text;
    unsigned length;
    double value;
  } cases[] = {
      {"-1.250000e+02", 13, -125.0}, {"2.50", 4, 2.5},   {"1.0", 3, 1.0},    {"123", 3, 123.0},
      {"1e5", 3, 100000.0},          {"2.5xyz", 6, 2.5}, {"12345", 2, 12.0}, {"0.125", 5, 0.125},
  };
  for (const auto& c : cases) {
    // No terminator after the length: the copy must not read past it.
    const std::vector<char> buffer(c.text.begin(), c.text.begin() + c.length);
    EXPECT_DOUBLE_EQ(c.value, extract_floating_pt_from_buffer(buffer.data(), c.length)) << c.text;
  }
}

TEST(Sql_names, numbers_are_read_with_a_point_whatever_the_process_locale)
{
  // Called with null, setlocale only reports the current locale. The text is copied at once
  // because a later call may overwrite it.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // A failed call leaves the locale as it was, so the skip has nothing to restore.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "no locale with a decimal comma here";
  const unsigned length = 4;
  // Under a decimal comma a reader that follows the locale would stop at the point and return 2.
  // The old locale is put back before the check, so later tests do not inherit this one.
  const double value = extract_floating_pt_from_buffer("2.50", length);
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_DOUBLE_EQ(2.5, value);
}
