// Evaluation of complete readings into candidates, the parser's property
// set and parameter list, the order and cut of find_address, the extent
// filter, the settings read at construction and the reverse search's
// refusals, over grammars built in code.
#include "parser_test_support.h"

#include "engine/index/data_manager.h"
#include "engine/index/dictionary.h"
#include "engine/parser_property_set.h"
#include "engine/result_matcher.h"
#include "engine/virtual_row.h"
#include "geocoding/geocode_exceptions.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using parser_test::Locator;
using parser_test::readings;

// With the default rank of 0, candidates of equal score are ordered by their text alone, which the
// tests below rely on for readable expectations.
std::shared_ptr<Candidate> candidate(double score, const std::wstring& text = L"", double rank = 0)
{
  auto c = std::make_shared<Candidate>();
  c->set_score(score);
  c->set_text(text);
  c->set_rank(rank);
  return c;
}

// A value that ignores what was parsed, so a test can fix the score and text a reading yields
// without building an index.
Virtual_value* constant(Variant v)
{
  return new Virtual_value_variant(std::move(v));
}

// Counts its evaluations.
class Counting_value final : public Virtual_value_impl<Counting_value> {
public:
  // The count lives in the test, because the value itself is handed to the grammar and is out of
  // the test's reach by the time the evaluations are compared.
  explicit Counting_value(int* count) : count_(count) {}
  bool get_value(Variant& v) override
  {
    ++*count_;
    v = Variant(candidate(1.0, L"counted"));
    return true;
  }
  // Reports that there is no text, without raising the count, so only evaluations that ask for a
  // variant are counted.
  bool get_value(std::wstring& t) override
  {
    t.clear();
    return false;
  }

private:
  int* count_;
};

// Top = $A followed by the symbols; returns the alternative.
struct One_input {
  // The locator must be declared first: top and a are references obtained from it, and members are
  // initialised in the order of their declaration.
  Locator l;
  Symbol& top = l.non_terminal("Top");
  Symbol& a = l.input("A");
  One_input() { l.config->grammar().start = &top; }
  Alternative& alternative(std::vector<const Symbol*> symbols)
  {
    // Since $A is put in front, positions in a value shift by one: "_1" is $A and "_2" is the
    // first symbol the caller passed.
    symbols.insert(symbols.begin(), &a);
    return l.alternative(top, symbols);
  }
};

TEST(Parser_evaluation, candidates_of_the_start_symbol)
{
  One_input g;
  Locator::evaluate(g.alternative({&g.l.terminal(L"X")}), constant(Variant(candidate(1.0, L"x"))),
                    "StreetName");
  Locator::evaluate(g.alternative({&g.l.terminal(L"Y")}), constant(Variant(candidate(0.5, L"y"))));
  auto parser = g.l.parser();
  Candidate_list out;
  parser->find_address({{"A", "X"}}, false, false, nullptr, out);
  ASSERT_EQ(out.size(), 1u);
  Variant type;
  ASSERT_TRUE(out[0]->get_properties()->get_property("Addr_type", type));
  EXPECT_EQ(type.get_text(), L"StreetName");
  // The same list is passed again while it still holds the first answer. A size of one therefore
  // also shows that find_address replaces the contents instead of adding to them.
  parser->find_address({{"A", "Y"}}, false, false, nullptr, out);
  ASSERT_EQ(out.size(), 1u);
  // Without a type the candidate has no value of that name.
  type = Variant();
  out[0]->get_properties()->get_property("Addr_type", type);
  EXPECT_EQ(type.type(), Variant_type::empty);
}

