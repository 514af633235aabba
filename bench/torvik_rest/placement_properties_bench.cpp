// Reading and writing 10,000 full label placement documents (every member
// off its default, so that every member is read and written), beside
// RapidJSON: its DOM parse plus a walk that reads the same members into a
// plain struct, and its Writer producing the same text from that struct.
// The peer's struct, walk and writer are made from the same member lists as
// our classes, so both sides read and write exactly the same members; the
// set-up checks that both write the same text.
#include "torvik_rest/quorin_label_placement_properties.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest;
using namespace Wexo_ostrel::Torvik_rest::CIM;

namespace {

// One iteration of every benchmark below covers all these documents, so a reported time is for
// 10,000 documents, not for one.
constexpr int document_count = 10000;

// A document with every member off its default; i varies the numbers.
std::string make_document(int i)
{
  // Only five values depend on i. For i = 10 the feature type is value 1, the primary offset 2.25
  // + 2 = 4.25, the label priority 10 and the feature weight 50 + 3 = 53. The fractions used here,
  // such as .25, .5 and .75, are exact in binary, so they have short decimal forms.
  Quorin_label_placement_properties p;
  p.set_can_stack_label(false);
  p.set_avoid_polygon_holes(false);
  p.set_repeat_label(true);
  p.set_background_label(true);
  p.set_connection_type(connection_minimize_labels);
  p.set_feature_type(static_cast<Quorin_feature_type>(i % 3));
  p.set_line_placement_method(line_centered_curved_on_line);
  p.set_primary_offset(2.25 + (i % 8));
  p.set_primary_offset_unit(unit_mm);
  p.set_label_priority(i % 100);
  p.set_feature_weight(50 + i % 7);
  p.set_minimum_repetition_interval(120.5);
  p.set_font_width_reduction_limit(80.25);
  p.set_dictionary_name("abbreviations");
  p.set_truncation_marker_character("~");
  p.set_thinning_distance(0.75);
  p.set_thinning_distance_unit(unit_point);
  Quorin_offset_along_line_properties along;
  along.set_distance(12.5);
  along.set_distance_unit(unit_map);
  along.set_use_line_direction(false);
  p.set_offset_along_line_properties(along);
  Quorin_external_zone_priorities zones;
  zones.set_above_right(9);
  zones.set_below_left(2);
  p.set_polygon_external_zones(zones);
  Quorin_internal_zone_priorities inside;
  inside.set_center(3);
  inside.set_above_left(1);
  p.set_polygon_internal_zones(inside);
  Quorin_rotation_properties rotation;
  rotation.set_enable(true);
  rotation.set_rotation_field("ANGLE");
  p.set_rotation_properties(rotation);
  Quorin_label_stacking_properties stacking;
  stacking.set_maximum_number_of_lines(4);
  Quorin_stacking_separator space;
  space.set_separator(" ");
  Quorin_stacking_separator comma;
  comma.set_separator(",");
  comma.set_visible(true);
  stacking.set_separators({space, comma});
  p.set_label_stacking_properties(stacking);
  Quorin_strategy_priorities strategy;
  strategy.set_overrun(5);
  p.set_strategy_priorities(strategy);
  Common::JSON_string_writer writer;
  to_JSON(p, writer);
  return writer.get_JSON_string();
}

// The texts are made on the first call and kept until the program ends, so references to them stay
// valid. Callers fetch them before their timing loop, which keeps the making of them out of the
// figures.
const std::vector<std::string>& documents()
{
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    for (int i = 0; i < document_count; ++i)
      out.push_back(make_document(i));
    return out;
  }();
  return all;
}

// Fills the input of the write benchmark by reading the shared texts back with our own reader,
// once, on the first call.
const std::vector<Quorin_label_placement_properties>& objects()
{
  static const std::vector<Quorin_label_placement_properties> all = [] {
    std::vector<Quorin_label_placement_properties> out;
    for (const std::string& text : documents()) {
      Common::JSON_parser parser(text);
      out.push_back(from_JSON<Quorin_label_placement_properties>(parser));
    }
    return out;
  }();
  return all;
}

