// Reading and writing the property sets of symbols (effects and marker
// placements) through the definition tables, beside RapidJSON building its
// document and copying the same members into plain records, and RapidJSON's
// writer writing the same values. Both sides map member names to keys with
// the same tables, so the figures compare the JSON work.
#include "cim_rasterizer/property_set_def.h"
#include "cim_rasterizer/property_set_json.h"

#include "common/json_parser.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Wexo_ostrel::Cim_rasterizer;
using Wexo_ostrel::Common::JSON_parser;

// Must stay even: document() writes object_count / 2 objects of each kind, so an odd count would
// make one object fewer than the benchmarks report as processed.
constexpr int object_count = 10000; // half effects, half placements

// {"effects":[...],"placements":[...]} with members of every value type.
const std::string& document()
{
  // Built on the first call and kept for the whole run, so the returned reference stays valid for
  // parsers that read the text in place. The fixed seed gives the read and write benchmarks of
  // both sides one and the same text.
  static const std::string text = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> size(0.5, 20);
    // std::to_string prints six decimals, so values look like 12.345678.
    const auto number = [&] { return std::to_string(size(random)); };
    const char* effects[] = {
        R"({"type":"CIMGeometricEffectDashes","dashTemplate":[%,%,%,%],"lineDashEnding":"HalfGap","offsetAlongLine":%,"controlPointEnding":"FullGap"})",
        R"({"type":"CIMGeometricEffectOffsetCurve","offset":%,"method":"Rounded","count":3,"option":"Accurate"})",
        R"({"type":"CIMGeometricEffectWave","amplitude":%,"period":%,"seed":42,"waveform":"Triangle"})",
        R"({"type":"CIMGeometricEffectCutCurve","beginCut":%,"endCut":%,"invert":true})"};
    const char* placements[] = {
        R"({"type":"CIMPointSymbolPlacementAlongLineSameSize","angleToLine":true,"offset":%,"endings":"WithMarkers","offsetAlongLine":%,"placementTemplate":[%,%]})",
        R"({"type":"CIMFillPlacementInsidePolygon","stepX":%,"stepY":%,"gridAngle":%,"gridType":"Fixed","shiftOddRows":true,"offsetX":%,"offsetY":%,"clipping":"ClipAtBoundary"})",
        R"({"type":"CIMPointSymbolPlacementOnVertices","placeOnControlPoints":false,"placeOnEndPoints":true,"placeOnRegularVertices":true,"angleToLine":true})"};
    // Each % takes a fresh random number, so the patterns can hold no literal percent sign. The
    // dashes pattern, for example, draws five: four for the template and one for the offset.
    const auto fill = [&](const char* pattern, std::string& out) {
      for (const char* c = pattern; *c; ++c) {
        if (*c == '%')
          out += number();
        else
          out += *c;
      }
    };
    std::string out = R"({"effects":[)";
    for (int i = 0; i < object_count / 2; ++i) {
      if (i)
        out += ',';
      // 5000 effects over four patterns give 1250 of each kind; the three placement patterns below
      // get 1667, 1667 and 1666.
      fill(effects[i % 4], out);
    }
    out += R"(],"placements":[)";
    for (int i = 0; i < object_count / 2; ++i) {
      if (i)
        out += ',';
      fill(placements[i % 3], out);
    }
    out += "]}";
    return out;
  }();
  return text;
}

using Sets = std::vector<std::unique_ptr<Property_set>>;

// The parser's shared pointer has a deleter that does nothing, so it doesn't own the text: the
// caller must keep the string alive and unchanged until this returns.
Sets read_ours(const std::string& text)
{
  Sets sets;
  sets.reserve(object_count);
  // Read in place, as RapidJSON reads the same text: a parser given the
  // string itself would first copy the whole document.
  JSON_parser parser(std::shared_ptr<const std::string>(&text, [](const std::string*) {}));
  // Steps onto the outer object's opening brace, so that the loop below sees a field name or the
  // closing brace.
  parser.next_token();
  while (parser.next_token() == JSON_parser::field_name) {
    // Compared before the next call to next_token(), while the member name is still the current
    // token.
    const bool effects = parser.current_string() == "effects";
    const Property_set_def* table = effects ? s_CIM_geometric_effects : s_CIM_marker_placements;
    const unsigned count = effects ? s_CIM_geometric_effect_count : s_CIM_marker_placement_count;
    // Steps onto the array's opening bracket. From there each next_token() of the inner loop gives
    // an object's start or the array's end, which holds only if import_property_set() leaves the
    // parser on the last token of its object.
    parser.next_token();
    while (parser.next_token() != JSON_parser::end_array) {
      sets.push_back(std::make_unique<Property_set>());
      import_property_set(parser, table, count, *sets.back());
    }
  }
  return sets;
}

void BM_property_sets_read(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    // The sets are freed at the end of each iteration, so the time covers destroying them as well
    // as building them; the RapidJSON read below does the same.
    Sets sets = read_ours(text);
    benchmark::DoNotOptimize(sets.data());
  }
  state.SetItemsProcessed(state.iterations() * object_count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_property_sets_read)->Unit(benchmark::kMillisecond);

