// Result lists written as compact text for the tests of the stages after
// the recognizers (conflict rules, instruction evaluators, ordering), and
// the test styles those stages are configured from
// (tests/data/recognition/stages.json).
//
// A set of lists is "list | list | ...", one list per record; a list is
// "result; result; ..." ("-" for none, "(empty)" for an emptied slot); a result is its recognizer's
// name, then the text of drawn_route::result_text ("Turn maneuver
// 1:0-2:0 turn=-90 road_record=2"), read back with " sid=" and " it=" for
// the string id and instruction type once an instruction was tied to it.
#pragma once

#include "drawn_route_fixture.h"
#include "json_directions_parser.h"
#include "recognition_result.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace recognition_stages {

using namespace drawn_route;
using Style = Directions_configuration::Style;
using Result_type = Recognition_result::Result_type;

// The names of the results a test writes, by identifier.
class Names {
public:
  std::uint32_t id(const std::string& name)
  {
    const std::uint32_t made = Recognition_result::make_id(name);
    m_names[made] = name;
    return made;
  }
  std::string name(std::uint32_t id) const
  {
    const auto found = m_names.find(id);
    return found == m_names.end() ? "?" : found->second;
  }

private:
  std::map<std::uint32_t, std::string> m_names;
};

inline Result_type type_of(const std::string& text)
{
  for (int value = 0; value <= 11; ++value)
    if (text == type_name(static_cast<Result_type>(value)))
      return static_cast<Result_type>(value);
  throw std::invalid_argument("no result type " + text);
}

inline Position position_of(const std::string& text)
{
  const auto colon = text.find(':');
  return Position(std::stoi(text.substr(0, colon)), std::stod(text.substr(colon + 1)));
}

// One result from its text.
inline std::unique_ptr<Recognition_result> result_of(const std::string& text, Names& names)
{
  static const std::map<std::string, Extra> int_extras = {
      {"junction_record", Extra::junction_record},
      {"sequence_end_record", Extra::sequence_end_record},
      {"road_record", Extra::road_record},
      {"second_turn_record", Extra::second_turn_record},
      {"door_transition", Extra::door_transition},
      {"destination_record", Extra::destination_record},
      {"stop_index", Extra::stop_index},
      {"stop_info", Extra::stop_info},
      {"stop_side", Extra::stop_side},
      {"beginning_record", Extra::beginning_record},
      {"recognizer_type", Extra::recognizer_type},
      {"department_type", Extra::department_type},
      {"fork_side", Extra::fork_side}};
  std::istringstream words(text);
  std::string name;
  std::string type;
  std::string span;
  words >> name >> type >> span;
  auto result = std::make_unique<Recognition_result>(names.id(name), type_of(type));
  const auto dash = span.find('-');
  result->set_position(position_of(span.substr(0, dash)), position_of(span.substr(dash + 1)));
  std::string word;
  while (words >> word) {
    const auto equal = word.find('=');
    const std::string key = word.substr(0, equal);
    const std::string value = word.substr(equal + 1);
    if (key == "mt")
      result->maneuver_type = static_cast<Route_result::Direction_maneuver_type>(std::stoi(value));
    else if (key == "turn")
      result->turn_angle = std::stod(value);
    else if (key == "second_turn_angle")
      result->set_extra(Extra::second_turn_angle, std::stod(value));
    else if (key == "keyed_string_id")
      result->set_extra(Extra::keyed_string_id, value);
    else if (int_extras.count(key) != 0)
      result->set_extra(int_extras.at(key), std::stoi(value));
    else
      throw std::invalid_argument("no extra " + key);
  }
  return result;
}

inline std::vector<std::string> split(const std::string& text, const std::string& separator)
{
  std::vector<std::string> parts;
  std::string::size_type begin = 0;
  while (true) {
    const auto end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
    if (end == std::string::npos)
      return parts;
    begin = end + separator.size();
  }
}

inline std::string trimmed(const std::string& text)
{
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline Recognition_results lists_of(const std::string& text, Names& names)
{
  Recognition_results lists;
  for (const std::string& list : split(text, "|")) {
    lists.emplace_back();
    if (trimmed(list) == "-")
      continue;
    for (const std::string& result : split(list, ";")) {
      if (trimmed(result) == "(empty)")
        lists.back().emplace_back();
      else
        lists.back().push_back(result_of(trimmed(result), names));
    }
  }
  return lists;
}

inline std::string text_of(const Recognition_result& result, const Names& names)
{
  std::string text = names.name(result.recognizer_id) + ' ' + result_text(result);
  if (!result.string_id.empty())
    text += " sid=" + result.string_id +
            " it=" + std::to_string(static_cast<int>(result.instruction_type));
  return text;
}

inline std::string text_of(const Recognition_results& lists, const Names& names)
{
  std::string text;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (i != 0)
      text += " | ";
    if (lists[i].empty())
      text += '-';
    for (std::size_t j = 0; j < lists[i].size(); ++j) {
      if (j != 0)
        text += "; ";
      text += lists[i][j] ? text_of(*lists[i][j], names) : "(empty)";
    }
  }
  return text;
}

// The test style of that name from the stages document.
inline Style stages_style(const std::string& name)
{
  std::ifstream in(GAVLIN_TEST_DATA_DIR "/recognition/stages.json");
  std::stringstream text;
  text << in.rdbuf();
  for (auto& style : JSON_directions_parser().parse_directions(text.str()))
    if (style->name == name)
      return std::move(*style);
  throw std::invalid_argument("no test style " + name);
}

} // namespace recognition_stages
