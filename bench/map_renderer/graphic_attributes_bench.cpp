// Reading and writing the attribute JSON of graphics, and cloning a graphic,
// beside what an application would write by hand: RapidJSON building its
// document and converting each member into the same map of Variants (typed
// by token, or by the declared field types), RapidJSON's writer writing the
// same map, and a plain copy of the map. Each text is one graphic's flat
// object of 12 members of mixed kinds, as services send them.
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/graphic.h"
#include "map_renderer/variant.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Map_renderer;

// One set of generated texts feeds everything here. The readers parse the texts; the writers, the
// clone and the map copy start from maps that the graphic reader made of those texts once, outside
// the timing. The RapidJSON half is compiled when its macro is defined and uses the same texts,
// field types and maps, so each of its benchmarks has a direct counterpart.
constexpr int graphic_count = 100000;

// One object per graphic: strings, 32- and 64-bit integers, doubles,
// booleans and a null, in the order a service would list its fields.
const std::vector<std::string>& attribute_texts()
{
  // Built on first use and then shared. Callers fetch it before their timed loop.
  static const std::vector<std::string> texts = [] {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> small(0, 100000);
    std::uniform_real_distribution<double> real(-1000.0, 1000.0);
    std::vector<std::string> out;
    out.reserve(graphic_count);
    for (int i = 0; i < graphic_count; ++i) {
      // The random draws stand in separate statements, which fixes their order. A member inserted
      // in the middle would shift the values of those after it.
      std::string t = "{\"OBJECTID\":" + std::to_string(i + 1);
      t += ",\"NAME\":\"Station " + std::to_string(small(random)) + "\"";
      t += ",\"TYPE\":\"relay\"";
      // std::to_string writes a double with six decimals, so -12.5 becomes -12.500000 and the
      // token keeps its fraction even for a whole value.
      t += ",\"ELEVATION\":" + std::to_string(real(random));
      t += ",\"HEADING\":" + std::to_string(real(random) / 3.0);
      t += ",\"ACTIVE\":" + std::string(small(random) % 2 ? "true" : "false");
      t += ",\"COUNT\":" + std::to_string(small(random));
      // Exceeds the 32-bit range, so without declared types RapidJSON reports this member as a
      // 64-bit integer, while OBJECTID and COUNT fit in 32 bits.
      t += ",\"STAMP\":" + std::to_string(1700000000000LL + small(random));
      t += ",\"OWNER\":null";
      t += ",\"CODE\":\"K" + std::to_string(small(random)) + "\"";
      t += ",\"SPEED\":" + std::to_string(real(random) / 7.0);
      t += ",\"ZONE\":" + std::to_string(small(random) % 60) + "}";
      out.push_back(std::move(t));
    }
    return out;
  }();
  return texts;
}

// The declared types of a feature service's fields, one per member.
const Attribute_types& field_map()
{
  // The keys must match the member names in attribute_texts, because the typed RapidJSON reader
  // drops a member it finds no entry for. Several types differ from what the token alone would
  // give: HEADING is narrowed to float, ZONE (0 to 59) to 16 bits, and STAMP turns from an integer
  // into a date.
  static const Attribute_types types = {
      {"OBJECTID", Variant::kind_int32}, {"NAME", Variant::kind_string},
      {"TYPE", Variant::kind_string},    {"ELEVATION", Variant::kind_double},
      {"HEADING", Variant::kind_float},  {"ACTIVE", Variant::kind_bool},
      {"COUNT", Variant::kind_int32},    {"STAMP", Variant::kind_date},
      {"OWNER", Variant::kind_string},   {"CODE", Variant::kind_string},
      {"SPEED", Variant::kind_double},   {"ZONE", Variant::kind_int16}};
  return types;
}

// Parses with an empty type map, so no declared type such as date or float is applied to these
// values. Both write benchmarks walk these same maps.
const std::vector<Graphic_attributes>& attribute_maps()
{
  static const std::vector<Graphic_attributes> maps = [] {
    std::vector<Graphic_attributes> out;
    out.reserve(graphic_count);
    for (const std::string& text : attribute_texts())
      out.push_back(Graphic::attributes_from_JSON(text, Attribute_types()));
    return out;
  }();
  return maps;
}

void BM_graphic_attributes_read(benchmark::State& state)
{
  const bool typed = state.range(0) != 0;
  const Attribute_types none;
  // Both operands are const lvalues of one type, so the reference binds directly and no map is
  // copied. The empty map needs a name to outlive the loop.
  const Attribute_types& types = typed ? field_map() : none;
  const auto& texts = attribute_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      Graphic_attributes attributes = Graphic::attributes_from_JSON(text, types);
      // The map is destroyed at the end of each pass, so freeing it is timed here as in the
      // RapidJSON reader.
      benchmark::DoNotOptimize(attributes);
    }
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(BM_graphic_attributes_read)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"field_map"})
    ->Unit(benchmark::kMillisecond);