// Adds up the lengths anew on each call, so it is called after the timing loop. All four
// benchmarks use this one sum, which makes their bytes per second comparable.
std::size_t total_bytes()
{
  std::size_t n = 0;
  for (const std::string& text : documents())
    n += text.size();
  return n;
}

// One parser serves all documents, as one tree does on the peer's side. Each object is also
// destroyed inside the loop, so the time includes freeing it.
void BM_ours_read(benchmark::State& state)
{
  const auto& texts = documents();
  Common::JSON_parser parser;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      // The parser starts without a text, so it has to be given one before from_JSON runs.
      parser.reset_parser(text);
      auto object = from_JSON<Quorin_label_placement_properties>(parser);
      benchmark::DoNotOptimize(object);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}
BENCHMARK(BM_ours_read)->Unit(benchmark::kMillisecond);

// The string travels in a circle: moved out of the writer as the finished text, then handed back
// by move for the next document. After the second move its content must not be relied on, so
// DoNotOptimize looks at it before that.
void BM_ours_write(benchmark::State& state)
{
  const auto& all = objects();
  Common::JSON_string_writer writer;
  std::string text;
  for (auto _ : state) {
    for (const auto& object : all) {
      writer.reset();
      to_JSON(object, writer);
      writer.move_JSON_to_string(text);
      benchmark::DoNotOptimize(text.data());
      writer.reset(std::move(text));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}
BENCHMARK(BM_ours_write)->Unit(benchmark::kMillisecond);

#if defined(GAVLIN_BENCH_HAVE_RAPIDJSON)

// The peer's plain structs, one per class, with the same members.
template <class C>
struct Peer;
// Maps a member type of our classes to the type the peer stores. Scalars, strings and enums map to
// themselves; the specializations below replace nested classes by their Peer. These must come
// before the structs that use them, since a specialization may not follow its first implicit use.
template <class T>
struct Peer_of {
  using type = T;
};
template <class T>
using Peer_field = typename Peer_of<T>::type;
#define PEER_OF_(C)                                                                                \
  template <>                                                                                      \
  struct Peer_of<C> {                                                                              \
    using type = Peer<C>;                                                                          \
  };
PEER_OF_(Quorin_external_zone_priorities)
PEER_OF_(Quorin_internal_zone_priorities)
PEER_OF_(Quorin_strategy_priorities)
PEER_OF_(Quorin_offset_along_line_properties)
PEER_OF_(Quorin_rotation_properties)
PEER_OF_(Quorin_stacking_separator)
PEER_OF_(Quorin_label_stacking_properties)
template <>
struct Peer_of<Quorin_stacking_separators> {
  using type = std::vector<Peer<Quorin_stacking_separator>>;
};

// The member lists call their macro with type, name, key and fallback. Here the fallback becomes
// the field's initializer, so a member absent from a document keeps its default.
#define PEER_FIELD_(type, name, key, fallback) Peer_field<type> name{fallback};
// MEMBERS is itself the name of a list macro, which applies PEER_FIELD_ to each of its entries. A
// member added to a list thus reaches the struct, the lookup table and the writer together.
#define PEER_STRUCT_(C, MEMBERS)                                                                   \
  template <>                                                                                      \
  struct Peer<C> {                                                                                 \
    static constexpr const char* type_name = C::JSON_type_name;                                    \
    MEMBERS(PEER_FIELD_)                                                                           \
  };
// Nested classes come first, because a struct that holds another by value needs the complete type.
PEER_STRUCT_(Quorin_external_zone_priorities, TORVIK_REST_EXTERNAL_ZONE_MEMBERS_)
PEER_STRUCT_(Quorin_internal_zone_priorities, TORVIK_REST_INTERNAL_ZONE_MEMBERS_)
PEER_STRUCT_(Quorin_strategy_priorities, TORVIK_REST_STRATEGY_MEMBERS_)
PEER_STRUCT_(Quorin_offset_along_line_properties, TORVIK_REST_OFFSET_ALONG_LINE_MEMBERS_)
PEER_STRUCT_(Quorin_rotation_properties, TORVIK_REST_ROTATION_MEMBERS_)
PEER_STRUCT_(Quorin_stacking_separator, TORVIK_REST_SEPARATOR_MEMBERS_)
PEER_STRUCT_(Quorin_label_stacking_properties, TORVIK_REST_STACKING_MEMBERS_)
PEER_STRUCT_(Quorin_label_placement_properties, TORVIK_REST_PLACEMENT_MEMBERS_)

template <class S>
S peer_read(const rapidjson::Value& object);

// A non-const reference binds only to its exact type, so the field's type alone picks the
// overload, with no conversion between bool, integer and double. Anything else falls to the
// templates below.
void peer_value(const rapidjson::Value& v, bool& out)
{
  out = v.GetBool();
}
void peer_value(const rapidjson::Value& v, std::int32_t& out)
{
  out = v.GetInt();
}
// GetDouble takes any JSON number, so a double field also reads a value written without a
// fraction, such as 3.
void peer_value(const rapidjson::Value& v, double& out)
{
  out = v.GetDouble();
}
// Copies the characters, since the value belongs to a tree that is parsed over for the next
// document. Passing the length keeps embedded null characters.
void peer_value(const rapidjson::Value& v, std::string& out)
{
  out.assign(v.GetString(), v.GetStringLength());
}
// The branch not taken is never instantiated, so no lookup table is needed for an enum and no
// literal conversion for a struct.
template <class T>
void peer_value(const rapidjson::Value& v, T& out)
{
  if constexpr (std::is_enum<T>::value)
    out = enum_from_literal<T>(v.GetString(), v.GetStringLength());
  else
    out = peer_read<T>(v);
}
// Null elements are dropped: an array of object, null, object gives two elements. Clearing first
// means that a repeated key replaces the earlier array rather than extending it.
template <class T>
void peer_value(const rapidjson::Value& v, std::vector<T>& out)
{
  out.clear();
  for (const auto& element : v.GetArray())
    if (!element.IsNull())
      out.push_back(peer_read<T>(element));
}

// The walk: each member's key looked up in a sorted table.
template <class S>
struct Peer_entry {
  // A view, not a copy: the characters of the key must outlive the table.
  std::string_view key;
  void (*read)(S&, const rapidjson::Value&);
};
template <class S>
struct Peer_table {
  explicit Peer_table(std::vector<Peer_entry<S>> e) : entries(std::move(e))
  {
    // find() searches by halves and depends on this order; the member lists may then stay in any
    // order.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.key < b.key; });
  }
  const Peer_entry<S>* find(std::string_view key) const
  {
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& e, std::string_view k) { return e.key < k; });
    // lower_bound gives the first key not less than the one sought, which may be another key: with
    // "a" and "c" stored, "b" lands on "c". Hence the test for equality, and null for an unknown
    // key.
    return it != entries.end() && it->key == key ? &*it : nullptr;
  }
  std::vector<Peer_entry<S>> entries;
};
template <class S>
const Peer_table<S>& peer_table();

