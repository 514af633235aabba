// The table of built-in token functions and the creators behind it.
#include "text_generator_functions.h"

#include "recognition_data.h"
#include "text_tokens_measures.h"
#include "text_tokens_words.h"

#include "common/string_utils.h"

#include <stdexcept>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

namespace Config = Directions_configuration;
using Token = Resource_tokenizer;
using Functions = Text_generator_functions;
using Context = Functions::Build_context;
using Element_type = Attribute_token::Element_type;

namespace {

// Turns a built-in function token into a text generator. find looks the name up in a static table;
// call then moves the tokenizer onto the argument where the entry takes one, tries the factory's
// cache and, on a miss, runs the entry's creator. Creators draw on the argument, the style's
// system tokens or keys of the context's data, and some need none of these. Nested texts go back
// through the factory, so building is recursive. A required system token that is absent, or one
// with too few resources, ends the build with a std::runtime_error.
[[noreturn]] void missing_resource(const std::string& id)
{
  throw std::runtime_error("Resources doesn't contain key: " + id);
}

// Scans to the end without stopping, so the last resource of that key wins: with (Standard, "a")
// and (Standard, "b") the result is "b".
const std::string& last_resource_with(const Config::System_token& token,
                                      Config::Token_resource_key key)
{
  // Static, because a reference to it is returned when no resource has the key; a plain local
  // would leave the caller with a dangling reference.
  static const std::string none;
  const std::string* found = &none;
  for (const auto& resource : token.resources) {
    if (resource.first == key)
      found = &resource.second;
  }
  return *found;
}

// The two texts are moved out of the local data. Either may be null, when the style gives that
// side no text, and T's constructor then receives the null.
template <class T>
Text_generator_ptr make_from_threshold(const Context& context, const char* id)
{
  Functions::Threshold_data data = Functions::read_threshold_data_(context, id);
  return std::make_shared<T>(data.threshold, std::move(data.below), std::move(data.standard));
}

// Two names are at work here: id selects the system token that supplies the threshold and texts,
// while key is handed to T unchanged.
template <class T>
Text_generator_ptr make_from_key_and_threshold(const Context& context, const char* key,
                                               const char* id)
{
  Functions::Threshold_data data = Functions::read_threshold_data_(context, id);
  return std::make_shared<T>(key, data.threshold, std::move(data.below), std::move(data.standard));
}

// The unnamed parameter keeps the signature equal to Creator, so that an instantiation's address
// can stand in the table.
template <class T>
Text_generator_ptr make_plain(const Context&)
{
  return std::make_shared<T>();
}

template <class T>
Text_generator_ptr make_from_integer(const Context& context)
{
  return std::make_shared<T>(Functions::read_integer_(context));
}

template <class T>
Text_generator_ptr make_from_two_items(const Context& context)
{
  auto items = Functions::read_two_items_(context);
  return std::make_shared<T>(std::move(items.first), std::move(items.second));
}

// The argument's own text names the attribute, so the tokenizer has to stand on the argument
// already. Two table entries share this creator, and both look at junction elements.
Text_generator_ptr make_junction_attribute(const Context& context)
{
  return std::make_shared<Attribute_token>(context.tokenizer.get_token_text(),
                                           Element_type::junction);
}

// The argument is built as an item of its own and wrapped, so it may itself be a function or a
// group.
Text_generator_ptr make_first_upper(const Context& context)
{
  return std::make_shared<First_upper_token>(Functions::build_item_(context));
}

// The sides are taken by position, resource 0 and then resource 1, whatever their keys. Both must
// exist and have text, otherwise the build throws.
Text_generator_ptr make_stop_side(const Context& context)
{
  const Config::System_token* token = Functions::find_system_token_(context, "StopSide");
  if (token == nullptr)
    throw std::runtime_error("No system token: StopSide");
  Text_generator_ptr sides[2];
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& text = Functions::find_string_(context, Functions::resource_id_(*token, i));
    if (text.empty())
      missing_resource("");
    // Indexing directly is within range here, since resource_id_ above has thrown for an index the
    // token doesn't have.
    sides[i] = Functions::build_string_text_(context, token->resources[i].second);
  }
  return std::make_shared<Stop_side>(std::move(sides[0]), std::move(sides[1]));
}

