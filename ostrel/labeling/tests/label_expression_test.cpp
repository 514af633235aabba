// Label expressions: the edge table (parse errors, types, prefix signs,
// functions), FORMATDATETIME's pattern rewriting and dates, and agreement
// with Python for arithmetic and ROUND and with date(1) for dates
// (tests/data, made by tests/tools/make_expression_cases.py).

#include <gtest/gtest.h>

#include "label_expression_fixture.h"

using Wexo_ostrel::Map_renderer::Variant;

namespace {

// The dates of the fixtures are in UTC, as date(1) was run.
class Utc_time_zone : public ::testing::Environment {
public:
  void SetUp() override
  {
    // The last argument lets UTC replace a TZ already set in the environment.
    setenv("TZ", "UTC", 1);
    // The C library keeps the zone it read before; without this call, conversions that do not
    // reread TZ could still use the old one.
    tzset();
  }
};
// The initializer runs before main, so the environment is registered by the time the tests start,
// and its SetUp comes before the first test. GoogleTest owns the object and deletes it.
const auto* const utc = ::testing::AddGlobalTestEnvironment(new Utc_time_zone);

} // namespace

TEST(Label_expression, edge_table)
{
  // A variable, since a literal 3 would make an int Variant. The kind matters to ROUND: [S] gives
  // the empty text where the int [N] gives 7.
  short s = 3;
  // ONE and TWO are texts that read as numbers, so their sum is 3. X, Y and the lower-case name
  // are absent, to show what an unknown attribute gives: nan in a sum, the empty text alone.
  const L::Attribute_map attributes = {
      {"NAME", Variant("Main St")}, {"A", Variant(12.0)},
      {"B", Variant("x")},          {"N", Variant(7)},
      {"T", Variant(true)},         {"S", Variant(s)},
      {"U", Variant("Zürich a")},   {"ONE", Variant("1")},
      {"TWO", Variant("2")},        {"D", Variant(2.5)},
  };
  struct Case {
    const char* text;
    bool empty;
    const char* result;
  };
  // The flag marks a blank or unparsable text; an unknown attribute is not a parse error. Text
  // after a complete expression is dropped (1.2.3 gives 1.2), but an operator without its right
  // operand fails the whole. In 1 + 2 CONCAT 3 the sum comes first, so 3 and 3 join to 33.
  const Case cases[] = {
      {"", true, ""},
      {"   ", true, ""},
      {"[NAME]", false, "Main St"},
      {"[ NAME ]", false, "Main St"},
      {"[name]", false, ""},
      {"1 + 2 * 3", false, "7"},
      {"(1 + 2) * 3", false, "9"},
      {"10 / 4", false, "2.5"},
      {"10 / 2", false, "5"},
      {"7 - 2 - 1", false, "4"},
      // A sign takes the operand that follows it.
      {"-1 + 2", false, "1"},
      {"2 * -3 + 4", false, "-2"},
      {"1 - -2", false, "3"},
      {"-(1 + 2)", false, "-3"},
      {"- -2", false, "2"},
      {"+3 * 2", false, "6"},
      {"1 + 2 CONCAT 3", false, "33"},
      {"[A] CONCAT [B]", false, "12x"},
      {"[D] CONCAT [B]", false, "2.5x"},
      {"[ONE] + [TWO]", false, "3"},
      {"[X] + [Y]", false, "nan"},
      {"UCASE([U])", false, "ZüRICH A"},
      {"LCASE(\"ABC\")", false, "abc"},
      {"UCASE [NAME]", true, ""},
      {"[NAME] CONCAT NEWLINE CONCAT [B]", false, "Main St\nx"},
      // A keyword ends where a name could not go on.
      {"NEWLINES", true, ""},
      {"ROUND(3.14159, 2)", false, "3.14"},
      {"ROUND(3, 2)", false, "3.00"},
      {"ROUND([N], 2)", false, "7"},
      {"ROUND([T], 0)", false, "1"},
      {"ROUND([S], 2)", false, ""},
      {"ROUND(\"2.5\", 1)", false, "2.5"},
      {"ROUND(1, -1)", false, "1.000000"},
      {"ROUND(1 2)", true, ""},
      {"ROUND(1, 2", true, ""},
      {"ROUND 1, 2)", true, ""},
      {"FOO", true, ""},
      {"\"abc", true, ""},
      {"[NAME", true, ""},
      {"1.2.3", false, "1.2"},
      {".5", true, ""},
      {"[B] xyz", false, "x"},
      {"2 CONCAT", true, ""},
  };
  for (const Case& c : cases) {
    L::Label_expression_ e(c.text);
    EXPECT_EQ(c.empty, e.empty()) << c.text;
    const Variant v = e.eval(attributes);
    // Holds for failed expressions too: they evaluate to an empty string value, not to a null one.
    EXPECT_EQ(Variant::kind_string, v.type()) << c.text;
    EXPECT_EQ(c.result, v.value_as_string()) << c.text;
  }
}