// The lambda captures nothing, so it converts to the plain function pointer of Peer_entry. S is
// the alias that PEER_TABLE_ declares, and the closing comma separates the entries of its braced
// list.
#define PEER_ENTRY_(type, name, key, fallback)                                                     \
  Peer_entry<S>{key, [](S& o, const rapidjson::Value& v) { peer_value(v, o.name); }},
// The table is built on the first call for its class and kept from then on.
#define PEER_TABLE_(C, MEMBERS)                                                                    \
  template <>                                                                                      \
  const Peer_table<Peer<C>>& peer_table<Peer<C>>()                                                 \
  {                                                                                                \
    using S = Peer<C>;                                                                             \
    static const Peer_table<S> table({MEMBERS(PEER_ENTRY_)});                                      \
    return table;                                                                                  \
  }
PEER_TABLE_(Quorin_external_zone_priorities, TORVIK_REST_EXTERNAL_ZONE_MEMBERS_)
PEER_TABLE_(Quorin_internal_zone_priorities, TORVIK_REST_INTERNAL_ZONE_MEMBERS_)
PEER_TABLE_(Quorin_strategy_priorities, TORVIK_REST_STRATEGY_MEMBERS_)
PEER_TABLE_(Quorin_offset_along_line_properties, TORVIK_REST_OFFSET_ALONG_LINE_MEMBERS_)
PEER_TABLE_(Quorin_rotation_properties, TORVIK_REST_ROTATION_MEMBERS_)
PEER_TABLE_(Quorin_stacking_separator, TORVIK_REST_SEPARATOR_MEMBERS_)
PEER_TABLE_(Quorin_label_stacking_properties, TORVIK_REST_STACKING_MEMBERS_)
PEER_TABLE_(Quorin_label_placement_properties, TORVIK_REST_PLACEMENT_MEMBERS_)

