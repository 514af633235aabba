// Pull parser and writer throughput on feature sets of 1 MB and 20 MB, the
// kind of document a map service answers a query with: a field list and
// features with attributes and polygon geometries, compact and indented.
// The pull walks run beside RapidJSON's SAX reader and simdjson's on-demand
// parser on the same text, and the value tree beside RapidJSON and simdjson
// building their trees, and walking every value of them, so that one run
// gives both figures.
#include "common/json_parser.h"
#include "common/json_value.h"
#include "common/json_writer.h"

#include "../paired_timing.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2 // the peer's own vectorised blank skipping
#endif
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#endif
#if defined(GAVLIN_BENCH_HAVE_SIMDJSON)
#include <simdjson.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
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
__attribute__((noinline)) void operator delete(void* p) noexcept
{
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}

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
  const char* const fields[][3] = {
      {"OBJECTID", "integer", "Object ID"}, {"PARCEL_ID", "string", "Parcel"},
      {"OWNER", "string", "Owner name"},    {"AREA_M2", "double", "Area (m\u00b2)"},
      {"ZONE", "string", "Zoning"},         {"BUILT", "date", "Built"},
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

// The same document indented by two blanks a level, one value a line, as
// services answer when asked for readable output.
std::string indented(const std::string& compact)
{
  std::string out;
  out.reserve(compact.size() * 2);
  std::size_t depth = 0;
  auto new_line = [&] {
    out.push_back('\n');
    out.append(2 * depth, ' ');
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    if (c == '"') {
      const std::size_t start = i;
      for (++i; compact[i] != '"'; ++i)
        i += compact[i] == '\\';
      out.append(compact, start, i + 1 - start);
      continue;
    }
    switch (c) {
    case '{':
    case '[':
      out.push_back(c);
      if (compact[i + 1] == '}' || compact[i + 1] == ']') {
        out.push_back(compact[++i]);
        break;
      }
      ++depth;
      new_line();
      break;
    case '}':
    case ']':
      --depth;
      new_line();
      out.push_back(c);
      break;
    case ',':
      out.push_back(c);
      new_line();
      break;
    case ':':
      out.append(": ");
      break;
    default:
      out.push_back(c);
      break;
    }
  }
  return out;
}

// Benchmark argument: the document's size in MB times two, plus one for the
// indented form.
const std::string& document(std::int64_t arg = 2)
{
  static const std::string compact_1 = make_feature_set(1 << 20);
  static const std::string indented_1 = indented(compact_1);
  static std::string compact_20;
  static std::string indented_20;
  if (arg / 2 == 1)
    return arg % 2 ? indented_1 : compact_1;
  if (compact_20.empty()) {
    compact_20 = make_feature_set(20 << 20);
    indented_20 = indented(compact_20);
  }
  return arg % 2 ? indented_20 : compact_20;
}

// The fastest repetition beside the median: on a shared machine the other
// loads only ever add time.
void documents(benchmark::internal::Benchmark* b)
{
  b->ArgName("MBx2+indented")->Arg(2)->Arg(3)->Arg(40)->Arg(41)->Unit(benchmark::kMillisecond);
  b->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

const std::string& document_of(benchmark::State& state)
{
  const std::int64_t arg = state.range(0);
  state.SetLabel(std::to_string(arg / 2) + " MB " + (arg % 2 ? "indented" : "compact"));
  return document(arg);
}

// Tokens only: what a reader pays to find its way through a response.
void BM_parser_tokens(benchmark::State& state)
{
  const std::string& text = document_of(state);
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
BENCHMARK(BM_parser_tokens)->Apply(documents);

// Every value converted, as a feature reader does: strings copied out,
// numbers read exactly. The sum of the numbers and the count of string
// characters show what was read.
struct Values_read {
  double sum = 0;
  std::size_t chars = 0;
  bool operator==(const Values_read& o) const { return sum == o.sum && chars == o.chars; }
};

Values_read read_values(const std::shared_ptr<const std::string>& text, std::string& name)
{
  JSON_parser parser(text);
  Values_read read;
  for (auto t = parser.next_token(); t != JSON_parser::no_token; t = parser.next_token()) {
    switch (t) {
    case JSON_parser::field_name:
    case JSON_parser::value_string:
      name = parser.current_string();
      read.chars += name.size();
      break;
    case JSON_parser::value_double:
      read.sum += parser.current_double_value();
      break;
    case JSON_parser::value_int32:
      read.sum += parser.current_int32_value();
      break;
    case JSON_parser::value_int64:
      read.sum += static_cast<double>(parser.current_int64_value());
      break;
    default:
      break;
    }
  }
  return read;
}

void BM_parser_values(benchmark::State& state)
{
  const std::string& text = document_of(state);
  auto shared = std::make_shared<const std::string>(text);
  std::string name;
  for (auto _ : state) {
    const Values_read read = read_values(shared, name);
    benchmark::DoNotOptimize(read.sum);
    benchmark::DoNotOptimize(read.chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_parser_values)->Apply(documents);

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

// Tokens only: the SAX reader with a handler that does nothing, and its
// default (quicker, not always exact) number reading.
void BM_rapidjson_sax_tokens(benchmark::State& state)
{
  const std::string& text = document_of(state);
  for (auto _ : state) {
    rapidjson::Reader reader;
    rapidjson::StringStream in(text.c_str());
    rapidjson::BaseReaderHandler<> handler;
    if (reader.Parse(in, handler).IsError())
      state.SkipWithError("RapidJSON rejected the document");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_rapidjson_sax_tokens)->Apply(documents);

// Every value, as BM_parser_values takes them: strings copied into a
// std::string, numbers read exactly.
struct Rapidjson_value_handler
    : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Rapidjson_value_handler> {
  std::string name;
  double sum = 0;
  std::size_t chars = 0;

  bool Int(int i)
  {
    sum += i;
    return true;
  }
  bool Uint(unsigned u)
  {
    sum += u;
    return true;
  }
  bool Int64(std::int64_t i)
  {
    sum += static_cast<double>(i);
    return true;
  }
  bool Uint64(std::uint64_t u)
  {
    sum += static_cast<double>(u);
    return true;
  }
  bool Double(double d)
  {
    sum += d;
    return true;
  }
  bool String(const char* s, rapidjson::SizeType n, bool)
  {
    name.assign(s, n);
    chars += name.size();
    return true;
  }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return String(s, n, copy); }
};

void BM_rapidjson_sax_values(benchmark::State& state)
{
  const std::string& text = document_of(state);
  Rapidjson_value_handler handler;
  for (auto _ : state) {
    rapidjson::Reader reader;
    rapidjson::StringStream in(text.c_str());
    if (reader.Parse<rapidjson::kParseFullPrecisionFlag>(in, handler).IsError())
      state.SkipWithError("RapidJSON rejected the document");
    benchmark::DoNotOptimize(handler.sum);
    benchmark::DoNotOptimize(handler.chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_rapidjson_sax_values)->Apply(documents);

// The value walk and the SAX reader in one loop on the same text; both must
// read the same characters and, where the reader reads exactly, the same
// numbers. Its default number reading is quicker and may miss a double's
// last place, so that sum is only held to 1e-12 of itself.
template <unsigned flags>
void paired_values_rapidjson_sax(benchmark::State& state)
{
  const std::string& text = document_of(state);
  auto shared = std::make_shared<const std::string>(text);
  std::string name;
  Values_read ours;
  Rapidjson_value_handler handler;
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    handler.sum = 0;
    handler.chars = 0;
    pair.run([&] { ours = read_values(shared, name); },
             [&] {
               rapidjson::Reader reader;
               rapidjson::StringStream in(text.c_str());
               if (reader.Parse<flags>(in, handler).IsError())
                 state.SkipWithError("RapidJSON rejected the document");
             });
  }
  const bool exact = (flags & rapidjson::kParseFullPrecisionFlag) != 0;
  const bool same_sum = exact ? ours.sum == handler.sum
                              : std::fabs(ours.sum - handler.sum) <= 1e-12 * std::fabs(ours.sum);
  if (!same_sum || ours.chars != handler.chars)
    state.SkipWithError("the two readers read different values");
  pair.report(state, static_cast<double>(text.size()));
}

void BM_paired_values_rapidjson_sax(benchmark::State& state)
{
  paired_values_rapidjson_sax<rapidjson::kParseFullPrecisionFlag>(state);
}
BENCHMARK(BM_paired_values_rapidjson_sax)->Apply(documents);

void BM_paired_values_rapidjson_sax_default_precision(benchmark::State& state)
{
  paired_values_rapidjson_sax<rapidjson::kParseDefaultFlags>(state);
}
BENCHMARK(BM_paired_values_rapidjson_sax_default_precision)->Apply(documents);

// The same with the reader's default number reading, quicker and not always
// exact, which the value walk above must beat too while reading exactly.
void BM_rapidjson_sax_values_default_precision(benchmark::State& state)
{
  const std::string& text = document_of(state);
  Rapidjson_value_handler handler;
  for (auto _ : state) {
    rapidjson::Reader reader;
    rapidjson::StringStream in(text.c_str());
    if (reader.Parse(in, handler).IsError())
      state.SkipWithError("RapidJSON rejected the document");
    benchmark::DoNotOptimize(handler.sum);
    benchmark::DoNotOptimize(handler.chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_rapidjson_sax_values_default_precision)->Apply(documents);

#endif

#if defined(GAVLIN_BENCH_HAVE_SIMDJSON)

// Every value visited: containers entered, keys and scalars stepped over
// unread.
template <class Value>
std::size_t simdjson_walk(Value&& value)
{
  using simdjson::ondemand::json_type;
  std::size_t count = 1;
  switch (value.type()) {
  case json_type::object:
    for (auto field : value.get_object()) {
      benchmark::DoNotOptimize(field.key());
      count += simdjson_walk(field.value());
    }
    break;
  case json_type::array:
    for (auto element : value.get_array())
      count += simdjson_walk(element.value());
    break;
  default:
    break;
  }
  return count;
}

void BM_simdjson_ondemand_tokens(benchmark::State& state)
{
  const std::string& text = document_of(state);
  const simdjson::padded_string padded(text);
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    auto doc = parser.iterate(padded);
    benchmark::DoNotOptimize(simdjson_walk(doc));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_simdjson_ondemand_tokens)->Apply(documents);

#endif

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
    case JSON_parser::start_object:
      w.start_object();
      break;
    case JSON_parser::end_object:
      w.end_object();
      break;
    case JSON_parser::start_array:
      w.start_array();
      break;
    case JSON_parser::end_array:
      w.end_array();
      break;
    case JSON_parser::field_name:
      w.add_field_name(e.text);
      break;
    case JSON_parser::value_string:
      w.add_string(e.text);
      break;
    case JSON_parser::value_double:
      w.add_double(e.number);
      break;
    case JSON_parser::value_int32:
      w.add_int32(static_cast<std::int32_t>(e.integer));
      break;
    case JSON_parser::value_int64:
      w.add_int64(e.integer);
      break;
    case JSON_parser::value_true:
      w.add_bool(true);
      break;
    case JSON_parser::value_false:
      w.add_bool(false);
      break;
    default:
      w.add_null();
      break;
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

// Parsing into a tree and tearing it down again, the whole cost a reader of
// a service response pays for random access to it.
void BM_value_tree_build(benchmark::State& state)
{
  const std::string& text = document_of(state);
  for (auto _ : state) {
    JSON_object tree(text);
    benchmark::DoNotOptimize(tree.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_build)->Apply(documents);

// Releasing the tree alone, its reading left out of the time: what a reader
// pays to let a response go again. A fixed count of documents, since the
// untimed reading of each would otherwise be repeated until the short
// release alone had filled the benchmark's time.
void BM_value_tree_release(benchmark::State& state)
{
  const std::string& text = document_of(state);
  std::optional<JSON_object> tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.emplace(text);
    state.ResumeTiming();
    tree.reset();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_release)->Apply(documents)->Iterations(16);

// Reading into a tree, then reading every feature's attributes and every
// coordinate of its geometry, and releasing the tree: what a reader that
// turns a whole response into features pays, including the values the tree
// makes only when they are first asked for. The coordinates are read as
// such a reader reads them, by row and index from their ring, or with each
// pair taken as a value of its own.
template <bool rows_as_values>
double walk_value_tree(const std::string& text)
{
  const JSON_object tree(text);
  double sum = 0;
  const auto features = tree.get_JSON_array("features");
  for (auto f = features->get_iterator(); f.next();) {
    const auto& feature = static_cast<const JSON_object&>(*f.get_current_value());
    const auto attributes = feature.get_JSON_object("attributes");
    sum += attributes->get_int32("OBJECTID") + attributes->get_double("AREA_M2") +
           static_cast<double>(attributes->get_string("OWNER").size());
    const auto rings = feature.get_JSON_object("geometry")->get_JSON_array("rings");
    for (auto r = rings->get_iterator(); r.next();) {
      const auto& ring = static_cast<const JSON_array&>(*r.get_current_value());
      if constexpr (rows_as_values) {
        for (auto p = ring.get_iterator(); p.next();) {
          const auto& pair = static_cast<const JSON_array&>(*p.get_current_value());
          sum += pair.get_double(0) + pair.get_double(1);
        }
      } else {
        for (std::size_t p = 0, count = ring.size(); p < count; ++p)
          sum += ring.get_double(p, 0) + ring.get_double(p, 1);
      }
    }
  }
  return sum;
}

template <bool rows_as_values>
void walk_value_tree(benchmark::State& state)
{
  const std::string& text = document_of(state);
  for (auto _ : state)
    benchmark::DoNotOptimize(walk_value_tree<rows_as_values>(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_value_tree_walk(benchmark::State& state)
{
  walk_value_tree<false>(state);
}
BENCHMARK(BM_value_tree_walk)->Apply(documents);

// The same walk with every coordinate pair iterated as a value of its own.
void BM_value_tree_walk_pairs_as_values(benchmark::State& state)
{
  walk_value_tree<true>(state);
}
BENCHMARK(BM_value_tree_walk_pairs_as_values)->Apply(documents);

#ifdef GAVLIN_BENCH_HAVE_RAPIDJSON
// The peer reads with full precision, as the value tree reads every number
// exactly.
void parse_rapidjson(rapidjson::Document& tree, const std::string& text, benchmark::State& state)
{
  tree.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  if (tree.HasParseError())
    state.SkipWithError("rapidjson refused the document");
}

void BM_value_tree_walk_rapidjson(benchmark::State& state)
{
  const std::string& text = document_of(state);
  for (auto _ : state) {
    rapidjson::Document tree;
    parse_rapidjson(tree, text, state);
    double sum = 0;
    for (const auto& feature : tree["features"].GetArray()) {
      const auto& attributes = feature["attributes"];
      sum += attributes["OBJECTID"].GetInt() + attributes["AREA_M2"].GetDouble() +
             static_cast<double>(attributes["OWNER"].GetStringLength());
      for (const auto& ring : feature["geometry"]["rings"].GetArray()) {
        for (const auto& pair : ring.GetArray())
          sum += pair[0].GetDouble() + pair[1].GetDouble();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_walk_rapidjson)->Apply(documents);

void BM_value_tree_build_rapidjson(benchmark::State& state)
{
  const std::string& text = document_of(state);
  for (auto _ : state) {
    rapidjson::Document tree;
    parse_rapidjson(tree, text, state);
    benchmark::DoNotOptimize(tree.MemberCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_build_rapidjson)->Apply(documents);

void BM_value_tree_release_rapidjson(benchmark::State& state)
{
  const std::string& text = document_of(state);
  std::optional<rapidjson::Document> tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.emplace();
    parse_rapidjson(*tree, text, state);
    state.ResumeTiming();
    tree.reset();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_release_rapidjson)->Apply(documents)->Iterations(16);
#endif

#ifdef GAVLIN_BENCH_HAVE_SIMDJSON
// One parser for every document, as its users keep one: it keeps its tree
// storage from one document to the next.
simdjson::dom::element parse_simdjson(simdjson::dom::parser& parser,
                                      const simdjson::padded_string& padded,
                                      benchmark::State& state)
{
  simdjson::dom::element tree;
  if (parser.parse(padded).get(tree) != simdjson::SUCCESS)
    state.SkipWithError("simdjson refused the document");
  return tree;
}

// The feature count of each tree, for checking that both read the document.
std::size_t feature_count(const JSON_object& tree)
{
  return tree.get_JSON_array("features")->size();
}
std::size_t feature_count(simdjson::dom::element tree)
{
  return tree["features"].get_array().value().size();
}

void BM_value_tree_build_simdjson(benchmark::State& state)
{
  const std::string& text = document_of(state);
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state)
    benchmark::DoNotOptimize(parse_simdjson(parser, padded, state));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_build_simdjson)->Apply(documents);

// Building (and releasing) our tree and simdjson's in one loop.
void BM_paired_value_tree_build_simdjson(benchmark::State& state)
{
  const std::string& text = document_of(state);
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  std::size_t ours = 0, theirs = 0;
  bench_pair::Paired_timing pair;
  for (auto _ : state) {
    pair.run(
        [&] {
          const JSON_object tree(text);
          benchmark::DoNotOptimize(tree.size());
          if (ours == 0)
            ours = feature_count(tree);
        },
        [&] {
          const simdjson::dom::element tree = parse_simdjson(parser, padded, state);
          benchmark::DoNotOptimize(tree);
          if (theirs == 0)
            theirs = feature_count(tree);
        });
  }
  if (ours != theirs || ours == 0)
    state.SkipWithError("the two trees hold different features");
  pair.report(state, static_cast<double>(text.size()));
}
BENCHMARK(BM_paired_value_tree_build_simdjson)->Apply(documents);

// The same reads as the value tree's walk, from simdjson's tree. Each array
// is held by name: a range over a result's value() would outlive the result
// that holds it.
double walk_simdjson(simdjson::dom::parser& parser, const simdjson::padded_string& padded,
                     benchmark::State& state)
{
  const simdjson::dom::element tree = parse_simdjson(parser, padded, state);
  double sum = 0;
  const simdjson::dom::array features = tree["features"].get_array().value();
  for (simdjson::dom::element feature : features) {
    const simdjson::dom::element attributes = feature["attributes"].value();
    sum += static_cast<double>(attributes["OBJECTID"].get_int64().value()) +
           attributes["AREA_M2"].get_double().value() +
           static_cast<double>(attributes["OWNER"].get_string().value().size());
    const simdjson::dom::array rings = feature["geometry"]["rings"].get_array().value();
    for (simdjson::dom::element ring : rings) {
      const simdjson::dom::array pairs = ring.get_array().value();
      for (simdjson::dom::element pair : pairs) {
        const simdjson::dom::array xy = pair.get_array().value();
        sum += xy.at(0).get_double().value() + xy.at(1).get_double().value();
      }
    }
  }
  return sum;
}

void BM_value_tree_walk_simdjson(benchmark::State& state)
{
  const std::string& text = document_of(state);
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state)
    benchmark::DoNotOptimize(walk_simdjson(parser, padded, state));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_value_tree_walk_simdjson)->Apply(documents);

// Building, walking and releasing both trees in one loop; both walks must
// reach the same sum.
void BM_paired_value_tree_walk_simdjson(benchmark::State& state)
{
  const std::string& text = document_of(state);
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  double ours = 0, theirs = 0;
  bench_pair::Paired_timing pair;
  for (auto _ : state)
    pair.run([&] { ours = walk_value_tree<false>(text); },
             [&] { theirs = walk_simdjson(parser, padded, state); });
  if (ours != theirs)
    state.SkipWithError("the two walks read different values");
  pair.report(state, static_cast<double>(text.size()));
}
BENCHMARK(BM_paired_value_tree_walk_simdjson)->Apply(documents);
#endif

} // namespace
