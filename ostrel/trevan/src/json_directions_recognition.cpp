// The sections of a style that say how maneuvers are found and worded:
// recognizers with their parameters, landmark recognizers, the evaluators
// with their instructions, and the conflict rules.
#include "json_directions_parser.h"

#include "json_directions_reading.h"

#include "common/string_utils.h"

namespace Wexo_ostrel {
namespace Trevan {

using namespace Directions_configuration;
using namespace Details::Directions_json;

void JSON_directions_parser::parse_recognizers_(Parser& parser, std::vector<Recognizer>& out) const
{
  read_list(parser, [&] { out.push_back(parse_single_recognizer_(parser)); });
}

// No key is required here. A recognizer without a "type", or with one that is not a string, stays
// eRTStop, while a string that names no recognizer type throws.
Recognizer JSON_directions_parser::parse_single_recognizer_(Parser& parser) const
{
  std::string id;
  std::string rule;
  Recognizer_type type = Recognizer_type::eRTStop;
  std::map<Recognizer_parameter, std::string> parameters;
  read_object(parser, [&](std::string_view key) {
    if (key == "id") {
      read_string(parser, id);
    } else if (key == "rule") {
      read_string(parser, rule);
    } else if (key == "type") {
      std::string name;
      if (read_string(parser, name))
        type = convert_name<Recognizer_type>(name);
    } else if (key == "params") {
      read_list(parser, [&] {
        // Values stay as written; the first entry of a parameter counts.
        Recognizer_parameter parameter = Recognizer_parameter::FactClassChange;
        std::string value;
        // "name" and "value" may come in either order, as the pair is stored only after the
        // entry's object has ended. Both are taken as text, so a value of 50 and one of "50" give
        // the same string.
        read_object(parser, [&](std::string_view param_key) {
          if (param_key == "name")
            parameter = convert_name<Recognizer_parameter>(read_text(parser));
          else if (param_key == "value")
            value = read_text(parser);
          else
            return false;
          return true;
        });
        // emplace leaves an existing key alone: entries of "10" and then "20" for one parameter
        // keep "10". An entry without a name is stored under FactClassChange, and so takes that
        // place ahead of a later entry that names it. An empty value is accepted here, unlike in
        // parse_params_.
        parameters.emplace(parameter, std::move(value));
      });
    } else {
      return false;
    }
    return true;
  });
  return Recognizer(std::move(id), type, std::move(rule), std::move(parameters));
}

void JSON_directions_parser::parse_landmarks_(Parser& parser,
                                              std::vector<Landmark_recognizer>& out) const
{
  read_list(parser, [&] { out.push_back(parse_single_landmark_(parser)); });
}

Landmark_recognizer JSON_directions_parser::parse_single_landmark_(Parser& parser) const
{
  Landmark_recognizer_type type = Landmark_recognizer_type::eLRTGuidance;
  double distance_threshold = 0.0;
  std::string string_id;
  read_object(parser, [&](std::string_view key) {
    if (key == "type") {
      std::string name;
      if (read_string(parser, name))
        type = convert_name<Landmark_recognizer_type>(name);
    } else if (key == "params") {
      // Only the first entry's value counts, whatever its name.
      std::vector<Token_parameter> params;
      // parse_params_ checks the whole list, so an empty value in the second entry throws even
      // though only the first is used.
      parse_params_(parser, params);
      if (!params.empty()) {
        const std::string& value = params.front().second;
        // The text cannot be empty here, since parse_params_ throws on an empty value. The range 0
        // to size() covers the whole string.
        Common::String_utils::str_to_double(value, 0, value.size(), distance_threshold);
      }
    } else if (key == "resources") {
      std::vector<Token_resource> resources;
      parse_resources_(parser, resources);
      // Only the first resource gives the string id. If its "stringId" is empty, the check below
      // fails even when a second resource has one. The keys are still converted by
      // parse_resources_, so an unknown key throws although it is not used.
      if (!resources.empty())
        string_id = resources.front().second;
    } else {
      return false;
    }
    return true;
  });
  if (string_id.empty())
    fail_required("resources.stringId");
  return Landmark_recognizer(type, distance_threshold, std::move(string_id));
}

void JSON_directions_parser::parse_evaluators_(Parser& parser, std::vector<Evaluator>& out) const
{
  read_list(parser, [&] { out.push_back(parse_single_evaluator_(parser)); });
}

// The type name is kept as text until the object has ended, because its conversion must also fail
// when the key never came. With both keys missing, the recognizer id is the one reported, as it is
// checked first. The id is not compared with the style's recognizers here.
Evaluator JSON_directions_parser::parse_single_evaluator_(Parser& parser) const
{
  std::string recognizer_id;
  std::string type_name;
  std::vector<Instruction> instructions;
  read_object(parser, [&](std::string_view key) {
    if (key == "recognizerId")
      read_string(parser, recognizer_id);
    else if (key == "type")
      read_string(parser, type_name);
    else if (key == "instruction")
      read_list(parser, [&] { instructions.push_back(parse_single_instruction_(parser)); });
    else
      return false;
    return true;
  });
  if (recognizer_id.empty())
    fail_required("evaluators.recognizerId");
  // The type has no default: a missing one fails as an empty name.
  const Evaluator_type type = convert_name<Evaluator_type>(type_name);
  return Evaluator(std::move(recognizer_id), type, std::move(instructions));
}

Instruction JSON_directions_parser::parse_single_instruction_(Parser& parser) const
{
  // These values stand when the keys are absent: an instruction without "type" is an eITTurn, and
  // its rule and both string ids may be empty.
  Instruction_type type = Instruction_type::eITTurn;
  std::string rule;
  std::string string_id;
  std::string keyed_string_id;
  read_object(parser, [&](std::string_view key) {
    if (key == "type") {
      std::string name;
      if (read_string(parser, name))
        type = convert_name<Instruction_type>(name);
    } else if (key == "rule") {
      read_string(parser, rule);
    } else if (key == "resource") {
      read_list(parser, [&] {
        // Only whether a key is present matters; its text is dropped. Within each of the two slots
        // the last resource wins: with keys "", "a" and "b", string_id comes from the first and
        // keyed_string_id from the third. A resource without a "stringId" throws in
        // parse_single_resource_.
        Config_resource resource = parse_single_resource_(parser);
        (resource.first.empty() ? string_id : keyed_string_id) = std::move(resource.second);
      });
    } else {
      return false;
    }
    return true;
  });
  // The order is string id, rule, keyed string id. The three share one type, so the compiler would
  // accept them swapped.
  return Instruction(type, std::move(string_id), std::move(rule), std::move(keyed_string_id));
}

void JSON_directions_parser::parse_conflict_resolver_(Parser& parser,
                                                      std::vector<Conflict>& out) const
{
  read_list(parser, [&] { out.push_back(parse_single_conflict_(parser)); });
}

// No member is required: absent texts stay empty, the action stays eCATRestrict and the priority
// 0. Only an action given as a string that names no known action throws.
Conflict JSON_directions_parser::parse_single_conflict_(Parser& parser) const
{
  std::string primary;
  std::string secondary;
  std::string result;
  std::string origin;
  Conflict_resolve_action action = Conflict_resolve_action::eCATRestrict;
  int priority = 0;
  read_object(parser, [&](std::string_view key) {
    if (key == "primary") {
      read_string(parser, primary);
    } else if (key == "secondary") {
      read_string(parser, secondary);
    } else if (key == "result") {
      read_string(parser, result);
    } else if (key == "origin") {
      read_string(parser, origin);
    } else if (key == "action") {
      std::string name;
      if (read_string(parser, name))
        action = convert_name<Conflict_resolve_action>(name);
    } else if (key == "priority") {
      // Only a plain 32-bit integer: 2.0 and "2" are not priorities.
      if (parser.next_token() == Token::value_int32)
        priority = parser.current_int32_value();
      else
        parser.skip_children();
    } else {
      return false;
    }
    return true;
  });
  // No key read above sets a distance threshold, so each conflict gets the constant instead. As in
  // Instruction, the neighbouring strings share a type and only their order tells them apart.
  return Conflict(std::move(primary), std::move(secondary), action, priority, std::move(result),
                  std::move(origin), Conflict::s_invalid_distance_threshold);
}

} // namespace Trevan
} // namespace Wexo_ostrel
