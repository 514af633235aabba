// The factory's building steps: templates, groups, references, lookups and
// the tokens the style defines. The built-in token functions are in
// text_generator_functions.cpp.
#include "text_generator_factory.h"

#include "enums_converter.h"
#include "recognition_data.h"
#include "text_generator_functions.h"
#include "text_tokens_words.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Trevan {

namespace Config = Directions_configuration;
using Token = Resource_tokenizer;

namespace {

std::runtime_error parse_failure(const std::string& text)
{
  return std::runtime_error("Failed to parse string: " + text);
}

std::int64_t hash_of(Token::Token_type type, const char* begin, const char* end)
{
  return Token::calculate_hash(type, begin, end);
}

std::string feed_type_name(Config::Token_feed_type type)
{
  std::string name;
  if (!Enums_converter::convert(type, name))
    name = std::to_string(static_cast<int>(type));
  return name;
}

// The case value named by text in the feed's enumeration; false for a
// name the enumeration lacks.
template <class E>
bool case_value(const std::string& text, int& value)
{
  E converted{};
  if (!Enums_converter::convert(text, converted))
    return false;
  value = static_cast<int>(converted);
  return true;
}

} // namespace

Text_generator_factory::Text_generator_factory(const Config::Style& style,
                                               const Directions_resources::Language& language)
    : m_style(style), m_language(language)
{
}

std::int64_t Text_generator_factory::calculate_hash(const char* begin, const char* end)
{
  return hash_of(Token::eRSTNone, begin, end);
}

Text_generator_factory::Building_guard::Building_guard(Text_generator_factory& factory,
                                                       const std::string& id)
    : m_factory(factory)
{
  const auto& building = factory.m_building;
  if (std::find(building.begin(), building.end(), id) != building.end())
    throw parse_failure(id);
  factory.m_building.push_back(id);
}

Text_generator_factory::Building_guard::~Building_guard()
{
  m_factory.m_building.pop_back();
}

const std::string& Text_generator_factory::find_string_(const std::string& id) const
{
  static const std::string none;
  for (const auto& entry : m_language.strings) {
    if (entry.first == id)
      return entry.second;
  }
  return none;
}

const Directions_resources::Lookup*
Text_generator_factory::find_lookup_(const std::string& id) const
{
  for (const auto& lookup : m_language.lookups) {
    if (lookup && lookup->id == id)
      return lookup.get();
  }
  return nullptr;
}

Text_generator_ptr Text_generator_factory::create(const std::string& string_id,
                                                  const Recognition_data& data)
{
  const std::int64_t key = Token::calculate_hash(Token::eRSTVariable, string_id);
  const auto cached = m_cache.find(key);
  if (cached != m_cache.end())
    return cached->second;
  const Building_guard guard(*this, string_id);
  const std::string& text = find_string_(string_id);
  Token tokenizer(text);
  Text_generator_ptr generator = build_group_(Build_context{tokenizer, data, *this});
  m_cache[key] = generator;
  return generator;
}

std::vector<Text_generator_ptr> Text_generator_factory::build_items_(const Build_context& context,
                                                                     const char* begin,
                                                                     const char* end)
{
  Token tokenizer(begin, end);
  const Build_context nested = context.over(tokenizer);
  std::vector<Text_generator_ptr> items;
  // An item may read further tokens (its argument list); the loop goes on
  // from wherever it left the tokenizer.
  while (tokenizer.move_next())
    items.push_back(build_item_(nested));
  if (items.empty())
    throw parse_failure(std::string(begin, end));
  return items;
}

Text_generator_ptr Text_generator_factory::build_group_(const Build_context& context)
{
  return std::make_shared<Sequence_generator<Allow_empty>>(build_items_(
      context, context.tokenizer.get_token_begin(), context.tokenizer.get_token_end()));
}

void Text_generator_factory::move_to_argument_(const Build_context& context,
                                               const std::string& name)
{
  if (!context.tokenizer.move_next())
    throw parse_failure(name);
}

