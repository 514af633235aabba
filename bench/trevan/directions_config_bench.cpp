// Reading a directions style document of about 35,000 characters into its
// style, beside RapidJSON's SAX reader walking the same text into the same
// structs by a hand-written handler; and converting directions enumeration
// names to values, beside a std::unordered_map<std::string, int> lookup of
// the same names. Each pair's results are checked equal before timing.
#include "directions_configuration.h"
#include "enums_converter.h"
#include "json_directions_parser.h"
#include "style_fingerprint.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>
#endif

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using namespace Wexo_ostrel::Trevan::Directions_configuration;
using style_bench::style_fingerprint;

// A style with every section a built-in style has, its lists scaled and
// then its facts lengthened until the document reaches target characters.
std::string make_style_document(int scale, int extra_facts)
{
  // One name for each 45-degree sector, clockwise from straight ahead; straight stands first and
  // last because 0 to 45 and 315 to 360 both border on it.
  const char* maneuvers[] = {"wexoDMTStraight",   "wexoDMTBearRight", "wexoDMTTurnRight",
                             "wexoDMTSharpRight", "wexoDMTSharpLeft", "wexoDMTTurnLeft",
                             "wexoDMTBearLeft",   "wexoDMTStraight"};
  // The unit section below runs over exactly these six, and the handler converts each id by name,
  // so they must be names the converter knows.
  const char* units[] = {"Mile", "Kilometer", "Meter", "Foot", "Yard", "NauticalMile"};
  std::ostringstream d;
  d << "{\n \"directions\": {\n  \"settings\": {\n   \"styles\": [\n    {\n"
    << "     \"id\": \"TN Bench\",\n     \"default\": \"yes\",\n     \"facts\": [\n";
  // The comma goes before each item but the first, here and in the lists below, so none trails.
  // Extra facts lengthen this section alone.
  for (int i = 0; i < 4 * scale + extra_facts; ++i)
    d << (i ? ",\n" : "") << "      {\"id\": \"Fact" << i
      << "\", \"rule\": \"@NameChanged Or (checkValue(ROADGROUP, wexoRCHighway) And Not @F" << i
      << ")\"}";
  d << "\n     ],\n     \"network\": {\n      \"attributes\": [\n";
  // The origin is written as type, dot, field, which the handler takes apart again when the
  // attribute ends.
  for (int i = 0; i < 2 * scale; ++i)
    d << (i ? ",\n" : "") << "       {\"name\": \"ATTR" << i
      << "\", \"default\": \"-1\", \"origin\": \"source.Field" << i << "\"}";
  d << "\n      ],\n      \"plugins\": [{\"id\": \"FixUnnamed\", \"sensitivity\": 0.5}]\n     },\n"
    << "     \"recognition\": [\n";
  // Parameter values come both as quoted text and as a bare number (0.25), so a reader has to
  // accept either.
  for (int i = 0; i < 3 * scale; ++i)
    d << (i ? ",\n" : "") << "      {\"id\": \"Recognizer" << i
      << "\", \"type\": \"eRTSimple\", \"rule\": \"@Intersection And checkRange(TURNANGLE, 30, "
         "330)\", \"params\": [{\"name\": \"DistanceThreshold\", \"value\": \"0.04\"}, "
         "{\"name\": \"FactIntersection\", \"value\": \"Intersection\"}, {\"name\": "
         "\"RoundaboutThreshold\", \"value\": 0.25}]}";
  d << "\n     ],\n     \"evaluators\": [\n";
  // The first instruction has a resource without a key and one with, the second has no rule: the
  // handler's ways for a missing key and a missing rule are both walked.
  for (int i = 0; i < 3 * scale; ++i)
    d << (i ? ",\n" : "") << "      {\"recognizerId\": \"Recognizer" << i
      << "\", \"type\": \"eETSingle\", \"instruction\": [{\"type\": \"eITTurn\", \"rule\": "
         "\"checkValue(ROADGROUP, wexoRCRamp)\", \"resource\": [{\"stringId\": \"ManeuverTurn"
      << i << "\"}, {\"key\": \"drive\", \"stringId\": \"ManeuverDrive" << i
      << "\"}]}, {\"type\": \"eITRamp\", \"resource\": [{\"stringId\": \"Ramp" << i << "\"}]}]}";
  d << "\n     ],\n     \"conflictResolver\": [\n";
  for (int i = 0; i < 3 * scale; ++i)
    d << (i ? ",\n" : "") << "      {\"primary\": \"Recognizer" << i
      << "\", \"secondary\": \"Recognizer" << i + 1
      << "\", \"action\": \"eCATMerge\", \"priority\": " << i
      << ", \"result\": \"Merged\", \"origin\": \"RoundaboutEnd\"}";
  d << "\n     ],\n     \"tokens\": [\n";
  // Each step of scale adds four tokens, one of each kind: sector, select, system and position.
  for (int i = 0; i < scale; ++i) {
    d << (i ? ",\n" : "") << "      {\"id\": \"Turn" << i
      << "\", \"type\": \"eTTSector\", \"feedType\": \"eTFTTurnAngle\", \"sectors\": [";
    // Sector 2 runs from 90 to 135 and is wexoDMTTurnRight. The comma after every sector is right
    // here, since the sector without a range always follows.
    for (int s = 0; s < 8; ++s)
      d << "{\"spanType\": \"eSSTRange\", \"from\": " << s * 45 << ", \"to\": " << s * 45 + 45
        << ", \"maneuverType\": \"" << maneuvers[s] << "\", \"resources\": [{\"stringId\": \"Sector"
        << s << "\"}]}, ";
    d << "{\"spanType\": \"eSSTNone\", \"resources\": [{\"stringId\": \"NoTurn\"}]}]},\n"
      << "      {\"id\": \"Fork" << i
      << "\", \"type\": \"eTTSelect\", \"feedType\": \"eTFTForkSide\", \"cases\": [{\"value\": "
         "\"eCVTForkSideLeft\", \"maneuverType\": \"wexoDMTForkLeft\", \"resources\": "
         "[{\"stringId\": \"ForkLeft\"}]}, {\"value\": \"eCVTForkSideRight\", \"resources\": "
         "[{\"stringId\": \"ForkRight\"}]}]},\n"
      << "      {\"id\": \"ItemLength" << i
      << "\", \"type\": \"eTTSystem\", \"params\": [{\"name\": \"Threshold\", \"value\": "
         "\"0.1\"}], \"resources\": [{\"key\": \"BelowThreshold\", \"stringId\": \"Short\"}, "
         "{\"key\": \"Standard\", \"stringId\": \"Long\"}]},\n"
      << "      {\"id\": \"Second" << i
      << "\", \"type\": \"eTTPosition\", \"params\": [{\"name\": \"Origin\", \"value\": "
         "\"SecondSimpleTurn\"}, {\"name\": \"Position\", \"value\": \"ePTCurrent\"}]}";
  }
  d << "\n     ],\n     \"formatting\": {\n      \"unit\": [\n";
  // The units do not grow with scale, nor do the groups and landmarks after them.
  for (int i = 0; i < 6; ++i)
    d << (i ? ",\n" : "") << "       {\"id\": \"" << units[i]
      << "\", \"baseUnit\": \"Mile\", \"ratio\": 1.60934, \"resources\": [{\"key\": "
         "\"Singular\", \"stringId\": \"S"
      << i << "\"}, {\"key\": \"Plural\", \"stringId\": \"P" << i
      << "\"}, {\"key\": \"Neutral\", \"stringId\": \"N" << i << "\"}]}";
  // StopTimeWindow has no key, the one group resource that the handler must tell by its string id.
  d << "\n      ],\n      \"group\": [\n       {\"id\": \"Stop\", \"resources\": [{\"stringId\": "
       "\"StopTimeWindow\"}, {\"key\": \"Length\", \"stringId\": \"StopLength\"}]},\n"
       "       {\"id\": \"Maneuver\", \"resources\": [{\"key\": \"Drive\", \"stringId\": "
       "\"Drive\"}, {\"key\": \"Time\", \"stringId\": \"Time\"}]}\n      ]\n     },\n"
       "     \"landmarks\": [{\"type\": \"eLRTPassage\", \"params\": [{\"name\": "
       "\"distanceThreshold\", \"value\": \"0.0012\"}], \"resources\": [{\"stringId\": "
       "\"Passage\"}]}]\n    }\n   ]\n  }\n }\n}\n";
  return d.str();
}

