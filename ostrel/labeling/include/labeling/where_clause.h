// A label class's where clause: the SQL-like condition that picks the
// features it labels, parsed once into a tree and evaluated per feature.
// Syntax errors end as a status, never as an exception. The text usually
// comes from a service: data sources evaluate it with eval only and never
// hand it to a database.
//
// Threading: eval only reads; set_expression must not run while the same
// clause is evaluated.
#pragma once

#include "labeling/attribute_map.h"

#include <memory>
#include <set>
#include <string>

namespace Wexo_ostrel {
namespace Labeling {

class Where_clause_node;

class Where_clause {
public:
  enum Parsing_status : int {
    none = 0,
    ok = 1,
    empty = 2,
    missing_open_parenthesis = 3,
    missing_close_parenthesis = 4,
    unterminated_string = 5,
    unexpected_end = 6,
    missing_and = 9,
    missing_null = 10,
    missing_escape_quote = 11,
    // Parentheses or function calls nested deeper than max_nesting_depth,
    // or a tree deeper than max_tree_depth (a long chain of operators).
    nesting_too_deep = 12
  };
  // Both bounds keep parsing, evaluating and destroying a clause well inside
  // the stack of a worker thread, whatever text a service sends.
  static constexpr int max_nesting_depth = 256;
  static constexpr int max_tree_depth = 1000;
  enum Function_use : int { unset = 0, no_functions = 1, has_functions = 2 };

  Where_clause();
  ~Where_clause();
  // A copied label class parses its text again instead.
  Where_clause(const Where_clause&) = delete;
  Where_clause& operator=(const Where_clause&) = delete;

  void set_expression(const std::string& text);
  // Only for a clause whose status is ok. Clauses that call functions throw
  // Common::Not_implemented_exception; data sources check function_use()
  // once per query instead. Conversion errors (a text that is not a number
  // compared with a number) leave as std::runtime_error.
  bool eval(const Attribute_map& attributes) const;

  // Every attribute name the clause reads, as written (trimmed); function
  // names are not among them.
  const std::set<std::string>& attribute_names() const { return attribute_names_; }
  Parsing_status status() const { return status_; }
  Function_use function_use() const { return function_use_; }
  // Null until the first set_expression; the constant 1 after a failure.
  const Where_clause_node* root() const { return root_.get(); }

private:
  std::set<std::string> attribute_names_;
  std::unique_ptr<Where_clause_node> root_;
  Parsing_status status_ = none;
  Function_use function_use_ = unset;
};

} // namespace Labeling
} // namespace Wexo_ostrel