// An expression of one attribute takes a shorter road than one with an
// operator; both must print every kind of value alike, and eval_text must
// give eval's text.
TEST(Label_expression, a_lone_attribute_prints_as_inside_an_expression)
{
  short s = -3;
  // BIG and LONG lie beyond 32 bits. NULL, EMPTY and BLANK are three different ways of having
  // nothing to show.
  const L::Attribute_map attributes = {
      {"TEXT", Variant("Main St")},
      {"WHOLE", Variant(12.0)},
      {"FRACTION", Variant(2.25)},
      {"BIG", Variant(5e12)},
      {"INT", Variant(-7)},
      {"SHORT", Variant(s)},
      {"LONG", Variant(1LL << 40)},
      {"FLOAT", Variant(1.5f)},
      {"BOOL", Variant(true)},
      {"DATE", date_ms(0)},
      {"NULL", Variant(Variant::Null{})},
      {"EMPTY", Variant()},
      {"BLANK", Variant("")},
  };
  for (const char* name : {"TEXT", "WHOLE", "FRACTION", "BIG", "INT", "SHORT", "LONG", "FLOAT",
                           "BOOL", "DATE", "NULL", "EMPTY", "BLANK", "MISSING"}) {
    const std::string field = std::string("[") + name + "]";
    const L::Label_expression_ lone(field);
    // Joining the empty text adds no characters but brings in an operator, so the attribute goes
    // the longer way.
    const L::Label_expression_ joined(field + " CONCAT \"\"");
    EXPECT_EQ(joined.eval_text(attributes), lone.eval_text(attributes)) << name;
    EXPECT_EQ(lone.eval(attributes).value_as_string(), lone.eval_text(attributes)) << name;
    EXPECT_EQ(joined.eval(attributes).value_as_string(), joined.eval_text(attributes)) << name;
    // Taken from the value itself, over a text left from an earlier row.
    ASSERT_NE(lone.lone_attribute(), nullptr) << name;
    EXPECT_EQ(*lone.lone_attribute(), name);
    EXPECT_EQ(joined.lone_attribute(), nullptr);
    const auto it = attributes.find(name);
    // MISSING is in the list but not in the map, so there is no value to take a text from.
    if (it == attributes.end())
      continue;
    // A separate Variant, so that the map still holds the value eval_text reads below.
    Variant value = it->second;
    std::string text = "left from the last row";
    L::take_lone_attribute_text(value, text);
    EXPECT_EQ(text, lone.eval_text(attributes)) << name;
  }
  EXPECT_EQ("Main St", L::Label_expression_("[TEXT]").eval_text(attributes));
  EXPECT_EQ("12", L::Label_expression_("[WHOLE]").eval_text(attributes));
  // Set again, the expression forgets its lone attribute.
  L::Label_expression_ e("[TEXT]");
  e.set_expression("[TEXT] CONCAT \"!\"");
  EXPECT_EQ("Main St!", e.eval_text(attributes));
  // The bracket is not closed: a failed parse must not leave the previous expression in force.
  e.set_expression("[TEXT");
  EXPECT_EQ("", e.eval_text(attributes));
}

