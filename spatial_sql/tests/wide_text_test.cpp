// UTF-16 text operations, the growable buffer, the %U formatter, the table
// name builders and the engine messages.
#include "spatial_sql/engine_messages.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Gavlin_spatial_sql;

namespace {

std::u16string text_of(const db_wide_buffer& b)
{
  return std::u16string(db_wide_buffer_text(&b));
}

struct Buffer : db_wide_buffer {
  ~Buffer() { db_wide_buffer_free(this); }
};

}  // namespace

TEST(Wide_text, formatter_doubles_quotes_only_inside_the_matching_quotes)
{
  Buffer out;
  ASSERT_EQ(VMS_wsprintf(&out, "%U '%U' \"%U\" %% %d %lld %s", u"a'b", u"c'd\"e", u"f\"g'", -5, -1234567890123LL, "z"),
            0);
  EXPECT_EQ(text_of(out), u"a'b 'c''d\"e' \"f\"\"g'\" % -5 -1234567890123 z");
}

TEST(Wide_text, formatter_stops_at_an_unknown_conversion_with_what_it_wrote)
{
  Buffer out;
  EXPECT_EQ(VMS_wsprintf(&out, "ab%xcd"), -1);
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
  EXPECT_EQ(VMS_wa_strncasecmp(u"WHERE x", "where y", 6), 0);
  // Only ASCII letters fold.
  EXPECT_NE(VMS_wstrcasecmp(u"\u00e9", u"\u00c9"), 0);
}

TEST(Wide_text, sized_copies_refuse_what_does_not_fit)
{
  wchar16 small[4] = {u'q', u'q', u'q', u'q'};
  EXPECT_EQ(VMS_wstrncpy(small, 4, u"abcd"), VMS_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(small[0], u'q');
  EXPECT_EQ(VMS_wstrncpy(small, 4, u"abc"), 0);
  EXPECT_EQ(std::u16string(small), u"abc");

  wchar16 wide[3];
  int units = 0;
  EXPECT_EQ(VMS_wstrfromUTF8(wide, 3, "abc", &units), VMS_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(VMS_wstrfromUTF8(wide, 3, "\xc3\xa9z", &units), 0);
  EXPECT_EQ(units, 3);
  EXPECT_EQ(wide[0], 0xE9);

  char bytes[2];
  int n = 0;
  EXPECT_EQ(VMS_wstrtoUTF8(bytes, 2, u"\u00e9", -1, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(VMS_wstrtoUTF8(bytes, 2, u"abc", -1, &n), VMS_ERR_BUFFER_TOO_SMALL);
}

TEST(Wide_text, where_clause_is_left_justified)
{
  const wchar16* text = u"  WHERE  a = 1";
  EXPECT_EQ(db_leftjust_where_clause(text), text + 9);
  const wchar16* bare = u"where";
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
    text = nullptr;
    EXPECT_EQ(db_vm_error_get_string(code, &text), -66) << code;
    EXPECT_STREQ(text, "Invalid Error Code") << code;
  }
  EXPECT_EQ(db_vm_error_get_string(0, nullptr), -65);
}