template <class S>
S peer_read(const rapidjson::Value& object)
{
  // Begins with every member at its fallback. Absent and null members leave it so, and keys not in
  // the table are passed over.
  S out;
  const auto& table = peer_table<S>();
  for (const auto& member : object.GetObject()) {
    const std::string_view key(member.name.GetString(), member.name.GetStringLength());
    if (key == "type" || member.value.IsNull())
      continue;
    if (const auto* entry = table.find(key))
      entry->read(out, member.value);
  }
  return out;
}

using Peer_writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Declared ahead because peer_write and the object writers call each other for nested objects.
template <class S>
void peer_write_object(Peer_writer& w, const S& o);

// A bool or number equal to its fallback is left out, key included. The comparison is exact, for
// doubles too.
void peer_write(Peer_writer& w, const char* key, bool v, bool fallback)
{
  if (v != fallback) {
    w.Key(key);
    w.Bool(v);
  }
}
void peer_write(Peer_writer& w, const char* key, std::int32_t v, std::int32_t fallback)
{
  if (v != fallback) {
    w.Key(key);
    w.Int(v);
  }
}
void peer_write(Peer_writer& w, const char* key, double v, double fallback)
{
  if (v != fallback) {
    w.Key(key);
    w.Double(v);
  }
}
// Unlike a number, a string equal to a non-empty fallback is still written; it is left out only
// when both are empty.
void peer_write(Peer_writer& w, const char* key, const std::string& v, const std::string& fallback)
{
  if (!v.empty() || !fallback.empty()) {
    w.Key(key);
    w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
  }
}
// Enums and nested objects are written even at their defaults, so the fallback goes unnamed.
template <class T>
void peer_write(Peer_writer& w, const char* key, const T& v, const T&)
{
  w.Key(key);
  if constexpr (std::is_enum<T>::value) {
    const std::string& literal = enum_literal(v);
    w.String(literal.data(), static_cast<rapidjson::SizeType>(literal.size()));
  } else
    peer_write_object(w, v);
}
// An empty array is left out with its key.
template <class T>
void peer_write(Peer_writer& w, const char* key, const std::vector<T>& v, const std::vector<T>&)
{
  if (v.empty())
    return;
  w.Key(key);
  w.StartArray();
  for (const T& element : v)
    peer_write_object(w, element);
  w.EndArray();
}

// Building the fallback as the field's own type makes both arguments agree, so an integer constant
// given for a double member still selects the double overload.
#define PEER_WRITE_(type, name, key, fallback)                                                     \
  peer_write(w, key, o.name, Peer_field<type>{fallback});