TEST(Parser_evaluation, frames_inherit_a_single_child_and_evaluate_once)
{
  One_input g;
  Symbol& single = g.l.non_terminal("Single");
  Symbol& twice = g.l.non_terminal("Twice");
  Symbol& leaf = g.l.non_terminal("Leaf");
  Symbol& x = g.l.terminal(L"X");
  // Declared outside the grammar and read after the search. Both the observer's calls and the
  // search itself need Leaf's value, and together they may raise this only once.
  int evaluations = 0;
  Locator::evaluate(g.l.alternative(leaf, {&x}), new Counting_value(&evaluations));
  g.l.alternative(single, {&leaf});
  g.l.alternative(twice, {&leaf, &leaf});
  // Top's value is its second symbol's: the candidate Single passes on, or
  // the raw text of Twice, which has no value of its own.
  Locator::evaluate(g.alternative({&single}), new Virtual_value_component("_2", Variant()));
  Locator::evaluate(g.alternative({&twice}), new Virtual_value_component("_2", Variant()));
  auto parser = g.l.parser();
  Parser* p = parser.get();
  std::vector<Variant> values;
  // The observer runs on a complete reading, while the parse stack is still there to be queried.
  // Entry 1 is the frame of the start symbol. Asking twice must return the same object, which
  // shows that the result is stored with the entry and not computed again. A failing ASSERT only
  // leaves the lambda, so the checks on the size of values after the search are what stop the
  // test.
  parser->set_parse_observer([&](const Parser&) {
    Parser_state_result* r = nullptr;
    ASSERT_TRUE(p->get_node_result(1, &r));
    Parser_state_result* again = nullptr;
    ASSERT_TRUE(p->get_node_result(1, &again));
    EXPECT_EQ(r, again);
    values.push_back(r->value);
  });
  Candidate_list out;
  parser->find_address({{"A", "X"}}, false, false, nullptr, out);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].type(), Variant_type::candidate);
  EXPECT_EQ(evaluations, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->get_text(), L"counted");

  values.clear();
  // Two leaves now match, so the reading goes through Twice. That frame has more than one child
  // and no value of its own, so nothing is inherited and its raw text stands in, with both blanks.
  // A text is not a candidate, which is why the search finds nothing.
  parser->find_address({{"A", "X  X"}}, false, false, nullptr, out);
  ASSERT_EQ(values.size(), 1u);
  // The text of the child from where the step before it ended.
  EXPECT_EQ(values[0].get_text(), L"X  X");
  EXPECT_TRUE(out.empty());
}

TEST(Parser_evaluation, parsed_terminals_and_property_names)
{
  One_input g;
  Symbol& x = g.l.terminal(L"X");
  Symbol& y = g.l.terminal(L"Y");
  // The alternative is $A, X, Y, so "_3" names Y.
  Locator::evaluate(g.alternative({&x, &y}), new Virtual_value_component("_3", Variant()));
  auto parser = g.l.parser();
  Parser* p = parser.get();
  Variant third;
  std::vector<std::pair<std::string, bool>> reads;
  parser->set_parse_observer([&](const Parser& seen) {
    Parser_state_result* r = nullptr;
    ASSERT_TRUE(p->get_node_result(1, &r));
    third = r->value;
    // Names read against the closing entry of Top's frame.
    Property_set_impl inner;
    // Put into the inner set to show that a plain name, though present there, still makes
    // get_property return false in the reads below.
    inner.set_property("Letter", Variant(true));
    Parser_property_set set(&inner);
    // The state must be set before any positional name can be read. A frame's next is one past its
    // closing entry, hence the subtraction.
    set.set_parser_state(p, static_cast<std::uint32_t>(seen.stack()[1].next - 1));
    // Positions count from 1, so "_0" and "_-1" name nothing, and "_x" is no number; these are
    // answered with false and not with an exception. "_2" is X, the first symbol after $A.
    for (const char* name : {"_0", "_-1", "_x", "Letter", "_2"}) {
      Variant v;
      reads.emplace_back(name, set.get_property(name, v));
    }
    Variant v;
    // A plain name is written through to the inner set. Positional names stand for parsed symbols
    // and cannot be written, and an unknown name that begins with a dot raises an error even on
    // reading.
    set.set_property("Written", Variant(1));
    EXPECT_TRUE(inner.get_property("Written", v));
    EXPECT_THROW(set.set_property("_1", Variant(1)), Common::Internal_error_exception);
    EXPECT_THROW(set.get_property(".Nowhere", v), Common::Internal_error_exception);
  });
  Candidate_list out;
  parser->find_address({{"A", "X   Y"}}, false, false, nullptr, out);
  // The raw text keeps the blanks before the symbol.
  EXPECT_EQ(third.get_text(), L"   Y");
  const std::vector<std::pair<std::string, bool>> expected = {
      {"_0", false}, {"_-1", false}, {"_x", false}, {"Letter", false}, {"_2", true}};
  EXPECT_EQ(reads, expected);

  // The name is well formed, but with no parser state there is no frame to look it up in, so this
  // is an error and not a plain false.
  Parser_property_set unbound;
  Variant v;
  EXPECT_THROW(unbound.get_property("_1", v), Common::Internal_error_exception);
}