// Takes the first resource whatever its key, and builds its string under the guard against
// self-naming.
Text_generator_ptr make_cumulative_distance(const Context& context)
{
  const Config::System_token* token = Functions::find_system_token_(context, "CumulativeDistance");
  if (token == nullptr)
    throw std::runtime_error("No system token: CumulativeDistance");
  return std::make_shared<Cumulative_distance_token>(
      Functions::build_string_text_(context, Functions::resource_id_(*token, 0)));
}

// Generators are keyed by string id, not by unit: units with resources {"a", "b"} and {"b"} give
// two generators. The token receives the units as well, whose resources hold the ids that lead
// into this map.
Text_generator_ptr make_distance_units(const Context& context)
{
  const auto& units = Functions::style_(context).formatting.units;
  std::map<std::string, Text_generator_ptr> generators;
  for (const Config::Unit& unit : units) {
    for (const auto& resource : unit.resources) {
      // Two units naming one string id share the first one's text.
      if (generators.count(resource.second) == 0)
        generators[resource.second] = Functions::build_string_text_(context, resource.second);
    }
  }
  return std::make_shared<Distance_units_token>(units, std::move(generators));
}

// The key is looked up once, while the generator is built, and the token is given the result
// rather than the name.
Text_generator_ptr make_exit_name(const Context& context)
{
  return std::make_shared<Signpost_exit_token>(
      context.data.find_key(Recognition_data::s_exit_name_evaluator));
}

Text_generator_ptr make_exit_number(const Context& context)
{
  return std::make_shared<Exit_number>(
      context.data.find_key(Recognition_data::s_adjacencies_evaluator));
}

Text_generator_ptr make_cross_names(const Context& context)
{
  return std::make_shared<Cross_names>(Functions::resource_generator_(context, "CrossNames"));
}

// Needs both the data's key and a "Branch" system token with at least one resource; without the
// system token the build throws.
Text_generator_ptr make_branch(const Context& context)
{
  return std::make_shared<Branch_token>(context.data.find_key(Recognition_data::s_branch_evaluator),
                                        Functions::resource_generator_(context, "Branch"));
}

// Because of the shared system token, a style without "Branch" makes this throw too, and a change
// to that token's first resource shows in both functions.
Text_generator_ptr make_destination(const Context& context)
{
  // Destinations are joined like branches.
  return std::make_shared<Destination_token>(
      context.data.find_key(Recognition_data::s_destination_evaluator),
      Functions::resource_generator_(context, "Branch"));
}

Text_generator_ptr make_time_zone_change(const Context& context)
{
  return std::make_shared<Time_zone_change_token>(
      context.data.find_key(Recognition_data::s_UTC_shift_evaluator),
      Functions::resource_generator_(context, "TZChange"));
}

Text_generator_ptr make_silent(const Context&)
{
  return Functions::make_silent_text();
}

// The argument isn't read here, but the table entry is marked as taking one, so call still moves
// the tokenizer onto it first.
Text_generator_ptr make_rounded_minutes(const Context&)
{
  return std::make_shared<Rounded_minutes_of_hour>();
}

Text_generator_ptr make_window_start(const Context&)
{
  return std::make_shared<Stop_time_stamp_token>(Recognition_data::s_stop_time_window_start);
}

Text_generator_ptr make_window_end(const Context&)
{
  return std::make_shared<Stop_time_stamp_token>(Recognition_data::s_stop_time_window_end);
}

Text_generator_ptr make_stay_time(const Context& context)
{
  return make_from_key_and_threshold<Stop_time_span_token>(context, "STOP_STAY_TIME",
                                                           "StopStayTime");
}

