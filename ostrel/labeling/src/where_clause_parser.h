// Recursive descent over where clause text, one operation per precedence
// level (OR loosest, then AND, NOT, BETWEEN, IS, IN, LIKE, comparisons,
// + and -, * and /, operands). Lives for one Where_clause::set_expression.
// Parentheses and function calls recurse through atom(), which counts them
// against Where_clause::max_nesting_depth; the finished tree's depth is
// checked against Where_clause::max_tree_depth without recursion.
#pragma once

#include "labeling/where_clause.h"
#include "labeling/where_clause_nodes.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

class Where_clause_parser_AST {
public:
  enum Trailing_space : int { skip = 0, keep = 1 };

  Where_clause_parser_AST(const std::string& text, std::set<std::string>& attribute_names);

  // Never throws a Parsing_exception: a syntax error ends as the status and
  // the constant 1 as the tree.
  std::unique_ptr<Where_clause_node> parse(Where_clause::Parsing_status& status);
  bool saw_function() const { return saw_function_; }

private:
  using Node = std::unique_ptr<Where_clause_node>;

  Node parse_or();
  Node parse_and();
  Node parse_not();
  Node parse_between();
  Node parse_is();
  Node parse_in();
  Node parse_like();
  Node parse_compare();
  Node parse_add_or_minus();
  Node parse_mult_or_divide();
  Node atom();
  Node parse_function(Node name);
  Node parse_attribute_identifier();
  Node parse_attribute(char closing);
  Node parse_number();
  Node parse_string();

  static Node make_compare_node(const std::string& op, Node left, Node right);
  static Node make_binary(Node node, Node left, Node right);
  static Node make_not(Node inner);

  bool at_end() const { return position_ >= text_.size(); }
  bool next_char_is(char c) const;
  void skip_white_space();
  void skip_expected(char c, Where_clause::Parsing_status s);
  void skip_expected(const std::string& word, Where_clause::Parsing_status s);
  bool attempt_match(const std::string& word, Trailing_space t);
  bool attempt_match_any(const std::vector<std::string>& words, std::string& matched,
                         Trailing_space t);
  std::string get_until(char c);
  void reset();

  std::string text_;
  std::size_t position_ = 0;
  std::set<std::string>& attribute_names_;
  bool saw_function_ = false;
  int depth_ = 0;
};

} // namespace Labeling
} // namespace Wexo_ostrel
