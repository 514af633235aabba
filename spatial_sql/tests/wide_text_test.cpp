// UTF-16 text operations, the growable buffer, the %U formatter, the table
// name builders and the engine messages.
#include "spatial_sql/engine_messages.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Gavlin_spatial_sql;

namespace {

// Copies up to the first zero unit, not up to the buffer's length. The cases that expect u"" pass
// through here too, so db_wide_buffer_text must give a readable terminated text even when a
// builder wrote nothing.
std::u16string text_of(const db_wide_buffer& b)
{
  return std::u16string(db_wide_buffer_text(&b));
}

// Frees the buffer at scope end. A failed ASSERT_ returns from the test at once, so a free call at
// the end of the body would be skipped. It adds no initialisation: the base must start out empty
// by itself.
struct Buffer : db_wide_buffer {
  ~Buffer() { db_wide_buffer_free(this); }
};

} // namespace

TEST(Wide_text, formatter_doubles_quotes_only_inside_the_matching_quotes)
{
  Buffer out;
  // The same %U acts three ways: bare, a'b passes unchanged; between single quotes only ' is
  // doubled, so c'd"e becomes c''d"e; between double quotes only " is doubled, so f"g' becomes
  // f""g'.
  ASSERT_EQ(VMS_wsprintf(&out, "%U '%U' \"%U\" %% %d %lld %s", u"a'b", u"c'd\"e", u"f\"g'", -5,
                         -1234567890123LL, "z"),
            0);
  EXPECT_EQ(text_of(out), u"a'b 'c''d\"e' \"f\"\"g'\" % -5 -1234567890123 z");
}

TEST(Wide_text, formatter_stops_at_an_unknown_conversion_with_what_it_wrote)
{
  Buffer out;
  EXPECT_EQ(VMS_wsprintf(&out, "ab%xcd"), -1);
  // The text before the bad conversion stays in the buffer and the "cd" after it is never reached,
  // so a caller has to look at the result and not at whether there is text.
  EXPECT_EQ(text_of(out), u"ab");
}

TEST(Wide_text, formatter_takes_names_of_any_length)
{
  // A name far longer than any fixed name field still arrives whole.
  const std::u16string name(5000, u'n');
  Buffer out;
  ASSERT_EQ(VMS_wsprintf(&out, "\"%U\"", name.c_str()), 0);
  EXPECT_EQ(text_of(out).size(), 5002u);
}

TEST(Wide_text, buffer_grows_in_steps_that_leave_room_for_the_terminator)
{
  Buffer b;
  const std::u16string first(1000, u'x'), second(100, u'y');
  ASSERT_EQ(db_wide_buffer_append(&b, first.c_str()), 0);
  // Capacity and length count bytes, two per unit. 1000 units take 2000 bytes plus 2 for the
  // terminator, which fits 2048; 100 more make 2200 + 2, which does not, so the buffer goes to
  // 4096. The length leaves the terminator out.
  EXPECT_EQ(b.capacity, 2048);
  ASSERT_EQ(db_wide_buffer_append(&b, second.c_str()), 0);
  EXPECT_EQ(b.capacity, 4096);
  EXPECT_EQ(b.length, 2200);
  EXPECT_EQ(text_of(b), first + second);
  // Nothing to add changes nothing.
  EXPECT_EQ(db_wide_buffer_append(&b, u""), 0);
  EXPECT_EQ(db_wide_buffer_append(&b, nullptr), 0);
  EXPECT_EQ(b.length, 2200);
}

TEST(Wide_text, comparisons)
{
  EXPECT_EQ(VMS_wstrcasecmp(u"Main", u"MAIN"), 0);
  EXPECT_EQ(VMS_wstrcasecmp(u"a", u"ab"), -1);
  EXPECT_EQ(VMS_wstrcasecmp(u"b", u"A"), 1);
  EXPECT_EQ(VMS_wa_strcasecmp(u"MAIN", "main"), 0);
  // The limit of 6 covers "WHERE " with its space, so the differing x and y are not compared.
  EXPECT_EQ(VMS_wa_strncasecmp(u"WHERE x", "where y", 6), 0);
  // Only ASCII letters fold.
  EXPECT_NE(VMS_wstrcasecmp(u"\u00e9", u"\u00c9"), 0);
}