TEST(Parser_evaluation, conditional_alternatives_by_best_score)
{
  // X can be read directly, with the given score, or through Later, whose alternative is
  // conditional. Later's reading is dropped once the best score reaches the threshold, equality
  // included: 0.8 against 0.8 leaves one reading, 0.75 leaves two. A negative threshold falls back
  // on the minimum match score, a percentage: 90 means 0.9, so 0.85 still lets Later through,
  // while with a minimum of 85 it does not.
  struct Case {
    double first_score;
    double threshold;
    double minimum;
    std::size_t readings;
  } cases[] = {
      {0.85, 0.8, 90, 1}, {0.8, 0.8, 90, 1},   {0.75, 0.8, 90, 2},
      {0.9, -1.0, 90, 1}, {0.85, -1.0, 90, 2}, {0.85, -1.0, 85, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first_score) + " " + std::to_string(c.threshold));
    // A new grammar for each case, because the parser takes its settings when it is constructed.
    One_input g;
    g.l.set("MinimumMatchScore", Variant(c.minimum));
    Symbol& x = g.l.terminal(L"X");
    Locator::evaluate(g.alternative({&x}), constant(Variant(candidate(c.first_score))));
    Symbol& later = g.l.non_terminal("Later");
    Alternative& conditional = g.l.alternative(later, {&x});
    conditional.conditional = true;
    conditional.threshold = c.threshold;
    // Added after the scored alternative. The condition compares against the best score found so
    // far, so the reading that supplies the score has to come first.
    g.alternative({&later});
    auto parser = g.l.parser();
    EXPECT_EQ(readings(*parser, {{"A", "X"}}).size(), c.readings);
  }
}

TEST(Parser_search, order_and_cut_of_the_candidates)
{
  One_input g;
  g.l.set("MaxCandidates", Variant(3));
  // One reading may yield several candidates at once, here as a variant holding a list. The first
  // three enter freely, 0.9 comes while the list holds three, and 1.0 finds four there but beats
  // the best. So five candidates reach the final sort, which must run before the cut to three for
  // "a", "b" and "c" to be the ones left.
  std::vector<Variant> five;
  // In an order the list admits them all: once it holds more than three it
  // refuses scores below its best.
  for (const auto& c : {candidate(0.7, L"d"), candidate(0.5, L"e"), candidate(0.8, L"c"),
                        candidate(0.9, L"b"), candidate(1.0, L"a")})
    five.emplace_back(c);
  Locator::evaluate(g.alternative({&g.l.terminal(L"X")}), constant(Variant(std::move(five))));
  auto parser = g.l.parser();
  EXPECT_EQ(parser->max_candidates(), 3u);
  Candidate_list out;
  parser->find_address({{"A", "X"}}, false, false, nullptr, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0]->get_text(), L"a");
  EXPECT_EQ(out[1]->get_text(), L"b");
  EXPECT_EQ(out[2]->get_text(), L"c");
}