Text_generator_ptr make_wait_time(const Context& context)
{
  return make_from_key_and_threshold<Stop_time_span_token>(context, "STOP_WAIT_TIME",
                                                           "StopWaitTime");
}

Text_generator_ptr make_violation_time(const Context& context)
{
  return make_from_key_and_threshold<Stop_time_span_token>(context, "STOP_VIOLATION_TIME",
                                                           "StopViolationTime");
}

// The totals read the stay time's system token: styles define no token
// of their own for them.
Text_generator_ptr make_total_wait_time(const Context& context)
{
  return make_from_key_and_threshold<Stop_total_time_span_token>(context, "STOP_WAIT_TIME",
                                                                 "StopStayTime");
}

// Only the key differs from the total wait time. An edit to the "StopStayTime" system token
// therefore reaches three functions: the stay time itself and both totals.
Text_generator_ptr make_total_violation_time(const Context& context)
{
  return make_from_key_and_threshold<Stop_total_time_span_token>(context, "STOP_VIOLATION_TIME",
                                                                 "StopStayTime");
}

// Creator is a plain function pointer with no room for extra data, so the id is made part of the
// instantiation: each type and id pair gives a separate function to put in the table.
template <class T, const char* id>
Text_generator_ptr make_threshold(const Context& context)
{
  return make_from_threshold<T>(context, id);
}

// These are named arrays because a string literal can't be a template argument. Each value is
// compared exactly with the ids of the style's system tokens, so a changed spelling makes the
// lookup throw.
constexpr char total_length_id[] = "TotalLength";
constexpr char travel_time_id[] = "TravelTime";
constexpr char item_length_id[] = "ItemLength";
constexpr char item_time_id[] = "ItemTime";
constexpr char stop_length_id[] = "StopLength";
constexpr char stop_full_time_id[] = "StopFullTime";

const std::vector<Functions::Function_entry>& function_table()
{
  using Entry = Functions::Function_entry;
  // Built on the first call and kept for the life of the program, so pointers to its entries stay
  // valid. The flag has to agree with the creator: one that reads the tokenizer's current token as
  // its argument needs true, since call moves the tokenizer only then.
  static const std::vector<Entry> table{
      {true, &make_from_two_items<Select_token>, "Select"},
      {true, &make_first_upper, "FirstUpper"},
      {false, &make_plain<Stop_name>, "StopName"},
      {true, &make_from_two_items<Stop_arrival>, "StopArrival"},
      {false, &make_stop_side, "StopSide"},
      {true, &make_from_integer<String_paramater>, "String"},
      {false, &make_exit_name, "SignpostExit"},
      {true, &make_junction_attribute, "Intersection"},
      {true, &make_junction_attribute, "Door"},
      {false, &make_time_zone_change, "TZChange"},
      {false, &make_plain<Restriction_token>, "Restriction"},
      {true, &make_from_integer<Min_distance_parameter>, "MinDistance"},
      {true, &make_from_integer<Distance_paramater>, "Distance"},
      {true, &make_from_integer<Total_hours>, "TotalHours"},
      {false, &make_plain<Sign_token>, "Sign"},
      {true, &make_from_integer<Days_token>, "Days"},
      {false, &make_plain<Total_ETA_end_token>, "TotalETAEnd"},
      {false, &make_window_start, "StopTimeWindowStart"},
      {false, &make_plain<Arrive_time_token>, "ArriveTime"},
      {false, &make_plain<Depart_time_token>, "DepartTime"},
      {false, &make_window_end, "StopTimeWindowEnd"},
      {false, &make_distance_units, "DistanceUnits"},
      {true, &make_rounded_minutes, "RoundedMinutesOfHour"},
      {false, &make_silent, "HoursOfDay"},
      {false, &make_silent, "TotalTimeStart"},
      {false, &make_silent, "TotalTimeEnd"},
      {false, &make_threshold<Total_length_token, total_length_id>, "TotalLength"},
      {false, &make_threshold<Travel_time_token, travel_time_id>, "TravelTime"},
      {false, &make_threshold<Item_length_token, item_length_id>, "ItemLength"},
      {false, &make_threshold<Item_time_token, item_time_id>, "ItemTime"},
      {false, &make_threshold<Stop_length_token, stop_length_id>, "StopLength"},
      {false, &make_stay_time, "StopStayTime"},
      {false, &make_cumulative_distance, "CumulativeDistance"},
      {false, &make_threshold<Item_time_token, item_time_id>, "ItemTime"},
      {false, &make_wait_time, "StopWaitTime"},
      {false, &make_violation_time, "StopViolationTime"},
      {false, &make_threshold<Stop_full_time_token, stop_full_time_id>, "StopFullTime"},
      {false, &make_destination, "Destination"},
      {false, &make_branch, "Branch"},
      {false, &make_cross_names, "CrossNames"},
      {false, &make_exit_number, "ExitNumber"},
      {false, &make_silent, "TotalTimeSpan"},
      {false, &make_total_violation_time, "TotalStopViolationTime"},
      {false, &make_total_wait_time, "TotalStopWaitTime"},
      {false, &make_plain<Landmark_name>, "LandmarkName"}};
  return table;
}

} // namespace

