// Where clause parsing: the status of every kind of syntax error, the shape
// of the tree (written as a prefix form), and the attribute names recorded.
#include "labeling/where_clause.h"
#include "labeling/where_clause_nodes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace L = Wexo_ostrel::Labeling;
using W = L::Where_clause;

namespace {

// Writes a tree as nested prefix text, so that a test can compare its whole shape as one string: A
// = 1 becomes (= [A] 1). Names stand in brackets and texts in quotes, which keeps the name X, the
// text 'X' and a number apart.
std::string show(const L::Where_clause_node& n)
{
  // Children are written in their stored order, so swapped operands show up as a difference. A
  // node without children gives just the operator in parentheses.
  auto kids = [&](const char* op) {
    std::string s = std::string("(") + op;
    for (const auto& c : n.children)
      s += " " + show(*c);
    return s + ")";
  };
  if (auto v = dynamic_cast<const L::Value_node*>(&n)) {
    if (v->value.type() == Wexo_ostrel::Map_renderer::Variant::kind_string)
      return "'" + v->value.value_as_string() + "'";
    return v->value.value_as_string();
  }
  if (auto a = dynamic_cast<const L::Attribute_node*>(&n))
    return "[" + a->name + "]";
  if (dynamic_cast<const L::Function_call_node*>(&n))
    return kids("call");
  if (dynamic_cast<const L::Not_node*>(&n))
    return kids("not");
  if (dynamic_cast<const L::And_node*>(&n))
    return kids("and");
  if (dynamic_cast<const L::Or_node*>(&n))
    return kids("or");
  if (auto c = dynamic_cast<const L::Compare_node*>(&n)) {
    // Indexed by the node's comparison type, so the order here must follow the values of that
    // enumeration, and a new comparison needs its entry at the matching place.
    static const char* ops[] = {"=", "<", ">", "<>", "<=", ">="};
    return kids(ops[c->type]);
  }
  if (dynamic_cast<const L::Between_node*>(&n))
    return kids("between");
  if (dynamic_cast<const L::In_node*>(&n))
    return kids("in");
  if (dynamic_cast<const L::Is_null_node*>(&n))
    return kids("isnull");
  if (auto l = dynamic_cast<const L::Like_node*>(&n)) {
    std::string s = kids("like");
    // Slips the escape in before the closing parenthesis that kids has already written: (like [A]
    // 'x!%') becomes (like [A] 'x!%' esc !).
    if (l->has_escape)
      s.insert(s.size() - 1, std::string(" esc ") + l->escape);
    return s;
  }
  if (dynamic_cast<const L::Add_node*>(&n))
    return kids("+");
  if (dynamic_cast<const L::Sub_node*>(&n))
    return kids("-");
  if (dynamic_cast<const L::Mult_node*>(&n))
    return kids("*");
  if (dynamic_cast<const L::Divide_node*>(&n))
    return kids("/");
  // A node type not listed above shows as a question mark, which makes the tree comparison fail
  // instead of hiding the node.
  return "?";
}

// The brackets keep an empty name visible: A > -5 records an empty name and A, giving <><A>.
std::string names_of(const W& w)
{
  std::string s;
  for (const auto& n : w.attribute_names())
    s += "<" + n + ">";
  return s;
}

} // namespace