TEST(Wide_text, sized_copies_refuse_what_does_not_fit)
{
  // Filled with q so that a refused copy shows whether it touched the destination: "abcd" needs
  // five units with its terminator, while "abc" fills the four exactly.
  wchar16 small[4] = {u'q', u'q', u'q', u'q'};
  EXPECT_EQ(VMS_wstrncpy(small, 4, u"abcd"), VMS_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(small[0], u'q');
  EXPECT_EQ(VMS_wstrncpy(small, 4, u"abc"), 0);
  EXPECT_EQ(std::u16string(small), u"abc");

  wchar16 wide[3];
  int units = 0;
  EXPECT_EQ(VMS_wstrfromUTF8(wide, 3, "abc", &units), VMS_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(VMS_wstrfromUTF8(wide, 3, "\xc3\xa9z", &units), 0);
  // The count includes the terminator: three bytes of UTF-8 become two units plus the zero. "abc"
  // would need four units and is refused.
  EXPECT_EQ(units, 3);
  EXPECT_EQ(wide[0], 0xE9);

  char bytes[2];
  int n = 0;
  // In this direction the count leaves the terminator out, and a result that fills the destination
  // exactly is accepted. The two bytes of e acute take all the room, so the output cannot be
  // relied on to be terminated.
  EXPECT_EQ(VMS_wstrtoUTF8(bytes, 2, u"\u00e9", -1, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(VMS_wstrtoUTF8(bytes, 2, u"abc", -1, &n), VMS_ERR_BUFFER_TOO_SMALL);
}

TEST(Wide_text, where_clause_is_left_justified)
{
  const wchar16* text = u"  WHERE  a = 1";
  // The result points into the caller's text and is no copy: two spaces, the five letters of WHERE
  // and two more spaces put it at unit 9.
  EXPECT_EQ(db_leftjust_where_clause(text), text + 9);
  const wchar16* bare = u"where";
  // With nothing after it, the word is not dropped as a keyword but comes back whole, whereas
  // blank text gives null.
  EXPECT_EQ(db_leftjust_where_clause(bare), bare);
  EXPECT_EQ(db_leftjust_where_clause(u"   "), nullptr);
  EXPECT_EQ(db_leftjust_where_clause(nullptr), nullptr);
}

TEST(Wide_text, table_names_quote_the_database)
{
  const struct {
    const wchar16* database;
    const wchar16* expected;
  } cases[] = {
      {u"main", u"\"main\".st_geometry_columns"},
      {u"", u"st_geometry_columns"},
      {nullptr, u"st_geometry_columns"},
      {u"x\".y", u"\"x\"\".y\".st_geometry_columns"},
  };
  // Null and empty both mean no qualifier, without a leading dot. In x".y the quote is doubled and
  // the dot stays inside the quotes, so it does not split the name.
  for (const auto& c : cases) {
    Buffer out;
    ASSERT_EQ(db_make_geocol_table_name(c.database, &out), 0);
    EXPECT_EQ(text_of(out), c.expected);
  }
}

TEST(Wide_text, engine_messages)
{
  const char* text = nullptr;
  EXPECT_EQ(db_vm_error_get_string(-255, &text), 0);
  EXPECT_STREQ(text, "Spatial reference entry does not exist");
  EXPECT_EQ(db_vm_error_get_string(-1008, &text), 0);
  EXPECT_STREQ(text, "DBMS does NOT support this function");
  // Codes without a slot, and slots without a message, read the generic text.
  for (int code : {-600, 1, -2000, -5, -1021}) {
    // Reset on each pass, so that the text left by the previous code cannot satisfy the check. The
    // generic text is set even though the call returns -66.
    text = nullptr;
    EXPECT_EQ(db_vm_error_get_string(code, &text), -66) << code;
    EXPECT_STREQ(text, "Invalid Error Code") << code;
  }
  EXPECT_EQ(db_vm_error_get_string(0, nullptr), -65);
}

TEST(Wide_text, utf8_append_and_search)
{
  // Append: converted, bounded by the destination's capacity in units.
  wchar16 room[8] = u"ab";
  EXPECT_EQ(VMS_wa_strcat(room, 8, "c\xC3\xA9"), 0); // c, e acute: two units
  EXPECT_EQ(std::u16string(room), u"ab\u0063\u00E9");
  EXPECT_EQ(VMS_wa_strcat(room, 8, "\xF0\x9F\x98\x80"), 0); // one code point, two units
  EXPECT_EQ(std::u16string(room), u"abc\u00E9\U0001F600");
  // Six units are in use by now: a, b, c, e acute and a surrogate pair. "xy" plus the terminator
  // would make nine, so nothing is appended; "x" makes exactly eight and fits.
  EXPECT_EQ(VMS_wa_strcat(room, 8, "xy"), VMS_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::u16string(room), u"abc\u00E9\U0001F600");
  EXPECT_EQ(VMS_wa_strcat(room, 8, "x"), 0);
  EXPECT_EQ(VMS_wa_strcat(room, 8, ""), 0);

  const wchar16* text = u"st_geometry_columns caf\u00E9";
  const struct {
    const wchar16* text;
    const char* pattern;
    int at; // -1: none
  } cases[] = {
      {text, "geometry", 3},  {text, "st_", 0},       {text, "caf\xC3\xA9", 20},
      {text, "columnsx", -1}, {text, "GEOMETRY", -1}, {text, "", 0},
      {u"", "", -1},          {u"", "a", -1},         {u"aab", "ab", 1},
      {u"ab", "abc", -1},
  };
  for (const auto& c : cases) {
    // Matching is case-sensitive, and the offset counts UTF-16 units, not pattern bytes. An empty
    // pattern is found at 0 in a text that has units but not in an empty text, unlike strstr.
    // "aab" with "ab" needs the search to restart one unit after a partial match.
    const wchar16* found = VMS_wa_strstr(c.text, c.pattern);
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - c.text), c.at) << c.pattern;
  }
}

TEST(Wide_text, code_points_to_units)
{
  const struct {
    std::uint32_t code_point;
    std::u16string units;
  } cases[] = {
      {0x41, u"A"},
      {0xFFFF, u"\xFFFF"},
      {0x10000, u"\xD800\xDC00"},
      {0x1F600, u"\xD83D\xDE00"},
      {0x10FFFF, u"\xDBFF\xDFFF"},
      // Past the last code point: the replacement character, never a stray
      // low surrogate.
      {0x110000, u"\xFFFD"},
  };
  for (const auto& c : cases) {
    wchar16 out[4] = {0, 0, 0, 0};
    wchar16* p = out;
    // The pointer moves on by the units written, one or two. For 0x1F600, taking off 0x10000
    // leaves 0xF600, whose upper ten bits give D83D and lower ten DE00. The same sum for 0x110000
    // would give DC00 as its first unit, hence the replacement character.
    convert_32_to_16(c.code_point, &p);
    EXPECT_EQ(p - out, static_cast<std::ptrdiff_t>(c.units.size())) << std::hex << c.code_point;
    EXPECT_EQ(std::u16string(out, c.units.size()), c.units) << std::hex << c.code_point;
    EXPECT_EQ(out[c.units.size()], 0);
  }
}

TEST(Wide_text, fixed_table_names)
{
  // The srid table's name stays unqualified even when a database is given, unlike the two
  // spatialite builders.
  const struct {
    int (*builder)(const wchar16*, db_wide_buffer*);
    const wchar16* database;
    const wchar16* expected;
  } cases[] = {
      {db_make_srid_table_name, u"main", u"st_spatial_reference_systems"},
      {db_make_spatialite_geocol_table_name, u"main", u"\"main\".geometry_columns"},
      {db_make_spatialite_geocol_table_name, u"", u"geometry_columns"},
      {db_make_spatialite_spatref_table_name, nullptr, u"spatial_ref_sys"},
      {db_make_spatialite_spatref_table_name, u"a\"b", u"\"a\"\"b\".spatial_ref_sys"},
  };
  for (const auto& c : cases) {
    Buffer out;
    ASSERT_EQ(c.builder(c.database, &out), 0);
    EXPECT_EQ(text_of(out), c.expected);
  }
  int yes = 1;
  Buffer a, b, c, d;
  // This builder takes its flag by pointer, with null meaning no temp prefix; the GeoPackage one
  // below takes it by value.
  ASSERT_EQ(db_make_spatialite_vtspindex_table_name(&yes, &a), 0);
  ASSERT_EQ(db_make_spatialite_vtspindex_table_name(nullptr, &b), 0);
  ASSERT_EQ(db_make_geopackage_vtspindex_table_name(1, &c), 0);
  ASSERT_EQ(db_make_geopackage_vtspindex_table_name(0, &d), 0);
  EXPECT_EQ(text_of(a), u"temp.st_slvtspindex_interface");
  EXPECT_EQ(text_of(b), u"st_slvtspindex_interface");
  EXPECT_EQ(text_of(c), u"temp.st_gpvtspindex_interface");
  EXPECT_EQ(text_of(d), u"st_gpvtspindex_interface");
}

TEST(Wide_text, index_table_names_stay_one_identifier)
{
  const struct {
    const wchar16* database;
    const wchar16* table;
    const wchar16* column;
    int kind;
    const wchar16* expected;
  } cases[] = {
      {nullptr, u"roads", u"geom", 2, u"\"idx_roads_geom\""},
      {u"main", u"roads", u"geom", 2, u"\"main\".\"idx_roads_geom\""},
      {nullptr, u"x\"; DROP TABLE t; --", u"g", 2, u"\"idx_x\"\"; DROP TABLE t; --_g\""},
      {u"main", u"roads", u"geom", 1, u""},
      {nullptr, u"roads", u"geom", 0, u""},
  };
  // Index prefix, table and column share one pair of quotes, so a quote in the table name is
  // doubled and the rest stays part of the name. Kinds 0 and 1 also return 0 but leave the text
  // empty, so success alone does not mean there is a name.
  for (const auto& c : cases) {
    Buffer out;
    ASSERT_EQ(db_make_spatialite_spindex_table_name(c.database, c.table, c.column, c.kind, &out),
              0);
    EXPECT_EQ(text_of(out), c.expected);
  }
}

TEST(Wide_text, versioned_state_queries_are_not_supported)
{
  // One variadic pointer type lets a single loop call every entry with the same arguments.
  int (*const unsupported[])(...) = {
      DB_state_lineage_string,
      DB_state_sublineage_string,
      DB_state_past_sublineage_string,
      DB_state_partial_lineage_string,
      DB_state_list_string,
      DB_state_list_string_free,
      DB_state_lineage_subquery,
      DB_state_partial_lineage_subquery,
      DB_state_list_subquery,
      DB_state_partial_sublineage_subquery,
      DB_registered_table_make_predefined_query,
  };
  char untouched[4] = "abc";
  for (auto f : unsupported) {
    // The array goes in as the first argument, so a write through it would show in the comparison
    // that follows.
    EXPECT_EQ(f(untouched, 7), VMS_ERR_NOT_SUPPORTED);
    EXPECT_STREQ(untouched, "abc");
  }
  const char* text = nullptr;
  EXPECT_EQ(db_vm_error_get_string(VMS_ERR_NOT_SUPPORTED, &text), 0);
  EXPECT_STREQ(text, "DBMS does NOT support this function");
}
