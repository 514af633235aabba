// The core symbols' JSON: 100,000 simple marker, line and fill texts read
// through the dispatch on "type" and written back, beside RapidJSON parsing
// each text into its tree and copying the same members into plain records,
// and RapidJSON's writer writing those records; and a cached drawn form
// fetched again.
#include "map_renderer/symbol.h"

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

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

// The kinds take turns by i % 3, which gives 33,334 markers, 33,333 lines and 33,333 fills.
constexpr int text_count = 100000;

const std::vector<std::string>& texts()
{
  // Built once, on the first call, from a fixed seed, so the reading and writing benchmarks and
  // their RapidJSON peers all work on the same texts.
  static const std::vector<std::string> all = [] {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<double> size(0.5, 30);
    const auto color = [&] {
      return "[" + std::to_string(byte(random)) + "," + std::to_string(byte(random)) + "," +
             std::to_string(byte(random)) + "," + std::to_string(byte(random)) + "]";
    };
    // std::to_string prints six decimals, so a size reads like 12.345678 and the parsers have a
    // full fraction to convert.
    const auto number = [&] { return std::to_string(size(random)); };
    std::vector<std::string> out;
    out.reserve(text_count);
    for (int i = 0; i < text_count; ++i) {
      // Made for each i because all three kinds use it: a line symbol is this text alone, while
      // markers and fills nest it as their outline.
      const std::string line = R"({"type":"wexoSLS","style":"wexoSLSDash","color":)" + color() +
                               R"(,"width":)" + number() + "}";
      switch (i % 3) {
      case 0:
        out.push_back(R"({"type":"wexoSMS","style":"wexoSMSSquare","color":)" + color() +
                      R"(,"size":)" + number() + R"(,"angle":)" + number() + R"(,"xoffset":)" +
                      number() + R"(,"yoffset":0,"outline":)" + line + "}");
        break;
      case 1:
        out.push_back(line);
        break;
      default:
        out.push_back(R"({"type":"wexoSFS","style":"wexoSFSForwardDiagonal","color":)" + color() +
                      R"(,"outline":)" + line + "}");
      }
    }
    return out;
  }();
  return all;
}

void BM_simple_symbols_read(benchmark::State& state)
{
  Wexo_ostrel::Common::JSON_parser parser;
  for (auto _ : state)
    for (const auto& text : texts()) {
      // One parser serves all the texts and has to be pointed at the next one before create reads
      // from it.
      parser.reset_parser(text);
      auto symbol = mr::Symbol_2D::create(parser);
      benchmark::DoNotOptimize(symbol);
    }
  state.SetItemsProcessed(state.iterations() * text_count);
}
BENCHMARK(BM_simple_symbols_read)->Unit(benchmark::kMillisecond);