TEST(Where_clause_parser, statuses_trees_and_names)
{
  struct Case {
    const char* text;
    W::Parsing_status status;
    // Compared for failed parses as well: the root they leave is the single number 1.
    const char* tree;  // for ok only
    const char* names; // recorded names, each in <>
  };
  // Text after a complete expression is ignored with status ok: A = 1 B = 2 keeps only the first
  // comparison and never records B, and A != 5 stops at the exclamation mark, leaving just the
  // name A. Likewise a doubled quote does not continue a text, so 'It''s' ends after It. The minus
  // is only a binary operator, so -5 becomes an empty name minus 5. Function names appear in the
  // tree but are not recorded as attributes. Recorded names come sorted and without repeats, hence
  // <A><NULL><TRUE> for a clause that reads TRUE first and A twice.
  const Case cases[] = {
      {"", W::empty, "1", ""},
      {"   ", W::unexpected_end, "1", ""},
      {"A IN 1", W::missing_open_parenthesis, "1", "<A>"},
      {"A IN (1, 2", W::missing_close_parenthesis, "1", "<A>"},
      {"(A = 1", W::missing_close_parenthesis, "1", "<A>"},
      {"NAME = 'abc", W::unterminated_string, "1", "<NAME>"},
      {"A BETWEEN 1 OR 5", W::missing_and, "1", "<A>"},
      {"A IS 5", W::missing_null, "1", "<A>"},
      {"A LIKE 'x' ESCAPE !", W::missing_escape_quote, "1", "<A>"},
      {"A LIKE 'x' ESCAPE '!", W::missing_escape_quote, "1", "<A>"},
      {"A LIKE 'x' ESCAPE '", W::unexpected_end, "1", "<A>"},
      {"[NAME", W::unexpected_end, "1", ""},
      {"A =", W::unexpected_end, "1", "<A>"},
      {"F(1, 2", W::missing_close_parenthesis, "1", ""},
      {"A IN (1, 2)", W::ok, "(in [A] 1 2)", "<A>"},
      {"A NOT IN (1, 2)", W::ok, "(not (in [A] 1 2))", "<A>"},
      {"A not between 1 and 5", W::ok, "(not (between [A] 1 5))", "<A>"},
      {"A BETWEEN 1 AND 5 AND B = 2", W::ok, "(and (between [A] 1 5) (= [B] 2))", "<A><B>"},
      {"A Is Not Null", W::ok, "(not (isnull [A]))", "<A>"},
      {"a is null or Not b = 1", W::ok, "(or (isnull [a]) (not (= [b] 1)))", "<a><b>"},
      {"A LIKE 'x!%' ESCAPE '!'", W::ok, "(like [A] 'x!%' esc !)", "<A>"},
      {"A NOT LIKE 'x%'", W::ok, "(not (like [A] 'x%'))", "<A>"},
      {"[ROAD NAME] = 'Elm'", W::ok, "(= [ROAD NAME] 'Elm')", "<ROAD NAME>"},
      {"[ NAME ] = 1", W::ok, "(= [NAME] 1)", "<NAME>"},
      {"\" NAME \" >= 1", W::ok, "(>= [NAME] 1)", "<NAME>"},
      {"NAME = 'It''s'", W::ok, "(= [NAME] 'It')", "<NAME>"},
      {"A = 1 B = 2", W::ok, "(= [A] 1)", "<A>"},
      {"A != 5", W::ok, "[A]", "<A>"},
      {"2 + 3 * 4", W::ok, "(+ 2 (* 3 4))", ""},
      {"A = 1 = 1", W::ok, "(= (= [A] 1) 1)", "<A>"},
      {"A > -5", W::ok, "(> [A] (- [] 5))", "<><A>"},
      {"UPPER(NAME) = 'X'", W::ok, "(= (call [UPPER] [NAME]) 'X')", "<NAME>"},
      {"F()", W::ok, "(call [F])", ""},
      {"12.5.3", W::ok, "12.5", ""},
      {".5", W::ok, "[.5]", "<.5>"},
      {"A = TRUE OR A = NULL", W::ok, "(or (= [A] [TRUE]) (= [A] [NULL]))", "<A><NULL><TRUE>"},
      {"A>5", W::ok, "(> [A] 5)", "<A>"},
      {"A<>B", W::ok, "(<> [A] [B])", "<A><B>"},
      {"A<=B", W::ok, "(<= [A] [B])", "<A><B>"},
      {"(A = 1) AND(B = 2)", W::ok, "(and (= [A] 1) (= [B] 2))", "<A><B>"},
      // Keywords end where a name could not go on.
      {"NOTES = 1", W::ok, "(= [NOTES] 1)", "<NOTES>"},
      {"NOTE_TYPE = 1 ORDER_NO", W::ok, "(= [NOTE_TYPE] 1)", "<NOTE_TYPE>"},
      {"A = 1 ANDROID", W::ok, "(= [A] 1)", "<A>"},
      {"INDEX IN (1)", W::ok, "(in [INDEX] 1)", "<INDEX>"},
      {"ISLAND IS NULL", W::ok, "(isnull [ISLAND])", "<ISLAND>"},
  };
  for (const Case& c : cases) {
    W w;
    w.set_expression(c.text);
    EXPECT_EQ(c.status, w.status()) << c.text;
    // The root must exist even after a syntax error, and show dereferences it, so a null root ends
    // the test here.
    ASSERT_NE(nullptr, w.root()) << c.text;
    EXPECT_EQ(c.tree, show(*w.root())) << c.text;
    EXPECT_EQ(c.names, names_of(w)) << c.text;
  }
}

TEST(Where_clause_parser, function_use_and_reparsing)
{
  // Before any text is set the clause has its own status, none, distinct from empty, which is the
  // answer to an empty text.
  W w;
  EXPECT_EQ(W::none, w.status());
  EXPECT_EQ(W::unset, w.function_use());
  EXPECT_EQ(nullptr, w.root());

  // The same object is parsed again and again on purpose: each call has to replace the function
  // use, the names and the status left by the one before.
  w.set_expression("UPPER(NAME) = 'X'");
  EXPECT_EQ(W::has_functions, w.function_use());
  w.set_expression("POP > 5");
  EXPECT_EQ(W::no_functions, w.function_use());
  EXPECT_EQ("<POP>", names_of(w)); // the names of the first text are gone
  w.set_expression("A IN 1");
  EXPECT_EQ(W::missing_open_parenthesis, w.status());
}

