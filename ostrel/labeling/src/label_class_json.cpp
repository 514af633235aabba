// Reading a label class from one object of a layer's label JSON. Members
// it does not know are skipped whole, so that their nested objects cannot
// end the read early or pass for members of the label object.
#include "labeling/label_class.h"

#include "common/json_parser.h"
#include "labeling/label_symbol_interface.h"

namespace Wexo_ostrel {
namespace Labeling {

namespace {

using Common::JSON_parser;

bool is_number(JSON_parser::JSON_token t)
{
  return t == JSON_parser::value_double || t == JSON_parser::value_int32 ||
         t == JSON_parser::value_int64;
}

// Leaves the parser on the last token of the value it stands on.
void skip_value(JSON_parser& parser)
{
  const auto t = parser.current_token();
  if (t == JSON_parser::start_object || t == JSON_parser::start_array)
    parser.children_as_string();
}

} // namespace

void init_label_class_from_json(const std::string& json,
                                const std::shared_ptr<Label_symbol_interface>& symbol,
                                Label_class& cls)
{
  if (json.empty())
    return;
  JSON_parser parser(json);
  if (parser.current_token() == JSON_parser::no_token)
    parser.next_token();
  if (parser.current_token() != JSON_parser::start_object)
    return;
  for (;;) {
    const auto t = parser.next_token();
    if (t == JSON_parser::end_object || t == JSON_parser::no_token)
      return;
    if (t != JSON_parser::field_name)
      continue;
    const std::string name = parser.current_string();
    const auto v = parser.next_token();
    if (name == "labelPlacement") {
      if (v == JSON_parser::value_string)
        cls.set_placement_position(get_label_position(parser.current_string()));
    } else if (name == "labelExpression") {
      if (v == JSON_parser::value_string)
        cls.set_expression(parser.current_string());
    } else if (name == "useCodedValues") {
      cls.set_use_coded_values(v == JSON_parser::value_true);
    } else if (name == "minScale") {
      if (is_number(v))
        cls.set_scale_range(cls.get_maxscale(), parser.current_double_value());
    } else if (name == "maxScale") {
      if (is_number(v))
        cls.set_scale_range(parser.current_double_value(), cls.get_minscale());
    } else if (name == "where") {
      cls.set_where_clause(v == JSON_parser::value_string ? parser.current_string() : "");
    } else if (name == "symbol" && symbol) {
      symbol->init_from_JSON(parser);
      cls.set_label_symbol(symbol);
      continue;
    }
    skip_value(parser);
  }
}

} // namespace Labeling
} // namespace Wexo_ostrel
