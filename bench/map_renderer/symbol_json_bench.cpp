// Reading and writing a document of 200 layered symbols (strokes with
// dashes, fills with hatches, vector and picture markers, texts) through
// the symbol JSON reader and writer, beside RapidJSON parsing the same
// document into its tree and copying every value into plain records, and
// RapidJSON's writer writing those records back.
#include "cim_rasterizer/json_export.h"
#include "cim_rasterizer/json_import.h"
#include "cim_rasterizer/symbol.h"

#include "common/json_parser.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "plain_json_peer.h"
#endif

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Cim_rasterizer;
using Wexo_ostrel::Common::JSON_parser;

// The four templates take turns, so the document holds 50 symbols of each.
constexpr int symbol_count = 200;

// Each % is a slot that document() replaces with a random number, so a template must not contain a
// percent sign for any other purpose. The templates have 8, 3, 2 and 3 slots, which makes 800
// numbers in the 200 symbols.
const char* const kinds[] = {
    // A dashed stroke over a hatched fill.
    R"({"type":"CIMPolygonSymbol","symbolLayers":[{"type":"CIMSolidStroke","effects":[{"type":"CIMGeometricEffectDashes","dashTemplate":[%,%,%,%],"lineDashEnding":"HalfGap"}],"width":%,"color":[20,30,40,255],"capStyle":"Butt","joinStyle":"Miter","miterLimit":4},{"type":"CIMFill","pattern":{"type":"CIMHatchPattern","lineSymbol":{"type":"CIMLineSymbol","symbolLayers":[{"type":"CIMSolidStroke","width":%,"color":[0,0,0,255]}]},"rotation":%,"separation":%}}]})",
    // A vector marker of two graphics.
    R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMVectorMarker","size":%,"rotation":%,"anchorPoint":{"x":0,"y":0},"frame":{"xmin":-5,"ymin":-5,"xmax":5,"ymax":5},"markerGraphics":[{"type":"CIMMarkerGraphic","geometry":{"rings":[[[-5,-5],[5,-5],[5,5],[-5,5],[-5,-5]]]},"symbol":{"type":"CIMPolygonSymbol","symbolLayers":[{"type":"CIMFilledStroke","width":1,"pattern":{"type":"CIMSolidPattern","color":[1,2,3,255]}},{"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[200,10,10,255]}}]}},{"type":"CIMMarkerGraphic","geometry":{"x":0,"y":0},"symbol":{"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMSimpleMarker","size":%,"fillColor":[0,0,255,255],"outlineColor":[0,0,0,255],"outlineWidth":1}]}}]}]})",
    // A picture marker.
    R"({"type":"CIMPointSymbol","symbolLayers":[{"type":"CIMPictureMarker","size":%,"offsetX":%,"url":"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8DwH4QBEfcD/ePF9e8AAAAASUVORK5CYII=","textureFilter":"Picture","scaleX":1,"colorSubstitutions":[{"type":"CIMColorSubstitution","oldColor":[255,0,0,255],"newColor":[0,0,255,255]}]}]})",
    // A text symbol.
    R"({"type":"CIMTextSymbol","fontFamilyName":"Sans","fontStyleName":"Bold","symbol":{"type":"CIMPolygonSymbol","symbolLayers":[{"type":"CIMFill","pattern":{"type":"CIMSolidPattern","color":[0,0,0,255]}}]},"horizontalAlignment":"Center","verticalAlignment":"Baseline","height":%,"angle":%,"text":"Label text","textPlacement":{"type":"line","method":"curved","offset":%}})"};

// [symbol, symbol, ...]
const std::string& document()
{
  // Built once from a fixed seed, so all the benchmarks in this group read the same text and their
  // byte rates can be compared.
  static const std::string text = [] {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> size(0.5, 20);
    std::string out = "[";
    for (int i = 0; i < symbol_count; ++i) {
      // The comma goes before each symbol but the first, which leaves none after the last; a
      // trailing one would not be valid JSON.
      if (i)
        out += ',';
      // Copies the template character by character. A slot such as "width":% becomes
      // "width":7.312500, with a value between 0.5 and 20.
      for (const char* c = kinds[i % 4]; *c; ++c) {
        if (*c == '%')
          out += std::to_string(size(random));
        else
          out += *c;
      }
    }
    return out + "]";
  }();
  return text;
}