TEST(Where_clause_parser, never_throws_on_cut_or_mutated_text)
{
  // Together the seeds take in LIKE with ESCAPE, NOT BETWEEN, IS NOT NULL, IN, function calls,
  // nested parentheses and both ways of quoting a name, so the cuts land inside each of these.
  const std::string seeds[] = {
      "POP >= 10000 AND [NAME] LIKE 'S%' ESCAPE '!'",
      "A NOT BETWEEN (1 + 2) AND 5 OR \"B C\" IS NOT NULL",
      "F(A, 'x', (1)) IN (1, 'a', [Q])",
  };
  // Besides the characters the grammar uses, a zero byte checks that the text is not treated as
  // ending there, and '\xff' is a negative value where char is signed.
  const char noise[] = {'(', ')', '\'', '"', '[', ']', ' ', '!', '-', ',', '\0', '\xff'};
  for (const std::string& seed : seeds) {
    // The last cut equals the seed's length: the whole seed is parsed, and the mutation below then
    // leaves it unchanged. Cut 0 gives the empty text.
    for (std::size_t cut = 0; cut <= seed.size(); ++cut) {
      W w;
      w.set_expression(seed.substr(0, cut));
      // No particular status is expected, only that parsing finished with one. An exception would
      // leave the test body and fail the test by itself.
      EXPECT_NE(W::none, w.status());
      for (char n : noise) {
        std::string mutated = seed;
        if (cut < mutated.size())
          mutated[cut] = n;
        // The clause is reused for each mutation, so every parse starts from whatever the previous
        // one left behind, including failed ones.
        w.set_expression(mutated);
        EXPECT_NE(W::none, w.status()) << mutated;
      }
    }
  }
}

namespace {

// The count must not be negative: multiplied by the unsigned size it would turn into a huge
// length, and reserve would throw.
std::string repeated(const std::string& piece, int times)
{
  std::string s;
  s.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i)
    s += piece;
  return s;
}

} // namespace

// A label class's where clause comes from a service: 200,000 levels of any
// nesting the grammar allows end in a status, well before the parser's
// recursion, the tree's destruction or its evaluation run out of stack.
// Nesting inside the bounds still parses and evaluates.
TEST(Where_clause_parser, deep_nesting_is_refused_and_shallow_nesting_evaluates)
{
  const int hostile = 200000;
  struct Case {
    std::string text;
    W::Parsing_status status;
  };
  // The OR and plus chains contain no parentheses, yet are refused too, because each further
  // operator adds a level to the tree; that is why the tree has a bound of its own beside the
  // nesting bound. The two accepted cases stay within max_nesting_depth and max_tree_depth. In the
  // last one every A = 2 is false for A = 1, so the result is true only if the final comparison at
  // the end of the long chain counts.
  const Case cases[] = {
      {repeated("(", hostile) + "A = 1" + repeated(")", hostile), W::nesting_too_deep},
      {repeated("(", hostile), W::nesting_too_deep},
      {repeated("F(", hostile) + "1" + repeated(")", hostile), W::nesting_too_deep},
      {"A IN (" + repeated("(", hostile) + "1", W::nesting_too_deep},
      {"A LIKE " + repeated("(", hostile) + "'x'", W::nesting_too_deep},
      {"A = 1" + repeated(" OR A = 1", hostile), W::nesting_too_deep},
      {"1" + repeated(" + 1", hostile) + " > 0", W::nesting_too_deep},
      {repeated("(", W::max_nesting_depth - 1) + "A = 1" + repeated(")", W::max_nesting_depth - 1),
       W::ok},
      {"A = 2" + repeated(" OR A = 2", W::max_tree_depth / 2) + " OR A = 1", W::ok},
  };
  const L::Attribute_map attributes = {{"A", Wexo_ostrel::Map_renderer::Variant(1)}};
  for (const Case& c : cases) {
    // A fresh clause per case, so each tree is also destroyed within the loop, the accepted deep
    // ones included.
    W w;
    w.set_expression(c.text);
    // Only the first 40 characters go into the message, since the longest texts here run to well
    // over a million.
    EXPECT_EQ(c.status, w.status()) << c.text.substr(0, 40);
    if (c.status == W::ok) {
      EXPECT_TRUE(w.eval(attributes)) << c.text.substr(0, 40);
    }
  }
}
