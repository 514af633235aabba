// Reads a directions configuration document
// {"directions": {"settings": {"styles": [...]}}} into its styles.
//
// Every reader below the root walks one object: it compares each name with
// its keys exactly, takes a string key only from a string value, appends
// list keys (a second list adds to the first), and passes over any other
// value whole, so a name nested in an unknown value never reaches it.
// Array elements that are not objects are passed over too. Missing
// required keys and unknown enumeration names throw std::runtime_error
// ("Required item is empty: section.key", "Failed enum-conversion: name");
// the first error ends the reading and no style is returned. The reader
// keeps no state: one call, one document.
#pragma once

#include "directions_configuration.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Common {
class JSON_parser;
} // namespace Common

namespace Trevan {

class JSON_directions_parser {
public:
  using Style = Directions_configuration::Style;
  using Styles = std::vector<std::unique_ptr<Style>>;
  using Parser = Common::JSON_parser;

  // The four kinds of token definitions of one "tokens" array.
  struct Tokens_lists {
    std::vector<Directions_configuration::Sector_token> sector_tokens;
    std::vector<Directions_configuration::Select_token> select_tokens;
    std::vector<Directions_configuration::System_token> system_tokens;
    std::vector<Directions_configuration::Position_token_definition> position_tokens;
  };

  // Every style of the document, in document order.
  Styles parse_directions(const std::string& text) const;

private:
  using Config_resource = std::pair<std::string, std::string>; // (key text, string id)

  // The document and the style.
  void parse_JSON_(Parser& parser, Styles& styles) const;
  void parse_directions_section_(Parser& parser, Styles& styles) const;
  void parse_settings_section_(Parser& parser, Styles& styles) const;
  void parse_styles_section_(Parser& parser, Styles& styles) const;
  std::unique_ptr<Style> parse_style_(Parser& parser) const;
  void parse_facts_(Parser& parser, std::vector<Directions_configuration::Fact>& facts) const;
  Directions_configuration::Fact parse_single_fact_(Parser& parser) const;
  void parse_network_configuration_(Parser& parser,
                                    Directions_configuration::Network& network) const;
  Directions_configuration::Attribute parse_network_single_attribute_(Parser& parser) const;
  Directions_configuration::Plugin parse_network_single_plugin_(Parser& parser) const;

  // Recognition, landmarks, evaluators and conflicts.
  void parse_recognizers_(Parser& parser,
                          std::vector<Directions_configuration::Recognizer>& out) const;
  Directions_configuration::Recognizer parse_single_recognizer_(Parser& parser) const;
  void parse_landmarks_(Parser& parser,
                        std::vector<Directions_configuration::Landmark_recognizer>& out) const;
  Directions_configuration::Landmark_recognizer parse_single_landmark_(Parser& parser) const;
  void parse_evaluators_(Parser& parser,
                         std::vector<Directions_configuration::Evaluator>& out) const;
  Directions_configuration::Evaluator parse_single_evaluator_(Parser& parser) const;
  Directions_configuration::Instruction parse_single_instruction_(Parser& parser) const;
  void parse_conflict_resolver_(Parser& parser,
                                std::vector<Directions_configuration::Conflict>& out) const;
  Directions_configuration::Conflict parse_single_conflict_(Parser& parser) const;

  // Tokens and formatting.
  void parse_tokens_(Parser& parser, Tokens_lists& lists) const;
  void parse_single_token_(Parser& parser, Tokens_lists& lists) const;
  void parse_sectors_(Parser& parser, std::vector<Directions_configuration::Sector>& sectors,
                      Directions_configuration::Sector& none_sector,
                      Directions_configuration::Sector& other_sector) const;
  Directions_configuration::Sector parse_single_sector_(Parser& parser) const;
  void parse_cases_(Parser& parser, std::vector<Directions_configuration::Case>& cases) const;
  Directions_configuration::Case parse_single_case_(Parser& parser) const;
  void parse_params_(Parser& parser,
                     std::vector<Directions_configuration::Token_parameter>& params) const;
  void parse_resources_(Parser& parser,
                        std::vector<Directions_configuration::Token_resource>& resources) const;
  Config_resource parse_single_resource_(Parser& parser) const;
  void parse_formatting_(Parser& parser, Directions_configuration::Formatting& formatting) const;
  Directions_configuration::Unit parse_single_unit_(Parser& parser) const;
  std::unique_ptr<Directions_configuration::Group> parse_single_group_(Parser& parser) const;
};

} // namespace Trevan
} // namespace Wexo_ostrel