Text_generator_ptr Text_generator_factory::build_item_(const Build_context& context)
{
  Token& tokenizer = context.tokenizer;
  const Token::Token_type type = tokenizer.get_token_type();
  if (type == Token::eRSTFunction)
    return build_function_(context);

  std::int64_t key = tokenizer.get_token_hash();
  const std::string text = tokenizer.get_token_text();
  const Directions_resources::Lookup* lookup = nullptr;
  if (type == Token::eRSTVariable || type == Token::eRSTRestrictedVariable)
    lookup = find_lookup_(text);
  if (lookup != nullptr) {
    // The argument is read also when the lookup comes from the cache, so
    // that it is not printed after it.
    move_to_argument_(context, text);
    key ^= hash_of(Token::eRSTSequence, tokenizer.get_token_begin(), tokenizer.get_token_end());
  }
  const auto cached = m_cache.find(key);
  if (cached != m_cache.end())
    return cached->second;

  Text_generator_ptr generator;
  switch (type) {
  case Token::eRSTConstant:
  case Token::eRSTDigit:
    generator = std::make_shared<Constant_generator>(text);
    break;
  case Token::eRSTIdentifier:
    generator = std::make_shared<Attribute_token>(text, Attribute_token::Element_type::edge);
    break;
  case Token::eRSTSequence:
    generator = build_group_(context);
    break;
  case Token::eRSTVariable:
  case Token::eRSTRestrictedVariable:
    // A lookup and a string of one id: the lookup wins.
    generator = lookup != nullptr
                    ? build_lookup_(context, *lookup)
                    : build_reference_(context, text, type == Token::eRSTRestrictedVariable);
    break;
  default:
    throw std::runtime_error("Unknown token");
  }
  m_cache[key] = generator;
  return generator;
}

Text_generator_ptr Text_generator_factory::build_reference_(const Build_context& context,
                                                            const std::string& id, bool restricted)
{
  const Building_guard guard(*this, id);
  const std::string& text = find_string_(id);
  if (!restricted) {
    Token referenced(text);
    return build_group_(context.over(referenced));
  }
  return std::make_shared<Sequence_generator<Restrict_empty>>(
      build_items_(context, text.data(), text.data() + text.size()));
}

Text_generator_ptr Text_generator_factory::build_lookup_(const Build_context& context,
                                                         const Directions_resources::Lookup& lookup)
{
  const Building_guard guard(*this, lookup.id);
  const std::string argument = context.tokenizer.get_token_text();
  Token source_tokenizer(argument);
  if (!source_tokenizer.move_next())
    throw parse_failure(argument);
  // Further tokens of the argument are not read.
  Text_generator_ptr source = build_item_(context.over(source_tokenizer));
  std::vector<std::pair<std::string, Text_generator_ptr>> entries;
  for (const auto& value : lookup.values) {
    Token value_tokenizer(value.second);
    if (!value_tokenizer.move_next())
      throw parse_failure(value.second);
    entries.emplace_back(value.first, build_item_(context.over(value_tokenizer)));
  }
  if (entries.empty())
    throw std::runtime_error("Failed to create lookup map: " + lookup.id);
  return std::make_shared<Lookup_generator>(entries, std::move(source));
}

Text_generator_ptr Text_generator_factory::build_function_(const Build_context& context)
{
  const std::string name = context.tokenizer.get_token_text();
  if (const auto* entry = Text_generator_functions::find(name))
    return Text_generator_functions::call(context, *entry);
  for (const auto& token : m_style.sector_tokens) {
    if (token.id == name)
      return build_sector_token_(context, token);
  }
  for (const auto& token : m_style.select_tokens) {
    if (token.id == name)
      return build_select_token_(context, token);
  }
  for (const auto& token : m_style.position_tokens) {
    if (token.id == name)
      return build_position_token_(context, token);
  }
  throw std::runtime_error("Unknown function: " + name);
}

Text_generator_ptr Text_generator_factory::build_sector_token_(const Build_context& context,
                                                               const Config::Sector_token& token)
{
  std::vector<Sector_token::Sector_description> descriptions;
  const auto describe = [&](const Config::Sector& sector, Config::Sector_type span_type) {
    Sector_token::Sector_description description;
    description.span_type = span_type;
    description.from = sector.from;
    description.to = sector.to;
    description.maneuver_type = sector.maneuver_type;
    description.sector_text_generator = create(sector.string_id, context.data);
    descriptions.push_back(std::move(description));
  };
  for (const Config::Sector& sector : token.sectors)
    describe(sector, Config::Sector_type::eSSTRange);
  if (!token.other_sector.string_id.empty())
    describe(token.other_sector, Config::Sector_type::eSSTOther);
  if (!token.none_sector.string_id.empty())
    describe(token.none_sector, Config::Sector_type::eSSTNone);
  switch (token.feed_type) {
  case Config::Token_feed_type::eTFTAzimuth:
    return std::make_shared<Azimuth_token>(descriptions);
  case Config::Token_feed_type::eTFTTurnAngle:
    return std::make_shared<Turn_angle_token>(descriptions);
  default:
    throw std::runtime_error("Unsupported feed type: " + feed_type_name(token.feed_type));
  }
}