void BM_graphic_attributes_write(benchmark::State& state)
{
  const auto& maps = attribute_maps();
  for (auto _ : state) {
    for (const Graphic_attributes& attributes : maps) {
      // Produces a fresh string per graphic; the hand-written writer ends in one as well.
      std::string text = Graphic::attributes_to_JSON(attributes);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(BM_graphic_attributes_write)->Unit(benchmark::kMillisecond);

// Symbol and geometry are null, which leaves the attributes as what this graphic brings to a
// clone.
std::shared_ptr<Graphic_2D> graphic_with_twelve_attributes()
{
  auto graphic = Graphic_2D::create(nullptr, nullptr);
  graphic->set_attributes(attribute_maps().front());
  return graphic;
}

// One iteration is one clone, so the reported time is per graphic, unlike the readers and writers,
// whose iteration covers all 100,000.
void BM_graphic_clone(benchmark::State& state)
{
  const auto graphic = graphic_with_twelve_attributes();
  for (auto _ : state) {
    std::shared_ptr<Graphic> copy = graphic->clone();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_graphic_clone);

void BM_attribute_map_copy(benchmark::State& state)
{
  // Refers to the first map of the static vector, the same one the cloned graphic was given.
  const Graphic_attributes& attributes = attribute_maps().front();
  for (auto _ : state) {
    Graphic_attributes copy = attributes;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_attribute_map_copy);

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

// The hand-written reader: a DOM parse, then each member converted into the
// same Variant kinds the graphic reader gives (by token, or by the declared
// type when there is a field map).
Variant rapidjson_value(const rapidjson::Value& v)
{
  // Passing the length keeps any zero character inside the string, where a bare pointer would stop
  // at it.
  if (v.IsString())
    return Variant(std::string(v.GetString(), v.GetStringLength()));
  if (v.IsBool())
    return Variant(v.GetBool());
  // The narrowest test comes first, because a small integer also passes IsInt64 and IsNumber.
  // 100000 ends here, 1700000000000 at the 64-bit test, and fractions at IsNumber.
  if (v.IsInt())
    return Variant(v.GetInt());
  if (v.IsInt64())
    return Variant(static_cast<long long>(v.GetInt64()));
  if (v.IsNumber())
    return Variant(v.GetDouble());
  // Null ends up here, and so would an array or an object.
  return Variant(Variant::Null());
}

// Null is settled before the declared type is looked at, so OWNER stays null although it is
// declared a string. The numeric cases expect a number token and convert none from text.
Variant rapidjson_typed_value(const rapidjson::Value& v, Attribute_type type)
{
  if (v.IsNull())
    return Variant(Variant::Null());
  switch (type) {
  case Variant::kind_string:
    // A token that is not a string gives a default Variant, not a converted text.
    return v.IsString() ? Variant(std::string(v.GetString(), v.GetStringLength())) : Variant();
  case Variant::kind_int16:
    return Variant(static_cast<short>(v.GetInt()));
  case Variant::kind_int32:
    return Variant(v.GetInt());
  case Variant::kind_float:
    return Variant(static_cast<float>(v.GetDouble()));
  case Variant::kind_double:
    return Variant(v.GetDouble());
  case Variant::kind_bool:
    return Variant(v.IsBool() ? v.GetBool() : false);
  case Variant::kind_date:
    // A double holds integers exactly up to 2^53, about 9.0e15, so these stamps near 1.7e12 lose
    // nothing.
    return Variant(Variant::Date_wrapper{v.GetDouble()});
  default:
    return rapidjson_value(v);
  }
}

void BM_rapidjson_graphic_attributes_read(benchmark::State& state)
{
  const bool typed = state.range(0) != 0;
  const Attribute_types& types = field_map();
  const auto& texts = attribute_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      rapidjson::Document document;
      // The members can be walked straight away because every generated text is a JSON object.
      document.Parse(text.data(), text.size());
      Graphic_attributes attributes;
      for (auto m = document.MemberBegin(); m != document.MemberEnd(); ++m) {
        std::string name(m->name.GetString(), m->name.GetStringLength());
        if (typed) {
          // The lookup must come before the name is moved into the map below.
          const auto found = types.find(name);
          if (found == types.end())
            continue;
          attributes.emplace(std::move(name), rapidjson_typed_value(m->value, found->second));
        } else {
          attributes.emplace(std::move(name), rapidjson_value(m->value));
        }
      }
      benchmark::DoNotOptimize(attributes);
    }
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(BM_rapidjson_graphic_attributes_read)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"field_map"})
    ->Unit(benchmark::kMillisecond);

void BM_rapidjson_graphic_attributes_write(benchmark::State& state)
{
  const auto& maps = attribute_maps();
  for (auto _ : state) {
    for (const Graphic_attributes& attributes : maps) {
      // Buffer and writer are new for each graphic, so their set-up and allocation count in the
      // time.
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      writer.StartObject();
      for (const auto& [name, value] : attributes) {
        writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        // Handles the kinds rapidjson_value can produce; a null, or a kind not listed such as a
        // date, is written as null.
        switch (value.type()) {
        case Variant::kind_string: {
          const std::string& s = value.value_as_const_string_ref();
          writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
          break;
        }
        case Variant::kind_int32:
          writer.Int(value.value_as_int32());
          break;
        case Variant::kind_int64:
          writer.Int64(value.value_as_int64());
          break;
        case Variant::kind_double:
          writer.Double(value.value_as_double());
          break;
        case Variant::kind_bool:
          writer.Bool(value.value_as_bool());
          break;
        default:
          writer.Null();
          break;
        }
      }
      writer.EndObject();
      // Copies the text out of the buffer so that the result is an owning string.
      std::string text(buffer.GetString(), buffer.GetSize());
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * graphic_count);
}
BENCHMARK(BM_rapidjson_graphic_attributes_write)->Unit(benchmark::kMillisecond);

#endif

} // namespace