TEST(Parser_search, sort_keys_and_values_that_are_not_numbers)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // These two agree in score, rank and text, so only comparing the pointers can tell them apart
  // after the sort.
  auto first_equal = candidate(0.8, L"same", 1);
  auto second_equal = candidate(0.8, L"same", 1);
  Candidate_list list = {candidate(nan, L"nan"),
                         candidate(0.8, L"zz", 1),
                         second_equal,
                         candidate(0.8, L"aa", 2),
                         candidate(1.0, L"top", 5),
                         candidate(nan, L"nan2"),
                         candidate(0.8, L"rank", nan),
                         first_equal};
  // Equal score, rank and text keep their order.
  std::swap(list[2], list[7]);
  Candidate_list lower = list;
  // Score decides first, so "top" leads in spite of rank 5. Among the scores of 0.8 the lower rank
  // wins, then the text: "same" precedes "zz" at rank 1, and "aa" follows at rank 2. A rank that
  // is not a number comes after the real ranks, and a score that is not a number comes after all
  // real scores.
  sort_found_candidates(lower, true);
  std::vector<std::wstring> texts;
  for (const auto& c : lower)
    texts.push_back(c->get_text());
  const std::vector<std::wstring> expected = {L"top", L"same", L"same", L"zz",
                                              L"aa",  L"rank", L"nan",  L"nan2"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(lower[1], first_equal);
  EXPECT_EQ(lower[2], second_equal);

  // Higher rank first when the ranking order says so.
  Candidate_list higher = {candidate(0.8, L"r1", 1), candidate(0.8, L"r2", 2)};
  sort_found_candidates(higher, false);
  EXPECT_EQ(higher[0]->get_text(), L"r2");

  // Many values that are not numbers keep the sort well defined.
  Candidate_list many;
  // Every third score is not a number. A plain comparison would call such a value equivalent to
  // every other one, which breaks the strict weak ordering std::sort requires and makes its
  // behaviour undefined.
  for (int i = 0; i < 200; ++i)
    many.push_back(
        candidate(i % 3 == 0 ? nan : i / 100.0, std::wstring(1, wchar_t(L'a' + i % 26))));
  sort_found_candidates(many, true);
  for (std::size_t i = 1; i < many.size(); ++i) {
    const double a = many[i - 1]->get_score();
    const double b = many[i]->get_score();
    // Holds for each neighbouring pair if the scores fall and the values that are not numbers form
    // one block at the end: none of them may stand before a real score.
    EXPECT_TRUE(std::isnan(b) || (!std::isnan(a) && a >= b)) << i;
  }
}

std::shared_ptr<Geometry::Geometry> line(double x0, double y0, double x1, double y1)
{
  auto l = std::make_shared<Geometry::Polyline>();
  l->start_path(x0, y0);
  l->line_to(x1, y1);
  return l;
}

