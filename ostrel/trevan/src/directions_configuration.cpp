// The constructors of the directions configuration's values and the ids of
// the built-in styles.
#include "directions_configuration.h"

namespace Wexo_ostrel {
namespace Trevan {
namespace Directions_configuration {

// Builds the values of a style by taking each text, list and map by value and moving it into its
// member, so a temporary handed over is not copied. The constructors check nothing: an empty text
// or an odd number is stored as given. The two functions at the end name the built-in styles and
// the one used by default.
Attribute::Attribute(std::string name_, std::string default_value_)
    : name(std::move(name_)), default_value(std::move(default_value_))
{
}

// Sets the origin as well; the shorter constructor leaves origin_field empty and origin_type at
// None through the members' initializers.
Attribute::Attribute(std::string name_, std::string default_value_, std::string origin_field_,
                     Attribute_origin_type origin_type_)
    : name(std::move(name_)), default_value(std::move(default_value_)),
      origin_field(std::move(origin_field_)), origin_type(origin_type_)
{
}

Fact::Fact(std::string id_, std::string rule_) : id(std::move(id_)), rule(std::move(rule_)) {}

Recognizer::Recognizer(std::string id_, Recognizer_type type_, std::string rule_,
                       std::map<Recognizer_parameter, std::string> parameters_)
    : id(std::move(id_)), type(type_), rule(std::move(rule_)), parameters(std::move(parameters_))
{
}

Landmark_recognizer::Landmark_recognizer(Landmark_recognizer_type type_, double distance_threshold_,
                                         std::string string_id_)
    : type(type_), distance_threshold(distance_threshold_), string_id(std::move(string_id_))
{
}

Instruction::Instruction(Instruction_type type_, std::string string_id_, std::string rule_,
                         std::string keyed_string_id_)
    : type(type_), string_id(std::move(string_id_)), rule(std::move(rule_)),
      keyed_string_id(std::move(keyed_string_id_))
{
}

Evaluator::Evaluator(std::string recognizer_id_, Evaluator_type type_,
                     std::vector<Instruction> instructions_)
    : recognizer_id(std::move(recognizer_id_)), type(type_), instructions(std::move(instructions_))
{
}

// No parameter has a default, so a conflict without a distance limit must be given
// s_invalid_distance_threshold (-1.0) explicitly.
Conflict::Conflict(std::string primary_, std::string secondary_, Conflict_resolve_action action_,
                   int priority_, std::string result_, std::string origin_,
                   double distance_threshold_)
    : primary(std::move(primary_)), secondary(std::move(secondary_)), action(action_),
      priority(priority_), result(std::move(result_)), origin(std::move(origin_)),
      distance_threshold(distance_threshold_)
{
}

std::vector<std::string> get_styles()
{
  return {"TN Desktop", "TN Navigation", "TN Campus"};
}

// Has to stay one of the ids in get_styles, letter for letter, since create_by_id matches exactly
// and yields null otherwise.
std::string get_default_style()
{
  return "TN Desktop";
}

} // namespace Directions_configuration
} // namespace Trevan
} // namespace Wexo_ostrel