// Takes the largest scale whose document still fits the target, then adds facts one at a time
// until the target is reached. The result is never shorter than the target, and once facts are
// added it passes it by less than one fact's text. Each trial writes the whole document again, so
// this belongs outside timed code.
std::string make_style_document(std::size_t target)
{
  int scale = 1;
  // Tries the next scale before taking it, so the loop stops at the last one that fits; scale 1 is
  // kept even if it is already too long.
  while (make_style_document(scale + 1, 0).size() <= target)
    ++scale;
  int extra_facts = 0;
  while (make_style_document(scale, extra_facts).size() < target)
    ++extra_facts;
  return make_style_document(scale, extra_facts);
}

const std::string& style_document()
{
  // Written once, at the first call, so both readers work on the very same text.
  static const std::string text = make_style_document(35000);
  return text;
}

// The type asked for picks the converter's table. A name that is not in it throws, which from
// within the handler ends the reading through the reader's Parse.
template <class E>
E named(const std::string& name)
{
  E value{};
  if (!Enums_converter::convert(name, value))
    throw std::runtime_error("Failed enum-conversion: " + name);
  return value;
}

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

// The same style by RapidJSON's SAX events: a stack of the sections met,
// the last key of the object being read, and the item under construction
// of each kind (sections nest in one fixed way, so one of each serves).
class Style_handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Style_handler> {
public:
  // Where the reading stands. Lists and their elements have sections of their own, as an element's
  // end has work to do and most lists' ends have none; skip stands for whatever the handler does
  // not know.
  enum Section {
    skip,
    root,
    directions,
    settings,
    styles,
    style,
    facts,
    fact,
    network,
    attributes,
    attribute,
    plugins,
    plugin,
    recognition,
    recognizer,
    recognizer_params,
    recognizer_param,
    evaluators,
    evaluator,
    instructions,
    instruction,
    instruction_resources,
    instruction_resource,
    conflicts,
    conflict,
    tokens,
    token,
    sectors,
    sector,
    sector_resources,
    sector_resource,
    cases,
    token_case,
    case_resources,
    case_resource,
    token_params,
    token_param,
    token_resources,
    token_resource,
    formatting,
    units,
    unit,
    unit_resources,
    unit_resource,
    groups,
    group,
    group_resources,
    group_resource,
    landmarks,
    landmark,
    landmark_params,
    landmark_param,
    landmark_resources,
    landmark_resource
  };

