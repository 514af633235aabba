// Making the built-in desktop style by id and loading its English language
// document, each beside RapidJSON's DOM parse of the same text followed by
// a walk that copies the same fields into the same structs. Each pair's
// results are checked equal before timing. The directions generator pays
// one of each whenever the style or language changes.
#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "enums_converter.h"
#include "style_fingerprint.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#endif

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using namespace Wexo_ostrel::Trevan::Directions_configuration;
using Directions_resources::Language;
using Directions_resources::Lookup;

// The carried documents, copied once: the readers take a std::string.
std::string carried(const char* path)
{
  // A path that is not carried gives a null pointer, and the throw ends the run there instead of
  // letting a benchmark time an empty text.
  const std::string_view* text = find_embedded_resource(path);
  if (text == nullptr)
    throw std::runtime_error(std::string("no document ") + path);
  return std::string(*text);
}

const std::string& desktop_style()
{
  // Built on the first call and kept for the rest of the run, so references handed to the
  // benchmarks stay valid. If carried throws, the static stays unset and the next call tries
  // again.
  static const std::string text = carried(":/routing/res/styles/desktop.json");
  return text;
}

const std::string& desktop_english()
{
  static const std::string text = carried(":/routing/res/tn/desktop/en.json");
  return text;
}

// Flattens a language to one text so that two readings can be compared with ==. Strings, lookups
// and lookup values are written in their stored order, so the same entries in another order count
// as a difference.
std::string language_fingerprint(const Language& language)
{
  std::ostringstream out;
  out << language.id << '|' << language.description << '|' << language.style_id << '|';
  for (const auto& [id, rule] : language.strings)
    out << id << '=' << rule << ';';
  for (const auto& lookup : language.lookups) {
    // Lookups are held by pointer, so their contents are printed and not their addresses.
    // language_with_rapidjson never sets default_value, so the two texts agree only while the
    // loader leaves it as a new Lookup has it.
    out << lookup->id << '[' << lookup->default_value;
    for (const auto& [key, value] : lookup->values)
      out << key << '=' << value << ',';
    out << ']';
  }
  return out.str();
}

// The style lives inside the loop body, so each iteration pays for building it and for freeing it.
// The RapidJSON peer is timed the same way.
void BM_resources_style_by_id(benchmark::State& state)
{
  for (auto _ : state) {
    auto style = create_by_id("TN Desktop");
    benchmark::DoNotOptimize(style.get());
  }
  // The bytes are the length of the JSON document, not the size of the built style, which puts
  // both style benchmarks on one throughput scale. Iterations times size is unsigned here, hence
  // the cast to the signed type the call takes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * desktop_style().size()));
}

