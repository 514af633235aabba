// Pull parser, writer and value tree throughput on feature sets of 1 MB
// and 20 MB, the kind of document a map service answers a query with: a
// field list and features with attributes and polygon geometries. The value
// tree is measured beside RapidJSON and simdjson building their trees.
#include "common/json_parser.h"
#include "common/json_value.h"
#include "common/json_writer.h"

#include <benchmark/benchmark.h>

#ifdef GAVLIN_BENCH_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif
#ifdef GAVLIN_BENCH_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Common;

// Counts heap allocations, to show that tokenizing allocates nothing.
static std::atomic<std::uint64_t> allocation_count{0};

// Kept out of line so that the compiler does not pair its malloc with the
// deletes below.
__attribute__((noinline)) void* operator new(std::size_t size)
{
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string make_feature_set(std::size_t target_bytes)
{
  std::mt19937 random(42);
  std::uniform_real_distribution<double> offset(-0.01, 0.01);
  std::uniform_int_distribution<int> vertex_count(8, 40);
  JSON_string_writer w;
  w.reserve(target_bytes + 4096);
  w.start_object();
  w.add_pair("objectIdFieldName", "OBJECTID");
  w.add_pair("geometryType", "polygon");
  w.add_field_name("spatialReference");
  w.start_object();
  w.add_pair("wkid", 4326);
  w.end_object();
  w.add_field_name("fields");
  w.start_array();
  const char* const fields[][3] = {{"OBJECTID", "integer", "Object ID"},
                                   {"PARCEL_ID", "string", "Parcel"},
                                   {"OWNER", "string", "Owner name"},
                                   {"AREA_M2", "double", "Area (m\u00b2)"},
                                   {"ZONE", "string", "Zoning"},
                                   {"BUILT", "date", "Built"},
                                   {"ACTIVE", "boolean", "Active"}};
  for (const auto& f : fields) {
    w.start_object();
    w.add_pair("name", f[0]);
    w.add_pair("type", f[1]);
    w.add_pair("alias", f[2]);
    w.end_object();
  }
  w.end_array();
  w.add_field_name("features");
  w.start_array();
  for (int id = 1; w.size() < target_bytes; ++id) {
    w.start_object();
    w.add_field_name("attributes");
    w.start_object();
    w.add_pair("OBJECTID", id);
    w.add_pair("PARCEL_ID", "P-" + std::to_string(100000 + id));
    w.add_pair("OWNER", id % 7 == 0 ? std::string("M\u00fcller \"Holdings\"\nLtd")
                                     : "Owner " + std::to_string(id));
    w.add_pair("AREA_M2", 250.0 + id * 3.25);
    w.add_pair("ZONE", id % 3 == 0 ? "R1" : "C2");
    w.add_pair("BUILT", std::int64_t(946684800000) + std::int64_t(id) * 86400000);
    if (id % 5 == 0)
      w.add_pair_null("ACTIVE");
    else
      w.add_pair("ACTIVE", id % 2 == 0);
    w.end_object();
    w.add_field_name("geometry");
    w.start_object();
    w.add_field_name("rings");
    w.start_array();
    w.start_array();
    const double cx = -117.0 + (id % 100) * 0.05;
    const double cy = 34.0 + (id / 100) * 0.05;
    const int n = vertex_count(random);
    for (int v = 0; v <= n; ++v) {
      w.start_array();
      w.add_double(cx + offset(random), 9);
      w.add_double(cy + offset(random), 9);
      w.end_array();
    }
    w.end_array();
    w.end_array();
    w.end_object();
    w.end_object();
  }
  w.end_array();
  w.add_pair("exceededTransferLimit", false);
  w.end_object();
  return w.get_JSON_string();
}

const std::string& document()
{
  static const std::string text = make_feature_set(1 << 20);
  return text;
}

// Tokens only: what a reader pays to find its way through a response.
void BM_parser_tokens(benchmark::State& state)
{
  const std::string& text = document();
  auto shared = std::make_shared<const std::string>(text);
  std::uint64_t tokens = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    JSON_parser parser(shared);
    const std::uint64_t before = allocation_count.load();
    while (parser.next_token() != JSON_parser::no_token)
      ++tokens;
    allocations += allocation_count.load() - before;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["tokens"] = static_cast<double>(tokens / state.iterations());
  state.counters["allocs/doc"] = static_cast<double>(allocations / state.iterations());
}
BENCHMARK(BM_parser_tokens)->Unit(benchmark::kMillisecond);

// Tokens and every value converted, as a feature reader does.
void BM_parser_values(benchmark::State& state)
{
  const std::string& text = document();
  auto shared = std::make_shared<const std::string>(text);
  std::string name;
  for (auto _ : state) {
    JSON_parser parser(shared);
    double sum = 0;
    std::size_t chars = 0;
    for (auto t = parser.next_token(); t != JSON_parser::no_token; t = parser.next_token()) {
      switch (t) {
      case JSON_parser::field_name:
      case JSON_parser::value_string:
        name = parser.current_string();
        chars += name.size();
        break;
      case JSON_parser::value_double:
        sum += parser.current_double_value();
        break;
      case JSON_parser::value_int32:
        sum += parser.current_int32_value();
        break;
      case JSON_parser::value_int64:
        sum += static_cast<double>(parser.current_int64_value());
        break;
      default:
        break;
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_parser_values)->Unit(benchmark::kMillisecond);

void BM_parser_stream_tokens(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    state.PauseTiming();
    auto stream = std::make_shared<std::istringstream>(text);
    state.ResumeTiming();
    JSON_parser parser(stream);
    while (parser.next_token() != JSON_parser::no_token) {
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_parser_stream_tokens)->Unit(benchmark::kMillisecond);

// One recorded writer call per token of the document.
struct Event {
  JSON_parser::JSON_token token;
  std::string text;
  double number;
  std::int64_t integer;
};

std::vector<Event> record_events(const std::string& text)
{
  std::vector<Event> events;
  JSON_parser parser(text);
  for (auto t = parser.next_token(); t != JSON_parser::no_token; t = parser.next_token()) {
    Event e{t, {}, 0.0, 0};
    if (t == JSON_parser::field_name || t == JSON_parser::value_string)
      e.text = parser.current_string();
    else if (t == JSON_parser::value_double)
      e.number = parser.current_double_value();
    else if (t == JSON_parser::value_int32 || t == JSON_parser::value_int64)
      e.integer = parser.current_int64_value();
    events.push_back(std::move(e));
  }
  return events;
}

void replay(const std::vector<Event>& events, JSON_string_writer& w)
{
  for (const Event& e : events) {
    switch (e.token) {
    case JSON_parser::start_object: w.start_object(); break;
    case JSON_parser::end_object: w.end_object(); break;
    case JSON_parser::start_array: w.start_array(); break;
    case JSON_parser::end_array: w.end_array(); break;
    case JSON_parser::field_name: w.add_field_name(e.text); break;
    case JSON_parser::value_string: w.add_string(e.text); break;
    case JSON_parser::value_double: w.add_double(e.number); break;
    case JSON_parser::value_int32: w.add_int32(static_cast<std::int32_t>(e.integer)); break;
    case JSON_parser::value_int64: w.add_int64(e.integer); break;
    case JSON_parser::value_true: w.add_bool(true); break;
    case JSON_parser::value_false: w.add_bool(false); break;
    default: w.add_null(); break;
    }
  }
}

// Writing the same document, doubles at full round-trip precision.
void BM_writer(benchmark::State& state)
{
  const std::vector<Event> events = record_events(document());
  JSON_string_writer writer;
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    writer.reset(std::move(out));
    replay(events, writer);
    writer.move_JSON_to_string(out);
    bytes = out.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_writer)->Unit(benchmark::kMillisecond);

// The feature set at the sizes a service answers with: one page of a
// query (1 MB) and a large export (20 MB).
const std::string& document_of_size(std::int64_t megabytes)
{
  static const std::string one = make_feature_set(std::size_t(1) << 20);
  static const std::string twenty = make_feature_set(std::size_t(20) << 20);
  return megabytes == 1 ? one : twenty;
}

// Parsing into a tree and tearing it down again, the whole cost a reader of
// a service response pays for random access to it.
void BM_value_tree_build(benchmark::State& state)
{
  const std::string& text = document_of_size(state.range(0));
  for (auto _ : state) {
    JSON_object tree(text);
    benchmark::DoNotOptimize(tree.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_build)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

#ifdef GAVLIN_BENCH_HAVE_RAPIDJSON
// Full precision, as the value tree reads every number exactly.
void BM_value_tree_build_rapidjson(benchmark::State& state)
{
  const std::string& text = document_of_size(state.range(0));
  for (auto _ : state) {
    rapidjson::Document tree;
    tree.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (tree.HasParseError())
      state.SkipWithError("rapidjson refused the document");
    benchmark::DoNotOptimize(tree.MemberCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_build_rapidjson)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
#endif

#ifdef GAVLIN_BENCH_HAVE_SIMDJSON
// A new parser per document, so that its tree storage is made and freed
// each time as ours is.
void BM_value_tree_build_simdjson(benchmark::State& state)
{
  const std::string& text = document_of_size(state.range(0));
  const simdjson::padded_string padded(text);
  for (auto _ : state) {
    simdjson::dom::parser parser;
    simdjson::dom::element tree;
    if (parser.parse(padded).get(tree) != simdjson::SUCCESS)
      state.SkipWithError("simdjson refused the document");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_build_simdjson)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