Text_generator_ptr Text_generator_factory::build_select_token_(const Build_context& context,
                                                               const Config::Select_token& token)
{
  using Feed = Config::Token_feed_type;
  bool (*convert)(const std::string&, int&) = nullptr;
  switch (token.feed_type) {
  case Feed::eTFTForkSide:
    convert = &case_value<Recognition_result::Fork_side>;
    break;
  case Feed::eTFTLandmarkPosition:
    convert = &case_value<Recognition_result::Landmark_position>;
    break;
  case Feed::eTFTClassValue:
    convert = &case_value<Recognition_data::Road_class>;
    break;
  case Feed::eTFTDoorTransition:
    convert = &case_value<Recognition_result::Door_transition_type>;
    break;
  case Feed::eTFTElevationCourse:
    convert = &case_value<Recognition_result::Elevation_course>;
    break;
  default:
    throw std::runtime_error("Unsupported feed type: " + feed_type_name(token.feed_type));
  }
  std::vector<Switch_token::Case_description> cases;
  for (const Config::Case& definition : token.cases) {
    Switch_token::Case_description description;
    // A value the enumeration does not name could match no feed: skipped.
    if (!convert(definition.value, description.value))
      continue;
    description.maneuver_type = definition.maneuver_type;
    description.case_text_generator = create(definition.string_id, context.data);
    cases.push_back(std::move(description));
  }
  switch (token.feed_type) {
  case Feed::eTFTForkSide:
    return std::make_shared<Fork_side_token>(std::move(cases));
  case Feed::eTFTLandmarkPosition:
    return std::make_shared<Landmark_position_token>(std::move(cases));
  case Feed::eTFTDoorTransition:
    return std::make_shared<Door_transition_token>(std::move(cases));
  case Feed::eTFTElevationCourse:
    return std::make_shared<Elevation_course_token>(std::move(cases));
  default:
    break;
  }
  const int road_class_key = context.data.find_key(Recognition_data::s_road_class_evaluator);
  // Without road classes the token has nothing to say.
  if (road_class_key == Recognition_data::s_invalid_key_index)
    return Text_generator_functions::make_silent_text();
  return std::make_shared<Road_class_token>(road_class_key, std::move(cases));
}

Text_generator_ptr
Text_generator_factory::build_position_token_(const Build_context& context,
                                              const Config::Position_token_definition& token)
{
  move_to_argument_(context, token.id);
  const std::string argument = context.tokenizer.get_token_text();
  Token argument_tokenizer(argument);
  if (!argument_tokenizer.move_next())
    throw std::runtime_error("Unexpected expression in the parameters list");
  Text_generator_ptr generator = build_item_(context.over(argument_tokenizer));

  const auto& params = token.params;
  if (params.size() == 1 && params.front().first == Config::Token_parameter_type::SystemKey) {
    auto key = static_cast<Config::System_key>(3);
    Enums_converter::convert(params.front().second, key);
    return std::make_shared<Position_token>(key, std::move(generator));
  }
  if (params.size() == 2) {
    const bool origin_first = params[0].first == Config::Token_parameter_type::Origin;
    const std::string& origin_text = origin_first ? params[0].second : params[1].second;
    const std::string& position_text = origin_first ? params[1].second : params[0].second;
    auto origin = Config::Origin_type::eOTNamed;
    Enums_converter::convert(origin_text, origin);
    auto position = Config::Position_type::ePTCurrent;
    Enums_converter::convert(position_text, position);
    return std::make_shared<Position_token>(origin, position, std::move(generator));
  }
  throw parse_failure(argument);
}

} // namespace Trevan
} // namespace Wexo_ostrel