std::vector<std::shared_ptr<Symbol>> read_ours(const std::string& text)
{
  std::vector<std::shared_ptr<Symbol>> symbols;
  symbols.reserve(symbol_count);
  JSON_parser parser(text);
  // Steps onto the opening bracket of the array, so that the first token the loop asks for is the
  // first symbol's brace.
  parser.next_token();
  // Relies on the import leaving the parser at the end of the object it read, so the next token is
  // either another symbol's brace or the closing bracket. Any token other than an opening brace
  // ends the loop without an error, so bad input shows only as a shorter list.
  while (parser.next_token() == JSON_parser::start_object)
    symbols.push_back(import_symbol_from_JSON(parser));
  return symbols;
}

void BM_symbols_read(benchmark::State& state)
{
  // Fetched before the loop so that generating the text is not timed.
  const std::string& text = document();
  for (auto _ : state) {
    auto symbols = read_ours(text);
    benchmark::DoNotOptimize(symbols.data());
  }
  // Counting bytes makes the result a rate of text read, the same measure that the RapidJSON peer
  // reports.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_symbols_read)->Unit(benchmark::kMicrosecond);

void BM_symbols_write(benchmark::State& state)
{
  // The symbols are read once, outside the timed loop, which then measures only the export.
  const auto symbols = read_ours(document());
  std::string out;
  for (auto _ : state) {
    // Export adds to the end of the string, so the text of the last pass has to be cleared first.
    // The same string is used throughout, which spares later passes most of the growing.
    out.clear();
    out += '[';
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      if (i)
        out += ',';
      // Writes one symbol only; the brackets and commas that make the array are up to this loop.
      export_symbol_to_JSON(symbols[i], out);
    }
    out += ']';
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_symbols_write)->Unit(benchmark::kMicrosecond);

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

using bench_json::copy_object;
using bench_json::Plain_object;

std::vector<Plain_object> read_peer(const std::string& text)
{
  // The tree lives only as long as this call, so its building and freeing are timed along with the
  // copying, and the returned objects must own their values.
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  std::vector<Plain_object> symbols;
  symbols.reserve(symbol_count);
  // GetArray asserts that the root is an array, which document() guarantees by its brackets.
  for (const auto& e : doc.GetArray())
    symbols.push_back(copy_object(e));
  return symbols;
}

void BM_symbols_read_rapidjson(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    auto symbols = read_peer(text);
    benchmark::DoNotOptimize(symbols.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_symbols_read_rapidjson)->Unit(benchmark::kMicrosecond);

// Writes the members grouped by kind of value and not in the order they were read, so the text
// carries the same values in another order. Calls itself for nested objects and ends at those
// without children.
template <class Writer>
void write_object(const Plain_object& o, Writer& w)
{
  w.StartObject();
  w.Key("type");
  // The length is passed along, so the writer need not search for the end of the string.
  w.String(o.type.data(), static_cast<rapidjson::SizeType>(o.type.size()));
  for (const auto& n : o.numbers) {
    w.Key(n.first.data(), static_cast<rapidjson::SizeType>(n.first.size()));
    // Numbers are held as doubles whatever they were in the text, so a whole number such as 4 is
    // written as 4.0.
    w.Double(n.second);
  }
  for (const auto& t : o.texts) {
    w.Key(t.first.data(), static_cast<rapidjson::SizeType>(t.first.size()));
    w.String(t.second.data(), static_cast<rapidjson::SizeType>(t.second.size()));
  }
  for (const auto& f : o.flags) {
    w.Key(f.first.data(), static_cast<rapidjson::SizeType>(f.first.size()));
    w.Bool(f.second);
  }
  for (const auto& l : o.lists) {
    w.Key(l.first.data(), static_cast<rapidjson::SizeType>(l.first.size()));
    w.StartArray();
    for (double d : l.second)
      w.Double(d);
    w.EndArray();
  }
  // Each group of children is written as an array, even one that holds a single object.
  for (const auto& c : o.children) {
    w.Key(c.first.data(), static_cast<rapidjson::SizeType>(c.first.size()));
    w.StartArray();
    for (const auto& child : c.second)
      write_object(child, w);
    w.EndArray();
  }
  w.EndObject();
}

void BM_symbols_write_rapidjson(benchmark::State& state)
{
  const auto symbols = read_peer(document());
  // One buffer serves all passes; Clear empties it but keeps its memory, like the string in the
  // benchmark of the kit's own writer.
  rapidjson::StringBuffer buffer;
  for (auto _ : state) {
    buffer.Clear();
    // A RapidJSON writer accepts a single root value, so each pass needs a new one for its array.
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (const auto& s : symbols)
      write_object(s, writer);
    writer.EndArray();
    benchmark::DoNotOptimize(buffer.GetString());
  }
}
BENCHMARK(BM_symbols_write_rapidjson)->Unit(benchmark::kMicrosecond);

#endif

} // namespace