void BM_simple_symbols_write(benchmark::State& state)
{
  std::vector<std::shared_ptr<mr::Symbol_2D>> symbols;
  // All symbols are read before the loop, so only to_JSON is timed.
  for (const auto& text : texts())
    symbols.push_back(mr::Symbol_2D::create_from_JSON(text));
  for (auto _ : state)
    for (const auto& symbol : symbols) {
      auto text = symbol->to_JSON();
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(state.iterations() * text_count);
}
BENCHMARK(BM_simple_symbols_write)->Unit(benchmark::kMillisecond);

void BM_cached_internal_symbol(benchmark::State& state)
{
  // Index 2 is a fill with an outline, since 2 % 3 falls to the default case. The call after this
  // one builds the drawn form ahead of the loop, so that the loop measures only repeated fetches.
  auto symbol = mr::Symbol_2D::create_from_JSON(texts()[2]);
  (void)symbol->get_internal_symbol(mr::Symbol::display);
  for (auto _ : state) {
    auto cim = symbol->get_internal_symbol(mr::Symbol::display);
    benchmark::DoNotOptimize(cim);
  }
}
BENCHMARK(BM_cached_internal_symbol);

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

// What a reader keeps of one simple symbol.
struct Record {
  // One flat record serves all three kinds. Numbers that a kind lacks stay 0, and the strings are
  // copies, so a record outlives the document it was read from.
  std::string type, style;
  std::uint8_t color[4] = {0, 0, 0, 0};
  double size = 0, angle = 0, xoffset = 0, yoffset = 0, width = 0;
  // Tells whether the outline fields mean anything. read_record leaves them alone when there is no
  // outline, so a reused record may still hold those of an earlier symbol.
  bool has_outline = false;
  std::string outline_style;
  std::uint8_t outline_color[4] = {0, 0, 0, 0};
  double outline_width = 0;
};

void copy_color(const rapidjson::Value& v, std::uint8_t* out)
{
  // A missing or short colour leaves the output as it was, so the caller's earlier value stays.
  if (!v.IsArray() || v.Size() < 4)
    return;
  for (rapidjson::SizeType i = 0; i < 4; ++i)
    out[i] = static_cast<std::uint8_t>(v[i].GetInt() & 0xFF);
}

// Looks the member up with FindMember because operator[] asserts on a missing name, and most
// numbers are absent from some kind. Whole numbers pass too: the marker's "yoffset":0 comes back
// as 0.0.
double number_of(const rapidjson::Value& object, const char* name)
{
  const auto m = object.FindMember(name);
  return m != object.MemberEnd() && m->value.IsNumber() ? m->value.GetDouble() : 0.0;
}

void read_record(const rapidjson::Value& v, Record& r)
{
  // Type, style and color are read with operator[] and so must be present, as they are in each
  // generated text. The numbers below may be missing: a line symbol has no size, angle or offsets
  // and gets 0 for them.
  r.type = v["type"].GetString();
  r.style = v["style"].GetString();
  copy_color(v["color"], r.color);
  r.size = number_of(v, "size");
  r.angle = number_of(v, "angle");
  r.xoffset = number_of(v, "xoffset");
  r.yoffset = number_of(v, "yoffset");
  r.width = number_of(v, "width");
  const auto outline = v.FindMember("outline");
  r.has_outline = outline != v.MemberEnd() && outline->value.IsObject();
  if (r.has_outline) {
    r.outline_style = outline->value["style"].GetString();
    copy_color(outline->value["color"], r.outline_color);
    r.outline_width = number_of(outline->value, "width");
  }
}

void BM_simple_symbols_read_rapidjson(benchmark::State& state)
{
  // Kept outside the loop so that its strings can reuse their memory from text to text.
  Record record;
  for (auto _ : state)
    for (const auto& text : texts()) {
      // A new document for each text, so building and freeing the tree are part of the measured
      // time.
      rapidjson::Document document;
      document.Parse(text.c_str(), text.size());
      read_record(document, record);
      benchmark::DoNotOptimize(record);
    }
  state.SetItemsProcessed(state.iterations() * text_count);
}
BENCHMARK(BM_simple_symbols_read_rapidjson)->Unit(benchmark::kMillisecond);

template <class Writer>
void write_color(Writer& w, const std::uint8_t* c)
{
  w.Key("color");
  w.StartArray();
  // The bytes go out as integers, which keeps a colour in the form the texts have, such as
  // [20,30,40,255].
  for (int i = 0; i < 4; ++i)
    w.Int(c[i]);
  w.EndArray();
}

void BM_simple_symbols_write_rapidjson(benchmark::State& state)
{
  std::vector<Record> records(texts().size());
  // The records are filled before the loop, and each document is dropped once its values have been
  // copied.
  for (std::size_t i = 0; i < records.size(); ++i) {
    rapidjson::Document document;
    document.Parse(texts()[i].c_str());
    read_record(document, records[i]);
  }
  for (auto _ : state)
    for (const auto& r : records) {
      // Each symbol gets a buffer of its own, as each to_JSON call returns a text of its own.
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
      // RapidJSON cuts off further decimals rather than rounding, so 12.345678 is written as
      // 12.345.
      w.SetMaxDecimalPlaces(3);
      w.StartObject();
      w.Key("type");
      w.String(r.type.c_str());
      w.Key("style");
      w.String(r.style.c_str());
      write_color(w, r.color);
      // A marker writes four numbers and a line its width. A fill matches neither branch, having
      // no numbers of its own outside the outline.
      if (r.type == "wexoSMS") {
        for (const auto& [name, value] : {std::pair<const char*, double>{"size", r.size},
                                          {"angle", r.angle},
                                          {"xoffset", r.xoffset},
                                          {"yoffset", r.yoffset}}) {
          w.Key(name);
          w.Double(value);
        }
      } else if (r.type == "wexoSLS") {
        w.Key("width");
        w.Double(r.width);
      }
      if (r.has_outline) {
        w.Key("outline");
        w.StartObject();
        w.Key("type");
        // The record does not keep the outline's type. It can be a constant here because each
        // generated outline is a line symbol.
        w.String("wexoSLS");
        w.Key("style");
        w.String(r.outline_style.c_str());
        write_color(w, r.outline_color);
        w.Key("width");
        w.Double(r.outline_width);
        w.EndObject();
      }
      w.EndObject();
      benchmark::DoNotOptimize(buffer.GetString());
    }
  state.SetItemsProcessed(state.iterations() * text_count);
}
BENCHMARK(BM_simple_symbols_write_rapidjson)->Unit(benchmark::kMillisecond);

#endif

} // namespace