TEST(Label_expression, names_text_and_errors)
{
  // Blanks at the ends of a name are dropped and those inside it kept; names within a function's
  // arguments count as well, which makes three.
  L::Label_expression_ e("[A B] CONCAT [ C ] CONCAT ROUND([D], 1)");
  EXPECT_TRUE(e.attribute_used("A B"));
  EXPECT_TRUE(e.attribute_used("C"));
  EXPECT_FALSE(e.attribute_used("c"));
  EXPECT_EQ(3u, e.attributes_used().size());
  e.set_expression("[X]");
  // The names are replaced, not added to: otherwise there would be four.
  EXPECT_EQ(1u, e.attributes_used().size());

  EXPECT_TRUE(L::Label_expression_("[A]") == L::Label_expression_("[A]"));
  // Equality goes by the source text, so a trailing blank is enough to make two expressions
  // differ.
  EXPECT_FALSE(L::Label_expression_("[A]") == L::Label_expression_("[A] "));
  std::ostringstream out;
  out << L::Label_expression_("[A] CONCAT 1");
  EXPECT_EQ("[A] CONCAT 1", out.str());

  try {
    // A text that is no number throws in arithmetic, with that text as the message, whereas absent
    // attributes give nan.
    eval("[P] * 2", {{"P", Variant("abc")}});
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("abc", error.what());
  }
}

// Times are milliseconds and must round down to whole seconds: -1 ms belongs to 23:59:59 of 1969,
// while cutting towards zero would give 1970.
TEST(Label_expression, date_patterns_and_limits)
{
  struct Rewrite {
    const char* pattern;
    const char* c_format;
  };
  // The letter runs d, dddd, M, MMM, MMMM and yyyy have their own conversions. Others go letter by
  // letter, so dd becomes %d twice. Capital H is the 24-hour clock and small h the 12-hour one.
  const Rewrite rewrites[] = {
      {"d/M/yyyy", "%d/%m/%Y"},
      {"dddd, MMMM d", "%A, %B %d"},
      {"H:m:s", "%H:%M:%S"},
      {"h:m", "%I:%M"},
      {"dd", "%d%d"},
      {"%Y %q", "%Y %q"},
      {"MMM", "%b"},
      {"yy", "%y%y"},
  };
  for (const Rewrite& r : rewrites)
    EXPECT_EQ(r.c_format, L::date_format_to_c_format(r.pattern)) << r.pattern;

  // 951782400 seconds are 11016 whole days, which is 29 February 2000, a leap day. N is a plain
  // number, not a date, and formats to the empty text.
  const L::Attribute_map attributes = {{"D", date_ms(951782400000.0)}, {"N", Variant(5.0)}};
  EXPECT_EQ("29/02/2000", eval("FORMATDATETIME([D], \"d/M/yyyy\")", attributes));
  EXPECT_EQ("", eval("FORMATDATETIME([N], \"d/M/yyyy\")", attributes));
  EXPECT_EQ("", eval("FORMATDATETIME([D], \"\")", attributes));
  // Unknown specifiers are written as they stand, not handed to strftime.
  EXPECT_EQ("2000 %q %E %", L::format_date_time(951782400000.0, "%Y %q %E %"));
  // Before 1970, after 2038 and after 2106, at millisecond resolution.
  EXPECT_EQ("1969-12-31 23:59:59", L::format_date_time(-1.0, "%Y-%m-%d %H:%M:%S"));
  // 2^31 seconds, one more than a signed 32-bit count can hold; the next line does the same with
  // 2^32 for an unsigned one.
  EXPECT_EQ("2038-01-19 03:14:08", L::format_date_time(2147483648000.0, "%Y-%m-%d %H:%M:%S"));
  EXPECT_EQ("2106-02-07", L::format_date_time(4294967296000.0, "%Y-%m-%d"));
  // Infinity and NaN have no calendar date: infinity ends in the year 9999 and NaN falls back to
  // 1970.
  EXPECT_EQ("9999", L::format_date_time(std::numeric_limits<double>::infinity(), "%Y"));
  EXPECT_EQ("1970", L::format_date_time(std::nan(""), "%Y"));
  // Output beyond 4 KiB gives the empty text rather than a growing buffer.
  EXPECT_EQ("", L::format_date_time(0, std::string(4090, 'x') + "%A%B"));
  // 4000 characters stay below the limit and come back whole. The 4090 above grow by Thursday and
  // January, 15 letters, to 4105, past 4096.
  EXPECT_EQ(4000u, L::format_date_time(0, std::string(4000, 'x')).size());
}