  // Owns the styles read; style_ points to the last of them while it is being filled.
  std::vector<std::unique_ptr<Style>> result;

  // The section around the object and the last key decide what it is. Elements of lists have no
  // key, so they go by the list alone. Under skip no branch applies, so whatever is nested in an
  // unknown object is skipped as well.
  bool StartObject()
  {
    const Section top = stack_.empty() ? skip : stack_.back();
    Section next = skip;
    if (stack_.empty())
      next = root;
    else if (top == styles)
      next = begin_style();
    else if (top == root && key_ == "directions")
      next = directions;
    else if (top == directions && key_ == "settings")
      next = settings;
    else if (top == style && key_ == "network")
      next = network;
    else if (top == style && key_ == "formatting")
      next = formatting;
    else if (top != skip && element_of(top) != skip)
      next = begin_item(element_of(top));
    // Pushed even when it is skip: each end event takes one entry off, so each start must put one
    // on.
    stack_.push_back(next);
    return true;
  }

  // Finds the list by its parent and its key together, since a key alone is not enough:
  // "resources" occurs under sectors, cases, tokens, units, groups and landmarks.
  bool StartArray()
  {
    const Section top = stack_.empty() ? skip : stack_.back();
    Section next = skip;
    struct Entry {
      Section parent;
      const char* key;
      Section list;
    };
    static const Entry lists[] = {{settings, "styles", styles},
                                  {style, "facts", facts},
                                  {network, "attributes", attributes},
                                  {network, "plugins", plugins},
                                  {style, "recognition", recognition},
                                  {recognizer, "params", recognizer_params},
                                  {style, "evaluators", evaluators},
                                  {evaluator, "instruction", instructions},
                                  {instruction, "resource", instruction_resources},
                                  {style, "conflictResolver", conflicts},
                                  {style, "tokens", tokens},
                                  {token, "sectors", sectors},
                                  {sector, "resources", sector_resources},
                                  {token, "cases", cases},
                                  {token_case, "resources", case_resources},
                                  {token, "params", token_params},
                                  {token, "resources", token_resources},
                                  {formatting, "unit", units},
                                  {unit, "resources", unit_resources},
                                  {formatting, "group", groups},
                                  {group, "resources", group_resources},
                                  {style, "landmarks", landmarks},
                                  {landmark, "params", landmark_params},
                                  {landmark, "resources", landmark_resources}};
    // No pair of parent and key occurs twice in the table, so at most one entry matches and the
    // loop needs no early end.
    for (const Entry& entry : lists)
      if (entry.parent == top && key_ == entry.key)
        next = entry.list;
    // The tokens gather here until their array ends, then move into the style together.
    if (next == tokens)
      token_lists_ = JSON_directions_parser::Tokens_lists();
    // The sectors without a range belong to one token; cleared here, they do not carry over from
    // the token before.
    if (next == sectors)
      none_ = other_ = Sector();
    stack_.push_back(next);
    return true;
  }