// A linear, case-sensitive comparison in table order. Null tells the caller that the name isn't
// built in; it is no error here.
const Functions::Function_entry* Functions::find(const std::string& name)
{
  for (const Function_entry& entry : function_table()) {
    if (entry.name == name)
      return &entry;
  }
  return nullptr;
}

// The cache belongs to the factory, so repeated uses of one function with the same argument get
// the same generator object.
Text_generator_ptr Functions::call(const Build_context& context, const Function_entry& entry)
{
  Token& tokenizer = context.tokenizer;
  std::int64_t key = Token::calculate_hash(Token::eRSTFunction, entry.name);
  // The move comes before the cache lookup for two reasons: the argument is part of the key, and a
  // cache hit must leave the tokenizer in the same place as a fresh build. "#Distance(1)" is keyed
  // by the hash of "Distance" combined by xor with that of "1", whereas "#StopName" is keyed by
  // its name alone.
  if (entry.takes_arguments) {
    Text_generator_factory::move_to_argument_(context, entry.name);
    key ^= Token::calculate_hash(Token::eRSTSequence, tokenizer.get_token_begin(),
                                 tokenizer.get_token_end());
  }
  auto& cache = context.factory.m_cache;
  const auto cached = cache.find(key);
  if (cached != cache.end())
    return cached->second;
  // The creator may build nested items through the same factory and so add cache entries
  // meanwhile. The reference to the cache survives that, and the iterator found above isn't used
  // again. If the creator throws, nothing is stored.
  Text_generator_ptr generator = entry.creator(context);
  cache[key] = generator;
  return generator;
}

// The sequence holds a single empty constant, so it never produces text, and its Restrict_empty
// rule turns that into a failure.
Text_generator_ptr Functions::make_silent_text()
{
  return std::make_shared<Sequence_generator<Restrict_empty>>(
      std::vector<Text_generator_ptr>{std::make_shared<Constant_generator>(std::string())});
}

// The first match wins, unlike the resource search, where the last does. The pointer refers into
// the factory's style; null leaves it to the caller to decide whether absence is an error.
const Config::System_token* Functions::find_system_token_(const Build_context& context,
                                                          const std::string& id)
{
  for (const Config::System_token& token : context.factory.m_style.system_tokens) {
    if (token.id == id)
      return &token;
  }
  return nullptr;
}

Text_generator_ptr Functions::build_text_(const Build_context& context, const std::string& text)
{
  // A fresh tokenizer stands on its whole text as one group.
  Token tokenizer(text);
  return context.factory.build_item_(context.over(tokenizer));
}

Text_generator_ptr Functions::build_string_text_(const Build_context& context,
                                                 const std::string& string_id)
{
  // The guard is a named object so that it lives until the return and covers the whole recursive
  // build below. As a temporary it would be gone before the text was built.
  const Text_generator_factory::Building_guard guard(context.factory, string_id);
  return build_text_(context, context.factory.find_string_(string_id));
}