TEST(Label_expression, arithmetic_and_round_agree_with_python)
{
  const auto rows = tsv_fixture::read_rows("expression_cases.tsv");
  // An empty or cut-off table would otherwise pass, as the loop would have little or nothing to
  // compare.
  ASSERT_GT(rows.size(), 300u);
  for (const auto& row : rows) {
    L::Label_expression_ e(row[0]);
    ASSERT_FALSE(e.empty()) << row[0];
    // Compared as text, so the number of digits printed must agree as well as the value.
    EXPECT_EQ(row[1], e.eval({}).value_as_string()) << row[0];
  }
}

TEST(Label_expression, dates_agree_with_date_command)
{
  const auto rows = tsv_fixture::read_rows("date_cases.tsv");
  ASSERT_GT(rows.size(), 50u);
  for (const auto& row : rows) {
    // Must stop the test here, since the columns are read by index below: pattern, milliseconds,
    // expected text.
    ASSERT_EQ(3u, row.size());
    const L::Attribute_map attributes = {{"D", date_ms(std::stod(row[1]))}};
    // The pattern is set between quotes inside the expression, so a row's pattern must not contain
    // a double quote itself.
    EXPECT_EQ(row[2], eval("FORMATDATETIME([D], \"" + row[0] + "\")", attributes))
        << row[0] << " " << row[1];
  }
}

// Label expressions come with a service's label classes: 200,000 levels of
// parentheses, signs or keyword calls make a failed expression (empty), not
// a crash; nesting inside the bound still evaluates.
TEST(Label_expression, deep_nesting_fails_and_shallow_nesting_evaluates)
{
  const auto repeated = [](const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
      s += piece;
    return s;
  };
  const int hostile = 200000;
  // Follows the parser's own bound. It must be even for the row of minus signs below, which cancel
  // in pairs to give 1; an odd count would give -1.
  const int shallow = L::Label_expression_::max_nesting_depth - 2;
  struct Case {
    std::string text;
    bool empty;
    const char* result;
  };
  // The last row is long but not deep: 200,000 additions at one level must not count as nesting,
  // and 1 + 200000 gives 200001.
  const Case cases[] = {
      {repeated("(", hostile) + "1" + repeated(")", hostile), true, ""},
      {repeated("(", hostile), true, ""},
      {repeated("-", hostile) + "1", true, ""},
      {repeated("UCASE(", hostile) + "\"a\"" + repeated(")", hostile), true, ""},
      {repeated("ROUND(", hostile) + "1", true, ""},
      {repeated("(", shallow) + "[A]" + repeated(")", shallow), false, "x"},
      {repeated("- ", shallow) + "1", false, "1"},
      {"1" + repeated(" + 1", hostile), false, "200001"},
  };
  for (const Case& c : cases) {
    L::Label_expression_ e(c.text);
    // Only the first 40 characters go into a failure message, as some texts run to over a million.
    EXPECT_EQ(c.empty, e.empty()) << c.text.substr(0, 40);
    EXPECT_EQ(c.result, e.eval_text({{"A", Variant("x")}})) << c.text.substr(0, 40);
  }
}