  bool Key(const char* text, rapidjson::SizeType length, bool)
  {
    // Copied, as the reader's text is good only during the call. Keys of nested objects overwrite
    // it, which does no harm: within an object a new key comes before the next value.
    key_.assign(text, length);
    return true;
  }

  bool String(const char* text, rapidjson::SizeType length, bool)
  {
    return value(std::string(text, length), true);
  }
  // The reader is run with numbers as strings, so numbers arrive here as they were written: 0.25
  // stays the text "0.25", and value() converts it only where a number is wanted.
  bool RawNumber(const char* text, rapidjson::SizeType length, bool)
  {
    return value(std::string(text, length), false);
  }
  // Null and the booleans pass as plain words, marked as not strings, so fields that insist on a
  // string ignore them.
  bool Null() { return value("null", false); }
  bool Bool(bool b) { return value(b ? "true" : "false", false); }

  bool EndObject(rapidjson::SizeType)
  {
    // The item is closed while its section is still on the stack; the pop then brings its parent
    // back on top.
    end_item(stack_.back());
    stack_.pop_back();
    return true;
  }

  bool EndArray(rapidjson::SizeType)
  {
    // Elements of the other lists have joined their parents at their own ends; only the tokens
    // wait for the end of the array.
    if (stack_.back() == tokens) {
      style_->sector_tokens = std::move(token_lists_.sector_tokens);
      style_->select_tokens = std::move(token_lists_.select_tokens);
      style_->system_tokens = std::move(token_lists_.system_tokens);
      style_->position_tokens = std::move(token_lists_.position_tokens);
    }
    stack_.pop_back();
    return true;
  }

private:
  // The styles list is left out because begin_style, not begin_item, opens its elements. Sections
  // that are no list give skip, which StartObject reads as no element.
  static Section element_of(Section list)
  {
    switch (list) {
    case facts:
      return fact;
    case attributes:
      return attribute;
    case plugins:
      return plugin;
    case recognition:
      return recognizer;
    case recognizer_params:
      return recognizer_param;
    case evaluators:
      return evaluator;
    case instructions:
      return instruction;
    case instruction_resources:
      return instruction_resource;
    case conflicts:
      return conflict;
    case tokens:
      return token;
    case sectors:
      return sector;
    case sector_resources:
      return sector_resource;
    case cases:
      return token_case;
    case case_resources:
      return case_resource;
    case token_params:
      return token_param;
    case token_resources:
      return token_resource;
    case units:
      return unit;
    case unit_resources:
      return unit_resource;
    case groups:
      return group;
    case group_resources:
      return group_resource;
    case landmarks:
      return landmark;
    case landmark_params:
      return landmark_param;
    case landmark_resources:
      return landmark_resource;
    default:
      return skip;
    }
  }

  Section begin_style()
  {
    result.push_back(std::make_unique<Style>());
    // The style itself lies on the heap, so this pointer holds even when the result vector grows
    // and moves its entries.
    style_ = result.back().get();
    return style;
  }

  // Resets the item about to be read, so that a field missing from the document gets its default
  // and not the value of the item before. The reset is needed too because end_item moves many of
  // the items away.
  Section begin_item(Section item)
  {
    // Cleared at the start of every item, nested ones included, so these three can serve only
    // items without items inside. Evaluators, units and groups keep their names in members of
    // their own: the instructions or resources within would wipe them.
    a_.clear();
    b_.clear();
    c_.clear();
    switch (item) {
    case recognizer:
      recognizer_ = Recognizer("", Recognizer_type::eRTStop, "", {});
      break;
    case evaluator:
      evaluator_ = Evaluator("", Evaluator_type::eETSingle, {});
      type_name_.clear();
      break;
    case instruction:
      instruction_ = Instruction(Instruction_type::eITTurn, "", "", "");
      break;
    case conflict:
      // The handler reads no distance threshold for a conflict, so the invalid one set here stays.
      conflict_ = Conflict("", "", Conflict_resolve_action::eCATRestrict, 0, "", "",
                           Conflict::s_invalid_distance_threshold);
      break;
    case token:
      token_ = Token_parts();
      break;
    case sector:
      sector_ = Sector();
      break;
    case token_case:
      case_ = Case();
      break;
    case token_resource:
      // A resource without a key, as the sectors' and cases' are written too, counts as Empty.
      token_key_ = Token_resource_key::Empty;
      break;
    case unit:
      unit_ = Unit();
      unit_id_.clear();
      unit_base_.clear();
      break;
    case group:
      // A new object each time, as the last one now belongs to the style.
      group_ = std::make_unique<Group>();
      group_id_.clear();
      break;
    case landmark:
      landmark_ = Landmark_recognizer(Landmark_recognizer_type::eLRTGuidance, 0.0, "");
      landmark_has_threshold_ = false;
      break;
    case plugin:
      plugin_ = Plugin();
      break;
    default:
      break;
    }
    return item;
  }