void BM_resources_language_load(benchmark::State& state)
{
  // Fetched before the loop so that the one-time copy of the document is not timed.
  const std::string& text = desktop_english();
  for (auto _ : state) {
    auto language = Directions_resources::load_from_string(text);
    benchmark::DoNotOptimize(language.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

using Value = rapidjson::Value;

// Turns a JSON string into an enum value through the same converter for each enum type E. The
// value must be a string, since GetString requires one. A name the converter refuses throws, so a
// misread document cannot pass as a default value.
template <class E>
E named(const Value& value)
{
  E out{};
  if (!Enums_converter::convert(std::string(value.GetString(), value.GetStringLength()), out))
    throw std::runtime_error("Failed enum-conversion");
  return out;
}

// Reads an optional member as text: a string as it stands, a number printed, and an empty string
// when the member is missing or of another kind. Callers therefore cannot tell a missing member
// from an empty one.
std::string text_of(const Value& object, const char* key)
{
  const auto found = object.FindMember(key);
  if (found == object.MemberEnd())
    return {};
  // The length is passed along, so a zero character inside the string does not cut it short.
  if (found->value.IsString())
    return {found->value.GetString(), found->value.GetStringLength()};
  if (found->value.IsNumber()) {
    std::ostringstream out;
    // 17 significant digits are enough for a double to survive the trip to text and back, which
    // matters where the text goes through std::stod later. For example 0.5 prints as 0.5, but 0.1
    // prints as 0.10000000000000001.
    out.precision(17);
    out << found->value.GetDouble();
    return out.str();
  }
  return {};
}

Value::ConstArray array_of(const Value& object, const char* key)
{
  // Static because the returned array refers to the value's storage instead of owning a copy; a
  // local empty value would be gone by the time the caller loops. Missing members and members that
  // are not arrays both end up here, so callers loop zero times without a check.
  static const Value empty(rapidjson::kArrayType);
  const auto found = object.FindMember(key);
  return (found != object.MemberEnd() && found->value.IsArray() ? found->value : empty).GetArray();
}

// Accepts a number written either bare or in quotes: 2.5 and "2.5" both give 2.5. The fallback
// covers a missing member only; a string that does not start with a number makes std::stod throw.
double number_of(const Value& object, const char* key, double fallback)
{
  const auto found = object.FindMember(key);
  if (found == object.MemberEnd())
    return fallback;
  return found->value.IsString() ? std::stod(found->value.GetString()) : found->value.GetDouble();
}

Sector sector_of(const Value& item)
{
  Sector sector;
  // Members read with operator[] must be present, as RapidJSON asserts on a missing name. Those
  // that may be absent go through text_of, number_of, array_of or HasMember.
  sector.span_type = named<Sector_type>(item["spanType"]);
  sector.from = number_of(item, "from", 0.0);
  sector.to = number_of(item, "to", 0.0);
  if (item.HasMember("maneuverType"))
    sector.maneuver_type = named<Direction_maneuver_type>(item["maneuverType"]);
  // One string id is kept per sector, so with several resources the last one wins.
  for (const Value& resource : array_of(item, "resources"))
    sector.string_id = text_of(resource, "stringId");
  return sector;
}

// A template because position and system tokens each pass their own params container; it only
// needs emplace_back with a type and a text.
template <class Pairs>
void params_of(const Value& item, Pairs& out)
{
  for (const Value& param : array_of(item, "params")) {
    // The converter's result is ignored here, unlike in named, so a parameter whose name is
    // refused is still added and not thrown on. Unnamed is the starting value for that case.
    Token_parameter_type type = Token_parameter_type::Unnamed;
    Enums_converter::convert(text_of(param, "name"), type);
    out.emplace_back(type, text_of(param, "value"));
  }
}

// Picks the token structure by the type text and appends it to the matching list of the style. The
// order within each list follows the document, but the order between lists is not kept.
void token_of(const Value& item, Style& style)
{
  const std::string type = text_of(item, "type");
  const std::string id = text_of(item, "id");
  if (type == "eTTSector") {
    Sector_token token;
    token.id = id;
    token.type = Token_type::eTTSector;
    token.feed_type = named<Token_feed_type>(item["feedType"]);
    // Sectors of the none and other kinds go to their own slots, where a later one replaces an
    // earlier one. The rest are collected in document order.
    for (const Value& s : array_of(item, "sectors")) {
      Sector sector = sector_of(s);
      if (sector.span_type == Sector_type::eSSTNone)
        token.none_sector = sector;
      else if (sector.span_type == Sector_type::eSSTOther)
        token.other_sector = sector;
      else
        token.sectors.push_back(sector);
    }
    style.sector_tokens.push_back(std::move(token));
  } else if (type == "eTTSelect") {
    Select_token token;
    token.id = id;
    token.type = Token_type::eTTSelect;
    token.feed_type = named<Token_feed_type>(item["feedType"]);
    for (const Value& c : array_of(item, "cases")) {
      Case one;
      one.value = text_of(c, "value");
      one.maneuver_type = named<Direction_maneuver_type>(c["maneuverType"]);
      for (const Value& resource : array_of(c, "resources"))
        one.string_id = text_of(resource, "stringId");
      token.cases.push_back(std::move(one));
    }
    style.select_tokens.push_back(std::move(token));
  } else if (type == "eTTPosition") {
    Position_token_definition token;
    token.id = id;
    token.type = Token_type::eTTPosition;
    params_of(item, token.params);
    style.position_tokens.push_back(std::move(token));
  } else {
    // Reached for any type text other than the three above, including a missing one, so an unknown
    // type does not fail.
    System_token token;
    token.id = id;
    params_of(item, token.params);
    for (const Value& resource : array_of(item, "resources"))
      token.resources.emplace_back(named<Token_resource_key>(resource["key"]),
                                   text_of(resource, "stringId"));
    style.system_tokens.push_back(std::move(token));
  }
}

std::vector<std::unique_ptr<Style>> style_with_rapidjson(const std::string& text)
{
  // The document owns the parsed strings and is destroyed on return. The walk copies each field
  // into std::string or plain values, so the styles outlive it.
  rapidjson::Document dom;
  dom.Parse(text.c_str(), text.size());
  if (dom.HasParseError())
    throw std::runtime_error("RapidJSON rejected the document");
  std::vector<std::unique_ptr<Style>> styles;
  for (const Value& s : dom["directions"]["settings"]["styles"].GetArray()) {
    auto style = std::make_unique<Style>();
    style->name = text_of(s, "id");
    // Only the text yes counts. A missing member reads as empty and gives false, and so does a
    // JSON true, because text_of returns empty for booleans.
    style->is_default = text_of(s, "default") == "yes";
    for (const Value& f : array_of(s, "facts"))
      style->facts.emplace_back(text_of(f, "id"), text_of(f, "rule"));
    for (const Value& r : array_of(s, "recognition")) {
      // emplace keeps the first entry, so a parameter name given twice holds its first value.
      std::map<Recognizer_parameter, std::string> parameters;
      for (const Value& p : array_of(r, "params"))
        parameters.emplace(named<Recognizer_parameter>(p["name"]), text_of(p, "value"));
      style->recognizers.emplace_back(text_of(r, "id"), named<Recognizer_type>(r["type"]),
                                      text_of(r, "rule"), std::move(parameters));
    }
    for (const Value& c : array_of(s, "conflictResolver"))
      style->conflicts.emplace_back(text_of(c, "primary"), text_of(c, "secondary"),
                                    named<Conflict_resolve_action>(c["action"]),
                                    c["priority"].GetInt(), text_of(c, "result"),
                                    text_of(c, "origin"), Conflict::s_invalid_distance_threshold);
    for (const Value& e : array_of(s, "evaluators")) {
      std::vector<Instruction> instructions;
      for (const Value& i : array_of(e, "instruction")) {
        std::string string_id;
        std::string keyed;
        // The conditional picks the target of the assignment: a resource without a key fills
        // string_id, one with a key fills keyed. Within each target the last resource wins.
        for (const Value& resource : array_of(i, "resource"))
          (text_of(resource, "key").empty() ? string_id : keyed) = text_of(resource, "stringId");
        instructions.emplace_back(named<Instruction_type>(i["type"]), string_id, text_of(i, "rule"),
                                  keyed);
      }
      style->evaluators.emplace_back(text_of(e, "recognizerId"), named<Evaluator_type>(e["type"]),
                                     std::move(instructions));
    }
    for (const Value& t : array_of(s, "tokens"))
      token_of(t, *style);
    const Value& formatting = s["formatting"];
    for (const Value& u : array_of(formatting, "unit")) {
      Unit unit;
      unit.id = named<Attribute_units>(u["id"]);
      unit.base_unit = named<Attribute_units>(u["baseUnit"]);
      unit.ratio = number_of(u, "ratio", 0.0);
      for (const Value& resource : array_of(u, "resources"))
        unit.resources.emplace_back(named<Unit_style_type>(resource["key"]),
                                    text_of(resource, "stringId"));
      style->formatting.units.push_back(std::move(unit));
    }
    for (const Value& g : array_of(formatting, "group")) {
      auto group = std::make_unique<Group>();
      for (const Value& resource : array_of(g, "resources")) {
        // Set inside the resource loop, so a group without resources keeps the type a new Group
        // has and its id is not converted.
        group->type = named<Output_group_type>(g["id"]);
        const std::string string_id = text_of(resource, "stringId");
        // The StopTimeWindow resource of a Stop group takes a fixed enum value, and its key is
        // then never read or converted. Other resources must have a key the converter knows.
        group->resources.emplace_back(group->type == Output_group_type::Stop &&
                                              string_id == "StopTimeWindow"
                                          ? static_cast<Direction_string_type>(6)
                                          : named<Direction_string_type>(resource["key"]),
                                      string_id);
      }
      style->formatting.groups.push_back(std::move(group));
    }
    const Value& network = s["network"];
    for (const Value& a : array_of(network, "attributes")) {
      const std::string origin = text_of(a, "origin");
      // Without an origin the shorter constructor is used and no origin type is passed.
      if (origin.empty()) {
        style->network.attributes.emplace_back(text_of(a, "name"), text_of(a, "default"));
        continue;
      }
      // Splits at the first dot: "a.b.c" gives "a" for the type and "b.c" for the rest. With no
      // dot, find returns npos, and npos + 1 wraps to 0, so both parts are the whole text.
      const std::size_t dot = origin.find('.');
      Attribute_origin_type type = Attribute_origin_type::None;
      Enums_converter::convert(origin.substr(0, dot), type);
      style->network.attributes.emplace_back(text_of(a, "name"), text_of(a, "default"),
                                             origin.substr(dot + 1), type);
    }
    for (const Value& p : array_of(network, "plugins"))
      style->network.plugins.push_back(
          {text_of(p, "id"), number_of(p, "sensitivity", Plugin::s_default_sensitivity)});
    for (const Value& l : array_of(s, "landmarks")) {
      // Only the first parameter and the first resource are used. Empty arrays give 0.0 and an
      // empty string, and the check must come first because params[0] needs an element. A first
      // parameter without a value reads as empty text, on which std::stod throws.
      const Value::ConstArray params = array_of(l, "params");
      const Value::ConstArray resources = array_of(l, "resources");
      style->landmarks.emplace_back(named<Landmark_recognizer_type>(l["type"]),
                                    params.Empty() ? 0.0 : std::stod(text_of(params[0], "value")),
                                    resources.Empty() ? std::string()
                                                      : text_of(resources[0], "stringId"));
    }
    styles.push_back(std::move(style));
  }
  return styles;
}

std::unique_ptr<Language> language_with_rapidjson(const std::string& text)
{
  rapidjson::Document dom;
  dom.Parse(text.c_str(), text.size());
  if (dom.HasParseError())
    throw std::runtime_error("RapidJSON rejected the document");
  // Stays null when no setting has a style id, so a caller that dereferences the result relies on
  // the document having one.
  std::unique_ptr<Language> result;
  // Here settings is an array, whereas in the style document it is an object that holds the styles
  // array.
  for (const Value& setting : dom["directions"]["settings"].GetArray()) {
    const Value& style = setting["style"];
    auto language = std::make_unique<Language>();
    const Value& l = style["language"];
    language->id = text_of(l, "id");
    language->description = text_of(l, "description");
    for (const Value& s : array_of(l, "strings"))
      language->strings.emplace_back(text_of(s, "id"), text_of(s, "rule"));
    for (const Value& m : array_of(l, "lookupMapping")) {
      auto lookup = std::make_unique<Lookup>();
      lookup->id = text_of(m, "id");
      for (const Value& v : array_of(m, "value"))
        lookup->values.emplace_back(text_of(v, "key"), text_of(v, "value"));
      language->lookups.push_back(std::move(lookup));
    }
    language->style_id = text_of(style, "id");
    // A later setting with a style id replaces an earlier one: for the ids "A", "" and "B" the
    // language of "B" is returned.
    if (!language->style_id.empty())
      result = std::move(language);
  }
  return result;
}

void BM_resources_style_rapidjson_dom(benchmark::State& state)
{
  const std::string& text = desktop_style();
  std::vector<std::unique_ptr<Style>> ours;
  // Wrapped in a vector because the fingerprint is taken over a list of styles, the form
  // style_with_rapidjson returns.
  ours.push_back(create_by_id("TN Desktop"));
  if (style_bench::style_fingerprint(style_with_rapidjson(text)) !=
      style_bench::style_fingerprint(ours)) {
    // Returning before the loop means no time is reported for a reader that produces something
    // else than its peer.
    state.SkipWithError("the two readings differ");
    return;
  }
  for (auto _ : state) {
    auto styles = style_with_rapidjson(text);
    benchmark::DoNotOptimize(styles.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_resources_language_rapidjson_dom(benchmark::State& state)
{
  const std::string& text = desktop_english();
  // Both languages are temporaries that live until the comparison ends, so nothing from the check
  // is still held when timing starts.
  if (language_fingerprint(*language_with_rapidjson(text)) !=
      language_fingerprint(*Directions_resources::load_from_string(text))) {
    state.SkipWithError("the two readings differ");
    return;
  }
  // Each iteration parses the text again, walks it and frees both the DOM and the language, so the
  // figure covers the whole cost of a load.
  for (auto _ : state) {
    auto language = language_with_rapidjson(text);
    benchmark::DoNotOptimize(language.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

#endif

} // namespace

// Interleaved: each figure beside its peer's.
BENCHMARK(BM_resources_style_by_id)->Unit(benchmark::kMicrosecond);
#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
// Guarded by the same macro as the function it names, which does not exist in a build without
// RapidJSON.
BENCHMARK(BM_resources_style_rapidjson_dom)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_resources_language_load)->Unit(benchmark::kMicrosecond);
#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
BENCHMARK(BM_resources_language_rapidjson_dom)->Unit(benchmark::kMicrosecond);
#endif
