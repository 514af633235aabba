// Where clause evaluation: the operand rule (texts when the left operand is
// a text), missing and null values, conversion errors, functions, and LIKE;
// checked on edge cases and against SQLite's answers for random clauses and
// patterns (tests/data, made by tests/tools/make_where_cases.py).
#include "labeling/where_clause.h"
#include "labeling/where_clause_nodes.h"
#include "tsv_fixture.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace L = Wexo_ostrel::Labeling;
using Wexo_ostrel::Map_renderer::Variant;

namespace {

// A status other than ok is reported with the clause but does not stop the helper, so the caller
// still gets an answer. Exceptions from the evaluation pass through to the caller, which the
// conversion error test relies on. With the default empty map, every name in a clause is a missing
// one.
bool eval(const std::string& text, const L::Attribute_map& attributes = {})
{
  L::Where_clause w;
  w.set_expression(text);
  EXPECT_EQ(L::Where_clause::ok, w.status()) << text;
  return w.eval(attributes);
}

} // namespace

TEST(Where_clause_eval, operand_rule_and_missing_values)
{
  const L::Attribute_map attributes = {
      {"POP", Variant(1500)}, {"NAME", Variant("MAIN")}, {"A", Variant(2.0)},
      {"I", Variant(2)},      {"T", Variant("A")},       {"NUL", Variant(Variant::Null())},
      {"EMPTY", Variant("")}, {"M", Variant("M")},       {"MAX", Variant("Max")},
      {"B", Variant("B")},
  };
  struct Case {
    const char* clause;
    bool expected;
  };
  // The left operand picks the comparison. In '5.0' = 5 the left is a text, so 5 is compared as
  // the text 5 and differs; in 5 = '5.0' the left is a number, so the text converts and they are
  // equal. 'Max' sorts after 'M' because it is longer with the same start, so it falls outside
  // BETWEEN 'A' AND 'M'. Dividing by zero raises no error, and the result compares greater than
  // 1000.
  const Case cases[] = {
      {"POP > 1000", true},
      {"MISSING > 1000", false},
      {"MISSING = 0", true},
      {"MISSING IS NULL", true},
      {"NOT (MISSING IS NULL)", false},
      {"NUL IS NULL", true}, // a database NULL is null too
      {"NUL IS NOT NULL", false},
      {"POP IS NULL", false},
      {"'5' = 5", true},
      {"'5.0' = 5", false},
      {"5 = '5.0'", true},
      {"NAME = 'Main'", false},
      {"NAME > 'M'", true},
      {"POP = ''", false},
      {"POP <> ''", true},
      {"A / 0 > 1000", true},
      {"T + 'x' = 'Ax'", true},
      {"1 + '2' = 3", true},
      {"T - 1 = ''", true},
      {"A BETWEEN 1 AND 2", true},
      {"A BETWEEN 2 AND 5", true},
      {"A BETWEEN 2.5 AND 5", false},
      {"B BETWEEN 'A' AND 'M'", true},
      {"M BETWEEN 'A' AND 'M'", true},
      {"MAX BETWEEN 'A' AND 'M'", false},
      {"A IN (1, 2, 3)", true},
      {"I IN (1, 2, 3)", true},
      {"I NOT IN (1, 3)", true},
      {"T IN ('a', 'b')", false},
      {"'TRUE'", true},
      {"'yes'", false},
      {"0", false},
      {"POP", true},
      {"A > -5", true}, // empty name minus 5
      {"POP > 1000 AND MISSING = 1", false},
      {"MISSING = 1 OR POP = 1500", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, eval(c.clause, attributes)) << c.clause;
}

TEST(Where_clause_eval, conversion_errors_and_functions)
{
  const L::Attribute_map attributes = {{"POP", Variant(1500)}};
  // POP is a number, so 'abc' has to be converted and cannot be. The exception's message is
  // exactly the offending text, without further wording.
  try {
    eval("POP = 'abc'", attributes);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("abc", e.what());
  }
  // The right child is skipped once AND is decided.
  EXPECT_FALSE(eval("POP < 0 AND POP = 'abc'", attributes));

  // The function call parses with status ok; only evaluating it throws. The status is asserted
  // first so that a parse failure is not mistaken for the evaluation error.
  L::Where_clause w;
  w.set_expression("UPPER(NAME) = 'X'");
  ASSERT_EQ(L::Where_clause::ok, w.status());
  try {
    w.eval(attributes);
    FAIL() << "no error";
  } catch (const Wexo_ostrel::Common::Not_implemented_exception& e) {
    EXPECT_STREQ("Functions in where clause evaluation", e.message());
    EXPECT_EQ(10u, e.component());
    EXPECT_EQ(4, e.code());
  }
}

TEST(Where_clause_eval, like_edges)
{
  struct Case {
    const char* text;
    const char* pattern;
    bool escape;
    bool expected;
  };
  // The text comes first here, then the pattern. With escape on, '%!%' takes 50 with the first
  // percent and needs a literal percent at the very end, so 50% matches and 5%0 does not. In
  // '[A-]]' the first bracket after the dash is the upper end of the range and the second closes
  // the set, which is how a single ']' matches. A set that is never closed matches nothing, and
  // neither does a pattern ending in a bare escape character.
  const Case cases[] = {
      {"abc", "a%", false, true},      {"abc", "%c", false, true},
      {"abc", "%b%", false, true},     {"abc", "a_c", false, true},
      {"abc", "___", false, true},     {"abc", "__", false, false},
      {"abc", "A%", false, false},     {"b", "%_b", false, false},
      {"xxb", "%_b", false, true},     {"a", "a%_", false, false},
      {"aab", "%a[bc]", false, true},  {"cat", "[a-c]at", false, true},
      {"bat", "[abc]at", false, true}, {"dat", "[a-c]at", false, false},
      {"cat", "[a-cat", false, false}, {"a", "[a-", false, false},
      {"]", "[A-]]", false, true},     {"x", "[]", false, false},
      {"50%", "%!%", true, true},      {"5%0", "%!%", true, false},
      {"a_c", "a!_c", true, true},     {"abc", "a!_c", true, false},
      {"a!", "a!", true, false},       {"", "!", true, false},
      {"", "%", false, true},          {"", "%%", false, true},
      {"", "", false, true},           {"a", "", false, false},
      {"", "_", false, false},         {"", "!%", true, false},
      {"%", "!%", true, true},         {"ab", "%%b", false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, L::attempt_like_match(c.pattern, c.text, c.escape, '!'))
        << "'" << c.text << "' LIKE '" << c.pattern << "'";

  // An empty text matches '%', but a missing attribute and a database NULL do not, although '%'
  // accepts any text.
  const L::Attribute_map attributes = {{"EMPTY", Variant("")}, {"N", Variant(Variant::Null())}};
  EXPECT_TRUE(eval("EMPTY LIKE '%'", attributes));
  EXPECT_FALSE(eval("MISSING LIKE '%'", attributes));
  EXPECT_FALSE(eval("N LIKE '%'", attributes));
  EXPECT_TRUE(eval("EMPTY LIKE ''", attributes));
  EXPECT_TRUE(eval("'50%' LIKE '%!%' ESCAPE '!'", attributes));
}

TEST(Where_clause_eval, numeric_clauses_agree_with_sqlite)
{
  // The first row is the word rows followed by one a,b,c triple per feature. Each later row is a
  // clause and a string of 0 and 1, one digit per feature in the same order. The reader returns no
  // rows for a file it cannot open, so the size check keeps the test from passing on nothing and
  // guards rows[0].
  const auto rows = tsv_fixture::read_rows("where_cases.tsv");
  ASSERT_GT(rows.size(), 100u);
  ASSERT_EQ("rows", rows[0][0]);
  std::vector<L::Attribute_map> features;
  for (std::size_t i = 1; i < rows[0].size(); ++i) {
    std::istringstream in(rows[0][i]);
    double a, b, c;
    // Takes up the separators: 1,2,3 gives A = 1, B = 2 and C = 3.
    char comma;
    in >> a >> comma >> b >> comma >> c;
    features.push_back({{"A", Variant(a)}, {"B", Variant(b)}, {"C", Variant(c)}});
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    L::Where_clause w;
    w.set_expression(rows[r][0]);
    ASSERT_EQ(L::Where_clause::ok, w.status()) << rows[r][0];
    std::string got;
    for (const auto& f : features)
      got += w.eval(f) ? '1' : '0';
    EXPECT_EQ(rows[r][1], got) << rows[r][0];
  }
}

TEST(Where_clause_eval, like_agrees_with_sqlite)
{
  // Fields are text, pattern, escape mark and expected answer. Empty fields are kept by the
  // reader, so an empty text or pattern still yields four fields; a text starting with '#' would
  // be dropped as a comment line.
  const auto rows = tsv_fixture::read_rows("like_cases.tsv");
  ASSERT_GT(rows.size(), 500u);
  for (const auto& row : rows) {
    ASSERT_EQ(4u, row.size());
    const bool escape = row[2] == "!";
    EXPECT_EQ(row[3] == "1", L::attempt_like_match(row[1], row[0], escape, '!'))
        << "'" << row[0] << "' LIKE '" << row[1] << "'" << (escape ? " ESCAPE '!'" : "");
  }
}