TEST(Parser_search, extent_filter)
{
  const auto wgs = Geometry::Spatial_reference::create(4326);
  // A projected reference, in which x is a plain distance and must not be wrapped by 360.
  const auto utm = Geometry::Spatial_reference::create(32618);
  const auto world = std::make_shared<Geometry::Envelope>(-180, -90, 180, 90);
  const auto east = std::make_shared<Geometry::Envelope>(0, -90, 180, 90);
  const auto box = std::make_shared<Geometry::Envelope>(0, 0, 10, 10);
  auto point = [](double x, double y) { return std::make_shared<Geometry::Point>(x, y); };
  // In the geographic reference a geometry that misses the extent is tried again one turn away.
  // For the world, x 190 becomes -170 and -190 becomes 170, both inside. The eastern half takes
  // the line from -300 to -290 as 60 to 70, but the one from -660 only gets to -300 and stays
  // outside. Edges count as inside. No extent lets everything pass, while an extent rejects a
  // missing or an empty geometry.
  struct Case {
    const char* what;
    std::shared_ptr<Geometry::Envelope> extent;
    std::shared_ptr<Geometry::Spatial_reference> reference;
    std::shared_ptr<Geometry::Geometry> geometry;
    bool passes;
  } cases[] = {
      {"no extent", nullptr, wgs, point(500, 500), true},
      {"a point inside", box, utm, point(5, 5), true},
      {"a point on the edge", box, utm, point(10, 5), true},
      {"a point outside", box, utm, point(11, 5), false},
      {"x 190 is -170 in a geographic reference", world, wgs, point(190, 0), true},
      {"but not without the wrap", world, utm, point(190, 0), false},
      {"an extent east of 0 rejects x 190", east, wgs, point(190, 0), false},
      {"a line touching the lower edge", box, utm, line(2, -5, 4, 0), true},
      {"a line below the extent", box, utm, line(2, -5, 4, -1), false},
      {"a line one turn west", east, wgs, line(-300, 0, -290, 1), true},
      {"a line two turns away", east, wgs, line(-660, 0, -650, 1), false},
      {"a geographic line past 180 is tried one turn back", world, wgs, line(185, 0, 190, 1), true},
      {"a point west of -180 is tried one turn east", world, wgs, point(-190, 0), true},
      {"an empty geometry", box, utm, std::make_shared<Geometry::Point>(), false},
      {"no geometry", box, utm, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Envelope_filter(c.extent, c.reference).filter(c.geometry), c.passes);
  }
}

TEST(Parser_construction, settings_and_their_defaults)
{
  // Zero and negative settings mean the defaults of 200 and 20; from 1 upwards the value is used
  // as given.
  struct Case {
    std::int32_t max_candidates, max_perfect;
    std::uint32_t candidates, perfect;
  } cases[] = {{0, 0, 200, 20}, {-3, -1, 200, 20}, {1, 1, 1, 1}, {50, 7, 50, 7}};
  for (const Case& c : cases) {
    Locator l;
    l.set("MaxCandidates", Variant(c.max_candidates));
    l.set("MaxPerfectCandidates", Variant(c.max_perfect));
    const auto parser = l.parser();
    EXPECT_EQ(parser->max_candidates(), c.candidates);
    EXPECT_EQ(parser->max_perfect_candidates(), c.perfect);
  }
  Locator defaults;
  const auto parser = defaults.parser();
  EXPECT_EQ(parser->minimum_match_score(), 90.0);
  EXPECT_EQ(parser->spelling_sensitivity(), 80.0);
  EXPECT_EQ(parser->max_candidates(), 200u);
  // No top symbol for a multi-line address.
  Candidate_list out;
  // This locator has no start symbol, so the search must fail with an exception and not return an
  // empty list.
  EXPECT_THROW(parser->find_address({{"A", "X"}}, false, false, nullptr, out),
               Required_field_missing_exception);
}

TEST(Parser_construction, typed_property_reads)
{
  Property_set_impl set;
  set.set_property("real", Variant(2.9));
  set.set_property("negative", Variant(-2.9));
  set.set_property("digits", Variant(L"42"));
  set.set_property("flag", Variant(true));
  set.set_property("half", Variant(0.5));
  // Reals are cut towards zero, so -2.9 gives -2 and not -3. Text is read as a number, true counts
  // as 1, and a name that is absent yields the default of 17 passed below.
  struct Int_case {
    const char* name;
    std::int32_t value;
  } ints[] = {{"real", 2}, {"negative", -2}, {"digits", 42}, {"flag", 1}, {"absent", 17}};
  for (const Int_case& c : ints) {
    std::int32_t v = 0;
    get_property<std::int32_t>(set, c.name, 17, v);
    EXPECT_EQ(v, c.value) << c.name;
  }
  std::wstring text;
  get_property<std::wstring>(set, "flag", L"", text);
  EXPECT_EQ(text, L"true");
  get_property<std::wstring>(set, "half", L"", text);
  EXPECT_EQ(text, L"0.5");

  // Declared before the list, which is given its address, so that it outlives the list.
  Virtual_value_variant one(Variant(1));
  Plugin_parameters_list list({&one});
  // Starts with a value, so the check after the exception shows that get_value empties its output
  // before it throws, and a caller cannot mistake old content for an answer.
  Variant out(L"left over");
  try {
    list.get_value(1, out);
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Field index is out of range");
  }
  EXPECT_TRUE(out.is_empty());
  EXPECT_THROW(list.get_value_ex(1), std::out_of_range);
  ASSERT_TRUE(list.get_value(0, out));
  EXPECT_EQ(static_cast<std::int32_t>(out), 1);
}