// Writes "type" first, then the members in list order. That order matters, as the set-up compares
// whole texts.
#define PEER_WRITER_(C, MEMBERS)                                                                   \
  template <>                                                                                      \
  void peer_write_object<Peer<C>>(Peer_writer & w, const Peer<C>& o)                               \
  {                                                                                                \
    w.StartObject();                                                                               \
    w.Key("type");                                                                                 \
    w.String(Peer<C>::type_name);                                                                  \
    MEMBERS(PEER_WRITE_)                                                                           \
    w.EndObject();                                                                                 \
  }
// Nested classes again come first: their specializations have to be declared before an outer
// writer uses them.
PEER_WRITER_(Quorin_external_zone_priorities, TORVIK_REST_EXTERNAL_ZONE_MEMBERS_)
PEER_WRITER_(Quorin_internal_zone_priorities, TORVIK_REST_INTERNAL_ZONE_MEMBERS_)
PEER_WRITER_(Quorin_strategy_priorities, TORVIK_REST_STRATEGY_MEMBERS_)
PEER_WRITER_(Quorin_offset_along_line_properties, TORVIK_REST_OFFSET_ALONG_LINE_MEMBERS_)
PEER_WRITER_(Quorin_rotation_properties, TORVIK_REST_ROTATION_MEMBERS_)
PEER_WRITER_(Quorin_stacking_separator, TORVIK_REST_SEPARATOR_MEMBERS_)
PEER_WRITER_(Quorin_label_stacking_properties, TORVIK_REST_STACKING_MEMBERS_)
PEER_WRITER_(Quorin_label_placement_properties, TORVIK_REST_PLACEMENT_MEMBERS_)

using Peer_placement = Peer<Quorin_label_placement_properties>;

// Full precision makes RapidJSON round each double correctly; its default parsing is faster but
// may be off in the last digits. The result owns its data, so the tree can be reused at once.
Peer_placement peer_parse(rapidjson::Document& tree, const std::string& text)
{
  tree.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
  return peer_read<Peer_placement>(tree);
}

// Parses all documents once, then writes the first one back and compares it with our text,
// aborting the run on a difference.
const std::vector<Peer_placement>& peer_objects()
{
  static const std::vector<Peer_placement> all = [] {
    std::vector<Peer_placement> out;
    rapidjson::Document tree;
    for (const std::string& text : documents())
      out.push_back(peer_parse(tree, text));
    // Both sides must write the same text, or the figures compare
    // different work.
    rapidjson::StringBuffer buffer;
    Peer_writer writer(buffer);
    peer_write_object(writer, out.front());
    if (documents().front() != buffer.GetString()) {
      std::cerr << "the peer writes another text:\n"
                << documents().front() << "\n"
                << buffer.GetString() << "\n";
      std::abort();
    }
    return out;
  }();
  return all;
}

void BM_rapidjson_read(benchmark::State& state)
{
  const auto& texts = documents();
  // Called for its effects, not its result: the comparison of texts runs, and the lookup tables
  // are built before timing starts.
  peer_objects();
  rapidjson::Document tree;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto object = peer_parse(tree, text);
      benchmark::DoNotOptimize(object);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}
BENCHMARK(BM_rapidjson_read)->Unit(benchmark::kMillisecond);

void BM_rapidjson_write(benchmark::State& state)
{
  const auto& all = peer_objects();
  rapidjson::StringBuffer buffer;
  std::string text;
  for (auto _ : state) {
    for (const auto& object : all) {
      // Clear empties the buffer but keeps its memory for the next document. The Writer is made
      // anew because one Writer produces one complete root value.
      buffer.Clear();
      Peer_writer writer(buffer);
      peer_write_object(writer, object);
      // Copies the output so that this side, too, ends with the text in a std::string; the copy is
      // part of the measured time.
      text.assign(buffer.GetString(), buffer.GetSize());
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}
BENCHMARK(BM_rapidjson_write)->Unit(benchmark::kMillisecond);

#endif

} // namespace