void BM_property_sets_write(benchmark::State& state)
{
  // Read once outside the loop, so only the export is timed.
  const Sets sets = read_ours(document());
  std::string out;
  for (auto _ : state) {
    // Clearing keeps the string's capacity, so later iterations don't pay for growing it again.
    out.clear();
    for (const auto& set : sets) {
      // The set's type key tells which table it was read with: keys below 100 go to the effects
      // table, the others to the placements table.
      const bool effect = set->get_type() < 100;
      export_property_set(*set, effect ? s_CIM_geometric_effects : s_CIM_marker_placements,
                          effect ? s_CIM_geometric_effect_count : s_CIM_marker_placement_count,
                          out);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_property_sets_write)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

// The members of one set as plain fields, by key.
struct Plain_set {
  // Stays null when the object has no string "type" or the table doesn't know it; such a set has
  // no members and the writer skips it.
  const Property_set_def* def = nullptr;
  // def->value_type decides which one of the value fields counts; the others keep their zero or
  // empty defaults. Enumerations share the integer field.
  struct Member {
    const Property_def* def;
    double number;
    int integer;
    bool boolean;
    std::vector<double> list;
  };
  std::vector<Member> members;
};

// Values are copied out before the local document is destroyed, so the result refers only to the
// definition tables, never to RapidJSON's memory.
std::vector<Plain_set> read_peer(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  std::vector<Plain_set> sets;
  sets.reserve(object_count);
  for (const auto& group : document.GetObject()) {
    const bool effects =
        std::string_view(group.name.GetString(), group.name.GetStringLength()) == "effects";
    const Property_set_def* table = effects ? s_CIM_geometric_effects : s_CIM_marker_placements;
    const unsigned count = effects ? s_CIM_geometric_effect_count : s_CIM_marker_placement_count;
    for (const auto& object : group.value.GetArray()) {
      Plain_set set;
      // The type is looked up first because it selects the table in which the other member names
      // are found.
      const auto type = object.FindMember("type");
      if (type != object.MemberEnd() && type->value.IsString())
        set.def = find_property_set_def(
            std::string_view(type->value.GetString(), type->value.GetStringLength()), table, count);
      if (set.def) {
        for (const auto& m : object.GetObject()) {
          const Property_def* def =
              find_property_in_set(std::string_view(m.name.GetString(), m.name.GetStringLength()),
                                   set.def->table, set.def->count);
          // Names missing from the set's table, and entries whose key is -1, are not stored.
          if (!def || def->key == -1)
            continue;
          Plain_set::Member member{def, 0, 0, false, {}};
          switch (def->value_type) {
          case value_boolean:
            member.boolean = m.value.IsTrue();
            break;
          case value_integer:
            member.integer = m.value.GetInt();
            break;
          case value_enumeration:
            // An enumeration may be given by name or by number; a name such as "HalfGap" is turned
            // into its number here and back into a name by the writer.
            member.integer = m.value.IsString()
                                 ? enum_value_of(def->enum_table, m.value.GetString())
                                 : m.value.GetInt();
            break;
          case value_double_array:
            for (const auto& v : m.value.GetArray())
              member.list.push_back(v.GetDouble());
            break;
          default:
            member.number = m.value.GetDouble();
          }
          set.members.push_back(std::move(member));
        }
      }
      // Added even when the type is unknown, so there is one entry for each object in the text.
      sets.push_back(std::move(set));
    }
  }
  return sets;
}

void BM_rapidjson_document_read(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    std::vector<Plain_set> sets = read_peer(text);
    benchmark::DoNotOptimize(sets.data());
  }
  state.SetItemsProcessed(state.iterations() * object_count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_rapidjson_document_read)->Unit(benchmark::kMillisecond);

void BM_rapidjson_writer_write(benchmark::State& state)
{
  const std::vector<Plain_set> sets = read_peer(document());
  rapidjson::StringBuffer buffer;
  for (auto _ : state) {
    buffer.Clear();
    for (const Plain_set& set : sets) {
      if (!set.def)
        continue;
      // A RapidJSON writer accepts a single root value, so each object needs its own; all of them
      // append to the same buffer.
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      writer.SetMaxDecimalPlaces(15);
      writer.StartObject();
      writer.Key("type");
      writer.String(set.def->name.data(), static_cast<rapidjson::SizeType>(set.def->name.size()));
      for (const auto& m : set.members) {
        writer.Key(m.def->name.data(), static_cast<rapidjson::SizeType>(m.def->name.size()));
        // The cases must pick the same field that read_peer() filled for that value type,
        // including the default, which takes every other type as a double.
        switch (m.def->value_type) {
        case value_boolean:
          writer.Bool(m.boolean);
          break;
        case value_integer:
          writer.Int(m.integer);
          break;
        case value_enumeration:
          writer.String(enum_name_of(m.def->enum_table, m.integer));
          break;
        case value_double_array:
          writer.StartArray();
          for (double v : m.list)
            writer.Double(v);
          writer.EndArray();
          break;
        default:
          writer.Double(m.number);
        }
      }
      writer.EndObject();
    }
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetItemsProcessed(state.iterations() * object_count);
}
BENCHMARK(BM_rapidjson_writer_write)->Unit(benchmark::kMillisecond);

#endif

} // namespace
