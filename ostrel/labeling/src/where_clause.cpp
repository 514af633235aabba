// Parsing and evaluation entry points of a where clause. Parsing keeps the
// tree; a clause that calls functions parses (so that its names are known)
// but is refused at evaluation, since no function is supported.
#include "labeling/where_clause.h"

#include "common/exception.h"
#include "labeling/where_clause_nodes.h"
#include "where_clause_parser.h"

namespace Wexo_ostrel {
namespace Labeling {

Where_clause::Where_clause() = default;
Where_clause::~Where_clause() = default;

void Where_clause::set_expression(const std::string& text)
{
  status_ = none;
  Where_clause_parser_AST parser(text, attribute_names_);
  root_ = parser.parse(status_);
  function_use_ = parser.saw_function() ? has_functions : no_functions;
}

bool Where_clause::eval(const Attribute_map& attributes) const
{
  if (function_use_ == has_functions)
    throw Common::Not_implemented_exception("Functions in where clause evaluation",
                                            Common::component_labeling);
  return root_->truth(attributes);
}

} // namespace Labeling
} // namespace Wexo_ostrel