  // Text and bare numbers convert alike: "0.1" in quotes gives 0.1. Text that does not start with
  // a number gives 0.
  static double number_of(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

  // Stores one scalar where the section on top of the stack and the last key say it goes. Unknown
  // keys and values of the wrong kind are passed over; the result is always true, since false
  // would stop the reader.
  bool value(const std::string& text, bool is_string)
  {
    const Section top = stack_.back();
    const std::string& k = key_;
    switch (top) {
    case style:
      if (is_string && k == "id")
        style_->name = text;
      else if (is_string && k == "default")
        style_->is_default = text == "yes";
      break;
    // A fact's id and an attribute's name share a_, a rule and a default share b_; end_item knows
    // by the section which is which.
    case fact:
    case attribute:
      if (is_string && (k == "id" || k == "name"))
        a_ = text;
      else if (is_string && (k == "rule" || k == "default"))
        b_ = text;
      else if (is_string && k == "origin")
        c_ = text;
      break;
    case plugin:
      if (is_string && k == "id")
        plugin_.id = text;
      else if (k == "sensitivity")
        plugin_.sensitivity = number_of(text);
      break;
    case recognizer:
      if (is_string && k == "id")
        recognizer_.id = text;
      else if (is_string && k == "rule")
        recognizer_.rule = text;
      else if (is_string && k == "type")
        recognizer_.type = named<Recognizer_type>(text);
      break;
    // No test for strings here: a parameter's value may be quoted or bare and is kept as text.
    case recognizer_param:
    case token_param:
    case landmark_param:
      if (k == "name")
        a_ = text;
      else if (k == "value")
        b_ = text;
      break;
    // The type stays a name until the evaluator ends, and is converted there.
    case evaluator:
      if (is_string && k == "recognizerId")
        evaluator_.recognizer_id = text;
      else if (is_string && k == "type")
        type_name_ = text;
      break;
    case instruction:
      if (is_string && k == "type")
        instruction_.type = named<Instruction_type>(text);
      else if (is_string && k == "rule")
        instruction_.rule = text;
      break;
    case instruction_resource:
    case unit_resource:
    case group_resource:
      if (is_string && k == "key")
        a_ = text;
      else if (is_string && k == "stringId")
        b_ = text;
      break;
    // A priority counts only as a bare whole number: 12 is taken, while 1.5, 1e3 or a quoted "12"
    // leave the 0 set at the start.
    case conflict:
      if (is_string && k == "primary")
        conflict_.primary = text;
      else if (is_string && k == "secondary")
        conflict_.secondary = text;
      else if (is_string && k == "result")
        conflict_.result = text;
      else if (is_string && k == "origin")
        conflict_.origin = text;
      else if (is_string && k == "action")
        conflict_.action = named<Conflict_resolve_action>(text);
      else if (!is_string && k == "priority" && text.find_first_of(".eE") == std::string::npos)
        conflict_.priority = std::atoi(text.c_str());
      break;
    case token:
      if (is_string && k == "id")
        token_.id = text;
      else if (is_string && k == "type")
        token_.type = named<Token_type>(text);
      else if (is_string && k == "feedType")
        token_.feed_type = named<Token_feed_type>(text);
      break;
    // The bounds may be quoted or bare; the span type decides at the sector's end where the sector
    // goes.
    case sector:
      if (k == "from")
        sector_.from = number_of(text);
      else if (k == "to")
        sector_.to = number_of(text);
      else if (is_string && k == "spanType")
        sector_.span_type = named<Sector_type>(text);
      else if (is_string && k == "maneuverType")
        sector_.maneuver_type = named<Direction_maneuver_type>(text);
      break;
    case sector_resource:
      if (k == "stringId")
        sector_.string_id = text;
      break;
    // The value stays text, for example eCVTForkSideLeft, and is not converted; the maneuver type
    // is.
    case token_case:
      if (is_string && k == "value")
        case_.value = text;
      else if (is_string && k == "maneuverType")
        case_.maneuver_type = named<Direction_maneuver_type>(text);
      break;
    case case_resource:
      if (k == "stringId")
        case_.string_id = text;
      break;
    // Landmark resources share this branch, though only their string id is used at the end.
    case token_resource:
    case landmark_resource:
      if (k == "key")
        token_key_ = named<Token_resource_key>(text);
      else if (k == "stringId")
        b_ = text;
      break;
    case unit:
      if (is_string && k == "id")
        unit_id_ = text;
      else if (is_string && k == "baseUnit")
        unit_base_ = text;
      else if (k == "ratio")
        unit_.ratio = number_of(text);
      break;
    case group:
      if (is_string && k == "id")
        group_id_ = text;
      break;
    case landmark:
      if (is_string && k == "type")
        landmark_.type = named<Landmark_recognizer_type>(text);
      break;
    default:
      break;
    }
    return true;
  }

  // Hands the finished item to its parent. Inner items end before outer ones, so a recognizer has
  // all its parameters and an evaluator all its instructions when it is moved into the style.
  void end_item(Section item)
  {
    switch (item) {
    case fact:
      style_->facts.emplace_back(a_, b_);
      break;
    case attribute: {
      // "source.Field3" splits at the dot into the origin type source and the field Field3; an
      // origin that is empty or has no dot makes an attribute of name and default only.
      const std::size_t dot = c_.find('.');
      if (dot == std::string::npos)
        style_->network.attributes.emplace_back(a_, b_);
      else
        style_->network.attributes.emplace_back(a_, b_, c_.substr(dot + 1),
                                                named<Attribute_origin_type>(c_.substr(0, dot)));
      break;
    }
    case plugin:
      style_->network.plugins.push_back(plugin_);
      break;
    case recognizer_param:
      // A parameter without a name goes in as FactClassChange; a name the converter does not know
      // throws.
      recognizer_.parameters.emplace(
          a_.empty() ? Recognizer_parameter::FactClassChange : named<Recognizer_parameter>(a_), b_);
      break;
    case recognizer:
      style_->recognizers.push_back(std::move(recognizer_));
      break;
    // Only whether a key was given matters: with one, the text becomes the keyed string id, and
    // the key itself is not kept.
    case instruction_resource:
      (a_.empty() ? instruction_.string_id : instruction_.keyed_string_id) = b_;
      break;
    case instruction:
      evaluator_.instructions.push_back(std::move(instruction_));
      break;
    case evaluator:
      evaluator_.type = named<Evaluator_type>(type_name_);
      style_->evaluators.push_back(std::move(evaluator_));
      break;
    case conflict:
      style_->conflicts.push_back(std::move(conflict_));
      break;
    case sector:
      // Sectors with a range add up in the token. The one of type none and any other kind have a
      // single place each, where a later sector replaces an earlier one.
      if (sector_.span_type == Sector_type::eSSTRange)
        token_.sectors.push_back(std::move(sector_));
      else if (sector_.span_type == Sector_type::eSSTNone)
        none_ = std::move(sector_);
      else
        other_ = std::move(sector_);
      break;
    case token_case:
      token_.cases.push_back(std::move(case_));
      break;
    // An unknown name is no error here, unlike a recognizer's: it becomes Unnamed, set again after
    // the failed conversion so that nothing convert wrote remains.
    case token_param: {
      Token_parameter_type type = Token_parameter_type::Unnamed;
      if (!Enums_converter::convert(a_, type))
        type = Token_parameter_type::Unnamed;
      token_.params.emplace_back(type, b_);
      break;
    }
    case landmark_param:
      // The first parameter gives the threshold whatever its name is; later ones are ignored.
      if (!landmark_has_threshold_) {
        landmark_.distance_threshold = number_of(b_);
        landmark_has_threshold_ = true;
      }
      break;
    case token_resource:
      token_.resources.emplace_back(token_key_, b_);
      break;
    case landmark_resource:
      // The first string id that is not empty stays.
      if (landmark_.string_id.empty())
        landmark_.string_id = b_;
      break;
    case landmark:
      style_->landmarks.push_back(std::move(landmark_));
      break;
    case token:
      end_token();
      break;
    case unit_resource:
      unit_.resources.emplace_back(named<Unit_style_type>(a_), b_);
      break;
    case unit:
      // Converted only now, so the id and the base unit may stand anywhere among the unit's keys.
      unit_.id = named<Attribute_units>(unit_id_);
      unit_.base_unit = named<Attribute_units>(unit_base_);
      style_->formatting.units.push_back(std::move(unit_));
      break;
    case group_resource:
      // The group's type is set while its resources end, as the choice below needs it, so the id
      // must come before the resources in the text; the generated document writes it first.
      group_->type = named<Output_group_type>(group_id_);
      // In the Stop group the string id StopTimeWindow gives time_window without looking at the
      // key. Other resources go by their key, so StopLength with the key Length takes the type
      // named Length.
      group_->resources.emplace_back(group_->type == Output_group_type::Stop &&
                                             b_ == "StopTimeWindow"
                                         ? Direction_string_type::time_window
                                         : named<Direction_string_type>(a_),
                                     b_);
      break;
    case group:
      style_->formatting.groups.push_back(std::move(group_));
      break;
    default:
      break;
    }
  }

  // Sorts the token by its type into one of the four lists, passing on only the parts that kind
  // has. The parts are copied, and begin_item empties token_ for the next one.
  void end_token()
  {
    switch (token_.type) {
    case Token_type::eTTSystem:
      token_lists_.system_tokens.push_back(
          {token_.id, token_.type, token_.params, token_.resources});
      break;
    case Token_type::eTTSector:
      // none_ and other_ are those of the sectors array just read.
      token_lists_.sector_tokens.push_back(
          {token_.id, token_.type, token_.feed_type, none_, other_, token_.sectors});
      break;
    case Token_type::eTTSelect:
      token_lists_.select_tokens.push_back(
          {token_.id, token_.type, token_.feed_type, token_.cases});
      break;
    case Token_type::eTTPosition:
      token_lists_.position_tokens.push_back({token_.id, token_.type, token_.params});
      break;
    }
  }

  // The parts of all four kinds together: they are collected without regard to the type, which is
  // looked at only when the token ends.
  struct Token_parts {
    std::string id;
    Token_type type = Token_type::eTTSystem;
    Token_feed_type feed_type = Token_feed_type::eTFTAzimuth;
    std::vector<Sector> sectors;
    std::vector<Case> cases;
    std::vector<Token_parameter> params;
    std::vector<Token_resource> resources;
  };

  // One entry for each object or array now open, the innermost last; empty before the document's
  // first object and after its last end.
  std::vector<Section> stack_;
  std::string key_;
  // Not owned: it points into result and is null until the first style begins.
  Style* style_ = nullptr;
  std::string a_, b_, c_, type_name_, group_id_, unit_id_, unit_base_;
  Plugin plugin_;
  Recognizer recognizer_{"", Recognizer_type::eRTStop, "", {}};
  Evaluator evaluator_{"", Evaluator_type::eETSingle, {}};
  Instruction instruction_{Instruction_type::eITTurn, "", "", ""};
  Conflict conflict_{"", "", Conflict_resolve_action::eCATRestrict, 0, "", "", -1.0};
  Token_parts token_;
  // none_ and other_ stand outside the token's parts and are cleared with each sectors array
  // instead.
  Sector sector_, none_, other_;
  Case case_;
  Token_resource_key token_key_ = Token_resource_key::Empty;
  Unit unit_;
  std::unique_ptr<Group> group_;
  Landmark_recognizer landmark_{Landmark_recognizer_type::eLRTGuidance, 0.0, ""};
  // Tells a threshold that was read from the 0 the landmark starts with, so that a threshold of 0
  // counts as read too.
  bool landmark_has_threshold_ = false;
  JSON_directions_parser::Tokens_lists token_lists_;
};

// Makes a new handler and reader for each call, so nothing is left from an earlier reading and
// their making is part of the time measured.
std::vector<std::unique_ptr<Style>> read_with_rapidjson(const std::string& text)
{
  Style_handler handler;
  rapidjson::Reader reader;
  // Reads the string in place up to its closing zero, so the text must stay as it is until Parse
  // returns.
  rapidjson::StringStream stream(text.c_str());
  if (reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError())
    throw std::runtime_error("RapidJSON rejected the document");
  // The move is needed: a member of a local is not moved by itself on return, and a vector of
  // unique pointers cannot be copied.
  return std::move(handler.result);
}

#endif

void BM_directions_style_gavlin(benchmark::State& state)
{
  const std::string& text = style_document();
  for (auto _ : state) {
    // The parser is made anew in each iteration, and the styles are freed within it, as on the
    // RapidJSON side.
    auto styles = JSON_directions_parser().parse_directions(text);
    benchmark::DoNotOptimize(styles.data());
  }
  // Iterations times the text's length, so the report shows bytes read per second, comparable
  // between the two readers.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["chars"] = static_cast<double>(text.size());
}

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
void BM_directions_style_rapidjson_sax(benchmark::State& state)
{
  const std::string& text = style_document();
  // Both readings are reduced to fingerprints and compared once before the loop; if they differ,
  // the benchmark reports an error in place of a time.
  if (style_fingerprint(read_with_rapidjson(text)) !=
      style_fingerprint(JSON_directions_parser().parse_directions(text))) {
    state.SkipWithError("the two readings differ");
    return;
  }
  for (auto _ : state) {
    auto styles = read_with_rapidjson(text);
    benchmark::DoNotOptimize(styles.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
#endif

// 1,000,000 maneuver type names (the largest table) in random order, with a
// few names that are not in it.
const std::vector<std::string>& lookup_names()
{
  // Built once by the lambda called on the spot; both lookup benchmarks get the same names in the
  // same order.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> table;
    // The names come from the converter itself, for the values 0 to 31. With the two added below
    // the table has 34 entries, so about 2 in 34 lookups, some 59,000 of the million, are misses.
    for (int value = 0; value <= 31; ++value) {
      std::string name;
      Enums_converter::convert(static_cast<Direction_maneuver_type>(value), name);
      table.push_back(name);
    }
    table.push_back("wexoDMTTurn");
    table.push_back("wexoDMTStraightOn");
    // A fixed seed: each run looks up the same sequence.
    std::mt19937 random(193);
    std::vector<std::string> out(1000000);
    for (std::string& name : out)
      name = table[random() % table.size()];
    return out;
  }();
  return names;
}

// Adds up the values found, with -1 for a miss, so that misses count in the comparison with the
// map and the work has a result that must be computed.
long long sum_by_converter(const std::vector<std::string>& names)
{
  long long sum = 0;
  for (const std::string& name : names) {
    Direction_maneuver_type value = Direction_maneuver_type::unknown;
    sum += Enums_converter::convert(name, value) ? static_cast<int>(value) : -1;
  }
  return sum;
}

// Filled from the converter's own names for the same 32 values, so both sides know the same set;
// the two added names are missing here as well.
const std::unordered_map<std::string, int>& lookup_map()
{
  static const std::unordered_map<std::string, int> map = [] {
    std::unordered_map<std::string, int> out;
    for (int value = 0; value <= 31; ++value) {
      std::string name;
      Enums_converter::convert(static_cast<Direction_maneuver_type>(value), name);
      out.emplace(name, value);
    }
    return out;
  }();
  return map;
}

long long sum_by_map(const std::vector<std::string>& names)
{
  // Fetched once before the loop, so the check whether the static map is built is not repeated for
  // each name.
  const auto& map = lookup_map();
  long long sum = 0;
  for (const std::string& name : names) {
    const auto found = map.find(name);
    // The same -1 for a miss as in sum_by_converter; the two sums can be compared only while this
    // holds.
    sum += found != map.end() ? found->second : -1;
  }
  return sum;
}

void BM_enum_names_converter(benchmark::State& state)
{
  // Fetched before the loop, so making the million names is not timed.
  const auto& names = lookup_names();
  for (auto _ : state)
    benchmark::DoNotOptimize(sum_by_converter(names));
  // A million names an iteration, so the report shows names looked up per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void BM_enum_names_unordered_map(benchmark::State& state)
{
  const auto& names = lookup_names();
  // Compares the two sums and at the same time builds the map, which keeps its making out of the
  // timed loop.
  if (sum_by_map(names) != sum_by_converter(names)) {
    state.SkipWithError("the two lookups differ");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(sum_by_map(names));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

} // namespace

// Interleaved: each figure beside its peer's.
BENCHMARK(BM_directions_style_gavlin)->Unit(benchmark::kMicrosecond);
#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
BENCHMARK(BM_directions_style_rapidjson_sax)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_enum_names_converter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_enum_names_unordered_map)->Unit(benchmark::kMillisecond);