// A reverse plugin that answers with a candidate at the point it is given,
// or with a number.
class Point_plugin final : public Plugin_method {
public:
  explicit Point_plugin(bool answer_candidate) : answer_candidate_(answer_candidate) {}
  void initialize(Property_set&, std::vector<Equivalency_table*>*, const Plugin_field_map&) override
  {
  }
  void calculate(Value_buffer* parameters, Property_set*, Variant& result) override
  {
    // The number is a valid variant but no candidate, which lets the test reach the conversion
    // that find_location makes on a plugin's answer.
    if (!answer_candidate_) {
      result = Variant(1);
      return;
    }
    Variant point;
    // Parameter 0 is the location being searched. It goes back out as the candidate's geometry, so
    // the test can see that the point arrived unchanged.
    parameters->get_value(0, point);
    auto c = candidate(1.0, L"made");
    c->set_geometry(point.get_geometry());
    result = Variant(c);
  }

private:
  bool answer_candidate_;
};

TEST(Parser_search, reverse_search_modes_and_refusals)
{
  Locator l;
  auto& modes = l.config->mapping_schema().reverse_geocodings;
  modes["Plugin"].plugin = std::make_shared<Point_plugin>(true);
  modes["Number"].plugin = std::make_shared<Point_plugin>(false);
  // Indexing the map is enough to create the entry. The mode is thus known but has neither a
  // plugin nor an index search, unlike "Address" below, which is not in the map at all. The first
  // is refused with code 4007, the second with 4010.
  modes["Bare"];
  modes["Index"].searches_index = true;
  auto parser = l.parser();
  Candidate_list out;
  parser->find_location(Geometry::Point(3, 4), 10, 10, "Plugin", out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->get_text(), L"made");
  // The cast is valid because this plugin returns the very kind of geometry it was given, a point.
  EXPECT_EQ(static_cast<const Geometry::Point&>(*out[0]->get_geometry()).get_x(), 3.0);

  // Emptied once here, so the check at the end of the test covers all the failing calls together:
  // none of them may leave a candidate behind.
  out.clear();
  try {
    parser->find_location(Geometry::Point(3, 4), 10, 10, "Address", out);
    ADD_FAILURE() << "no error";
  } catch (const Reverse_geocoding_not_supported_exception& e) {
    EXPECT_EQ(e.code(), 4010);
  }
  for (const char* refused : {"Bare", "Index"}) {
    try {
      parser->find_location(Geometry::Point(3, 4), 10, 10, refused, out);
      ADD_FAILURE() << refused;
    } catch (const Invalid_locator_properties_exception& e) {
      EXPECT_EQ(e.code(), 4007);
    }
  }
  try {
    parser->find_location(Geometry::Point(3, 4), 10, 10, "Number", out);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Variant casting issue");
  }
  EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// A dictionary of one key, for the inputs an index never filled.
class One_key_dictionary final : public Dictionary {
public:
  One_key_dictionary(std::uint32_t field, const wchar_t* key) : field_(field), key_(key) {}
  std::shared_ptr<Dictionary> clone() override { return nullptr; }
  void preload_tree() override {}
  void clear_cache() override {}
  // Neither find nor match is meant to yield anything: the test depends only on the field id, the
  // number of keys and the text of the one key.
  std::shared_ptr<Search_results> find(const wchar_t*, std::uint32_t, Search_strategy*) override
  {
    return nullptr;
  }
  bool match(const wchar_t*, std::uint32_t, const bool*, bool, Search_strategy*, bool,
             std::shared_ptr<Match_results>*) override
  {
    return false;
  }
  std::uint32_t num_keys() override { return 1; }
  // A null key stands for a tree without a path to it.
  bool get_key_by_id(std::uint32_t, const wchar_t** out) override
  {
    if (key_ == nullptr)
      return false;
    *out = key_;
    return true;
  }
  std::uint32_t get_field_id() override { return field_; }
  void set_words_dictionary(std::shared_ptr<Dictionary>, const std::wstring&,
                            std::shared_ptr<Relationship>) override
  {
  }
  void set_stan_dictionary(std::shared_ptr<Dictionary>, std::shared_ptr<Relationship>) override {}
  void set_unmapped(bool) override {}

private:
  std::uint32_t field_;
  const wchar_t* key_;
};

// An index of dictionaries alone.
class Dictionaries_only final : public Data_manager {
public:
  explicit Dictionaries_only(std::vector<std::shared_ptr<Dictionary>> d)
      : dictionaries_(std::move(d))
  {
  }
  void preload_dictionaries() override {}
  Value_type get_field_type(std::uint32_t) override { return Value_type(); }
  std::uint32_t num_dictionaries() override
  {
    return static_cast<std::uint32_t>(dictionaries_.size());
  }
  // An index past the end throws std::out_of_range instead of returning null.
  std::shared_ptr<Dictionary> get_dictionary(std::uint32_t i) override
  {
    return dictionaries_.at(i);
  }
  std::uint32_t num_relationships() override { return 0; }
  std::shared_ptr<Relationship> get_relationship(std::uint32_t) override { return nullptr; }
  std::uint32_t num_dictionaries_l2() override { return 0; }
  std::shared_ptr<Dictionary_l2> get_dictionary_l2(std::uint32_t) override { return nullptr; }
  std::uint32_t num_geometry_storages() override { return 0; }
  std::shared_ptr<Geometry_storage> get_geometry_storage(std::uint32_t) override { return nullptr; }
  std::uint32_t num_relationships_reverse() override { return 0; }
  std::shared_ptr<Relationship_reverse> get_relationship_reverse(std::uint32_t) override
  {
    return nullptr;
  }
  std::shared_ptr<Envelope> get_envelope() override { return nullptr; }

private:
  std::vector<std::shared_ptr<Dictionary>> dictionaries_;
};

TEST(Parser_construction, inputs_whose_dictionary_holds_only_the_empty_key)
{
  // The input B is tied to a dictionary through field 5. If that dictionary holds nothing but the
  // empty key, no address could ever supply a useful B, so the parser marks the input as not used
  // and a search without it succeeds. With a real key, leaving B out is an error.
  struct Case {
    const char* what;
    const wchar_t* key;
    bool b_required;
  } cases[] = {{"only the empty key", L"", false}, {"a real key", L"x", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Locator l;
    Symbol& top = l.non_terminal("Top");
    Symbol& a = l.input("A");
    l.input("B");
    l.config->grammar().start = &top;
    l.alternative(top, {&a, &l.terminal(L"X")});
    Mapping_schema::Dictionary_info info;
    info.field_index = 5;
    // Written in lower case while the input is "B", so the link between the two must ignore case.
    info.input_name = "b";
    l.config->mapping_schema().dictionaries.push_back(info);
    auto dm = std::make_shared<Dictionaries_only>(
        std::vector<std::shared_ptr<Dictionary>>{std::make_shared<One_key_dictionary>(5, c.key)});
    // Constructing the parser updates the shared configuration, which is why the next line reads
    // the flag from l.config. Inputs are numbered as they were added: A is 0 and B is 1.
    Parser parser(l.config, dm);
    EXPECT_EQ(l.config->address_inputs()[1].used, c.b_required);
    Candidate_list out;
    if (c.b_required)
      EXPECT_THROW(parser.find_address({{"A", "X"}}, false, false, nullptr, out),
                   Required_field_missing_exception);
    else
      EXPECT_EQ(readings(parser, {{"A", "X"}}), std::vector<std::string>{"[Top X]"});
  }
  // A key that cannot be read fails the construction.
  Locator l;
  auto dm = std::make_shared<Dictionaries_only>(
      std::vector<std::shared_ptr<Dictionary>>{std::make_shared<One_key_dictionary>(0, nullptr)});
  EXPECT_THROW(Parser(l.config, dm), Common::Internal_error_exception);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// A record of one text field.
class Text_record final : public Database_record {
public:
  explicit Text_record(std::wstring text) : text_(std::move(text)) {}
  std::uint32_t get_id() override { return 0; }
  // Only field 0 exists. For any other field the text is left as it was and the result is false.
  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    if (field != 0)
      return false;
    text = text_;
    return true;
  }
  bool get_geometry(std::shared_ptr<Geometry::Geometry>&) override { return false; }

private:
  std::wstring text_;
};

TEST(Result_matcher_walk, spellings_of_a_component_against_a_field)
{
  Locator l;
  Symbol& name = l.non_terminal("Name");
  Mapping_schema::Datasource_field field;
  field.name = "Name";
  field.mapped = true;
  field.symbol = &name;
  l.config->mapping_schema().datasource_fields.push_back(std::move(field));
  auto parser = l.parser();
  // The index is not set by hand: constructing the parser assigns it from the mapped field. The
  // matcher finds the field to compare through it, so the walk makes no sense if this fails.
  ASSERT_EQ(name.data_field_index, 0);
  State state;
  state.symbol = &name;
  state.weight = 1.0;
  // A match ignores case and scores 1.0. The search stops there: with "oak", ELM fails, OAK
  // matches and moves to the front, and MAPLE is not tried. With "ASH" both spellings fail, giving
  // -2.0, and the reported component is OAK, the last one compared.
  struct Case {
    const char* what;
    std::vector<std::wstring> spellings;
    std::wstring field;
    double score;
    std::vector<std::wstring> order;
    std::wstring component;
  } cases[] = {
      {"the matching spelling moves to the front and ends the search",
       {L"ELM", L"OAK", L"MAPLE"},
       L"oak",
       1.0,
       {L"OAK", L"ELM", L"MAPLE"},
       L"OAK"},
      {"no spelling matches: the order stays, the last one tried is reported",
       {L"ELM", L"OAK"},
       L"ASH",
       -2.0,
       {L"ELM", L"OAK"},
       L"OAK"},
      {"leading blanks of the field do not count", {L"ASH"}, L"  ash", 1.0, {L"ASH"}, L"ASH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse_state entry;
    entry.state = &state;
    Result_node node(entry);
    // The node is built by hand and belongs to no parse stack, so it gets no entry index. Its own
    // text is emptied, which leaves the variants as the only spellings to compare.
    node.index = Parser::none;
    node.text[0] = 0;
    for (const std::wstring& spelling : c.spellings) {
      Parser_input input;
      input.set(spelling, false);
      node.variants.emplace_back(input);
    }
    Property_set_impl properties;
    // The record and the property set must be in place before the matcher runs, since it reads the
    // field's text from the query processor.
    parser->query_processor()->set_data(std::make_shared<Text_record>(c.field), &properties);
    Result_matcher matcher(parser.get(), "");
    std::vector<Component_score_info> scores;
    matcher.reset(&scores);
    bool descend = true;
    matcher.process_result_node(node, descend);
    // Once a component has been scored against its field, its children must not be visited, or the
    // same text would count twice.
    EXPECT_FALSE(descend);
    EXPECT_DOUBLE_EQ(matcher.get_score(), c.score);
    std::vector<std::wstring> order;
    for (const auto& v : node.variants)
      order.push_back(v.text);
    EXPECT_EQ(order, c.order);
    // One entry for the component, however many spellings were tried.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].text, c.component);
    EXPECT_STREQ(scores[0].name, "Name");
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