// The returned reference points into the token's resources, so it lasts as long as they do.
const std::string& Functions::resource_id_(const Config::System_token& token, std::size_t index)
{
  if (index >= token.resources.size())
    missing_resource("");
  return token.resources[index].second;
}

// Hands the first resource's id to the factory's create along with the data, whereas
// build_string_text_ looks up the string and tokenizes its text here.
Text_generator_ptr Functions::resource_generator_(const Build_context& context,
                                                  const std::string& id)
{
  const Config::System_token* token = find_system_token_(context, id);
  if (token == nullptr)
    throw std::runtime_error("No system token: ");
  return context.factory.create(resource_id_(*token, 0), context.data);
}

// Reads the number and both texts that a threshold token chooses between. The system token must
// exist, but its parameters and either text may be absent.
Functions::Threshold_data Functions::read_threshold_data_(const Build_context& context,
                                                          const std::string& id)
{
  const Config::System_token* token = find_system_token_(context, id);
  if (token == nullptr)
    throw std::runtime_error("No system token: " + id);
  const std::string& below_id =
      last_resource_with(*token, Config::Token_resource_key::BelowThreshold);
  const std::string& standard_id = last_resource_with(*token, Config::Token_resource_key::Standard);
  Threshold_data data;
  // Only the first parameter counts, and its name isn't checked: a value of "0.5" gives 0.5.
  // Without parameters the threshold stays 0.0.
  if (!token->params.empty()) {
    const std::string& value = token->params.front().second;
    Common::String_utils::str_to_double(value, 0, value.size(), data.threshold);
  }
  const std::string& below_text = context.factory.find_string_(below_id);
  const std::string& standard_text = context.factory.find_string_(standard_id);
  // Naming both ids promises two texts, so an empty one is an error that reports its id. When only
  // one id is named, an empty text is tolerated and that side stays null.
  if (!below_id.empty() && !standard_id.empty()) {
    if (below_text.empty())
      missing_resource(below_id);
    if (standard_text.empty())
      missing_resource(standard_id);
  }
  if (!below_text.empty())
    data.below = build_string_text_(context, below_id);
  if (!standard_text.empty())
    data.standard = build_string_text_(context, standard_id);
  return data;
}

// Builds both items of an argument list with a tokenizer of their own. For "a, b" it moves to a
// and builds it, requires the comma, then moves to b and builds that. A missing item or comma
// throws.
std::pair<Text_generator_ptr, Text_generator_ptr>
Functions::read_two_items_(const Build_context& context)
{
  // Held in a local declared before the tokenizer, so the string outlives the tokenizer reading
  // it.
  const std::string list = context.tokenizer.get_token_text();
  Token tokenizer(list);
  const Build_context items = context.over(tokenizer);
  if (!tokenizer.move_next())
    throw std::runtime_error("Unexpected expression in the parameters list");
  // A function or lookup among the items reads its own argument from this
  // tokenizer.
  Text_generator_ptr first = context.factory.build_item_(items);
  if (!tokenizer.move_next() || tokenizer.get_token_type() != Token::eRSTComma)
    throw std::runtime_error("Comma symbol is unexpected at");
  if (!tokenizer.move_next())
    throw std::runtime_error("Unexpected expression in the parameters list");
  // This build has to follow the first one and the comma check, as both items share one tokenizer
  // and each reads from where it stands.
  Text_generator_ptr second = context.factory.build_item_(items);
  return {std::move(first), std::move(second)};
}

// Parses the whole text of the current token, so the tokenizer must already be on the argument:
// for "#Distance(1)" that text is "1" and the result 1.
int Functions::read_integer_(const Build_context& context)
{
  const std::string text = context.tokenizer.get_token_text();
  std::int32_t value = 0;
  Common::String_utils::str_to_int32(text, 0, text.size(), value);
  return value;
}

} // namespace Trevan
} // namespace Wexo_ostrel
