// Grammar dictionaries: storing texts with their items, exact and fuzzy
// look-ups and match enumerations (by hand and against the Python model
// of tools/grammar_dictionary_model.py), synonym groups, and concurrent
// readers.

#include <gtest/gtest.h>

#include "grammar_dictionary_fixture.h"

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Answers a fixed vector per key character; characters it does not know
// accept nothing.
class Table_strategy final : public Search_strategy {
public:
  std::map<wchar_t, Vector> vectors;
  void get_search_vector(const wchar_t* key, std::uint32_t, std::uint32_t position,
                         Vector& vector) override
  {
    const auto it = vectors.find(key[position]);
    vector = it == vectors.end() ? Vector() : it->second;
  }
  std::uint32_t get_max_penalty(std::uint32_t) override { return 0; }
  const wchar_t* get_last_skip_chars() override { return L""; }
  double get_cost(wchar_t) override { return 1.0; }
  double get_cost(wchar_t, wchar_t) override { return 1.0; }
  double get_double_cost(wchar_t) override { return 1.0; }
  void set_skip_stay(bool) override {}
  void set_spelling_sensitivity(double, bool*) override {}
};

TEST(Grammar_dictionary, stores_a_text_once_per_folded_form_with_items_newest_first)
{
  Dict d;
  d.add_string(L"Main", &one);
  d.add_string(L"MAIN", &one);
  Dict::Value* v = nullptr;
  ASSERT_TRUE(d.find(L"main", &v));
  EXPECT_EQ(std::vector<int>{1}, items_of(v));
  d.add_string(L"main", &two);
  ASSERT_TRUE(d.find(L"MAIN", &v));
  EXPECT_EQ((std::vector<int>{2, 1}), items_of(v));
  // Every level stays a sorted sibling list with the word end first.
  d.add_string(L"MA", &three);
  d.add_string(L"", &four);
  d.add_string(L"B", &three);
  d.add_string(L"A", &three);
  for (const Dict::Node& n : d.nodes) {
    if (n.next < d.nodes.size()) {
      EXPECT_LT(n.character, d.nodes[n.next].character);
    }
    EXPECT_EQ(n.character == 0, n.values != nullptr);
  }
  EXPECT_EQ(0u, d.nodes[d.root].character);
}

TEST(Grammar_dictionary, finds_only_whole_stored_texts_exactly)
{
  Dict d;
  Dict::Value* v = nullptr;
  EXPECT_FALSE(d.find(L"MAIN", &v));
  EXPECT_FALSE(d._find(L"MAIN", std::make_shared<Exact_search_strategy>(), &v));
  d.add_string(L"MAIN", &one);
  d.add_string(L"MAINST", &two);
  d.add_string(L"\u00c9COLE", &three);
  struct Case {
    const wchar_t* key;
    bool found;
    int item;
  } cases[] = {{L"main", true, 1},      {L"MaInSt", true, 2},   {L"MAI", false, 0},
               {L"MAINS", false, 0},    {L"MAINSTX", false, 0}, {L"", false, 0},
               {L"\u00e9cole", true, 3}};
  for (const Case& c : cases) {
    v = nullptr;
    EXPECT_EQ(c.found, d.find(c.key, &v));
    if (c.found) {
      EXPECT_EQ(std::vector<int>{c.item}, items_of(v));
    }
  }
  d.add_string(L"", &four);
  ASSERT_TRUE(d.find(L"", &v));
  EXPECT_EQ(std::vector<int>{4}, items_of(v));
}

TEST(Grammar_dictionary, fuzzy_find_takes_the_first_word_end_and_never_the_empty_text)
{
  Dict d;
  d.add_string(L"MAINST", &two);
  d.add_string(L"MAIN", &one);
  d.add_string(L"", &four);
  auto exact = std::make_shared<Exact_search_strategy>();
  Dict::Value* v = nullptr;
  ASSERT_TRUE(d._find(L"mainst", exact, &v));
  EXPECT_EQ(std::vector<int>{1}, items_of(v));
  EXPECT_FALSE(d._find(L"Q", exact, &v));
  EXPECT_FALSE(d._find(L"", exact, &v));
  // With a strategy find() goes the fuzzy way.
  d.strategy = exact;
  ASSERT_TRUE(d.find(L"MAINSTREET", &v));
  EXPECT_EQ(std::vector<int>{1}, items_of(v));
}

TEST(Grammar_dictionary, exact_match_lists_the_prefixes_shortest_first_then_the_empty_text)
{
  Dict d;
  d.add_string(L"MAIN ST", &two);
  d.add_string(L"MAIN", &one);
  d.add_string(L"MAINZ", &three);
  using Matches = std::vector<std::pair<std::ptrdiff_t, std::vector<int>>>;
  EXPECT_EQ((Matches{{4, {1}}, {7, {2}}}), all_matches(d, L"main street"));
  d.add_string(L"", &four);
  EXPECT_EQ((Matches{{4, {1}}, {7, {2}}, {0, {4}}}), all_matches(d, L"MAIN STREET"));
  EXPECT_EQ((Matches{{0, {4}}}), all_matches(d, L"ELM"));
  Dict empty;
  EXPECT_TRUE(all_matches(empty, L"MAIN").empty());
}

TEST(Grammar_dictionary, a_copied_handle_continues_on_its_own)
{
  Dict d;
  // Digits have one case form, so the fuzzy walk reaches each text once.
  d.add_string(L"1", &one);
  d.add_string(L"12", &two);
  d.add_string(L"123", &three);
  const wchar_t* text = L"1234";
  for (bool fuzzy : {false, true}) {
    d.strategy = fuzzy ? std::make_shared<Exact_search_strategy>() : nullptr;
    Dict::Match_handle h;
    h.start = h.position = text;
    ASSERT_TRUE(d.match(h));
    Dict::Match_handle copy = h;
    std::vector<std::ptrdiff_t> a, b;
    while (d.match(h))
      a.push_back(h.position - text);
    while (d.match(copy))
      b.push_back(copy.position - text);
    EXPECT_EQ((std::vector<std::ptrdiff_t>{2, 3}), a);
    EXPECT_EQ(a, b);
  }
}

TEST(Grammar_dictionary, fuzzy_match_walks_a_subtree_once_per_accepted_case_form)
{
  Dict d;
  d.add_string(L"AB1", &one);
  d.add_string(L"", &four);
  d.strategy = std::make_shared<Exact_search_strategy>();
  using Matches = std::vector<std::pair<std::ptrdiff_t, std::vector<int>>>;
  // A and a, then B and b: four walks reach AB1; the empty text comes last.
  EXPECT_EQ((Matches{{3, {1}}, {3, {1}}, {3, {1}}, {3, {1}}, {0, {4}}}), all_matches(d, L"ab1"));
}

TEST(Grammar_dictionary, fuzzy_walk_takes_word_ends_first_and_the_first_substitution_text_only)
{
  Dict d;
  d.add_string(L"A", &one);
  d.add_string(L"AB", &two);
  d.add_string(L"AC", &three);
  d.add_string(L"AD", &four);
  auto s = std::make_shared<Table_strategy>();
  s->vectors[L'a'].characters = L"A";
  d.strategy = s;
  using Matches = std::vector<std::pair<std::ptrdiff_t, std::vector<int>>>;
  struct Case {
    std::wstring characters;
    std::vector<std::pair<std::wstring, std::uint32_t>> substitutions;
    Matches expected;
    const char* why;
  } cases[] = {
      {L"", {}, {{1, {1}}}, "nothing accepted: only the word end"},
      {L"",
       {{L"B", 1}, {L"C", 1}},
       {{1, {1}}, {2, {2}}},
       "no characters: the first substitution text"},
      {L"D",
       {{L"B", 1}, {L"C", 1}},
       {{1, {1}}, {2, {4}}},
       "characters first; substitutions not reached"},
      {L"DB", {}, {{1, {1}}, {2, {2}}, {2, {4}}}, "candidates in folded order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Search_strategy::Vector& z = s->vectors[L'z'];
    z.characters = c.characters;
    z.substitutions = c.substitutions;
    EXPECT_EQ(c.expected, all_matches(d, L"az"));
    Dict::Value* v = nullptr;
    ASSERT_TRUE(d.find(L"az", &v));
    EXPECT_EQ(std::vector<int>{1}, items_of(v));
  }
}

TEST(Grammar_dictionary, fuzzy_find_accepts_equivalent_characters)
{
  Equivalency_table table;
  Transition_item t;
  t.from = L"e";
  t.to = L"a";
  t.type = 2;
  t.level = 90;
  table.transitions.push_back(t);
  auto strategy = std::make_shared<Search_strategy_impl>();
  strategy->initialize(&table, nullptr);
  strategy->set_spelling_sensitivity(80, nullptr);
  Dict d;
  d.add_string(L"MAPLE", &one);
  d.strategy = strategy;
  Dict::Value* v = nullptr;
  EXPECT_TRUE(d.find(L"meple", &v));
  EXPECT_FALSE(d.find(L"MEPLE", &v)) << "a transition applies to its characters as written";
  EXPECT_FALSE(d.find(L"mople", &v));
}

TEST(Synonym_dictionary, keeps_each_group_head_first_then_newest_first)
{
  Synonym_dictionary d;
  for (const wchar_t* text : {L"A", L"B", L"C"})
    d.add_synonym(text);
  d.start_group();
  d.add_synonym(L"D");
  ASSERT_EQ(4u, d.synonyms().size());
  std::wstring group;
  for (const Synonym* s = d.synonyms()[0]; s != nullptr; s = s->next)
    group += s->text;
  EXPECT_EQ(L"ACB", group);
  for (const wchar_t* text : {L"a", L"B", L"c"}) {
    Grammar_dictionary<Synonym>::Value* v = nullptr;
    ASSERT_TRUE(d.find(text, &v));
    EXPECT_EQ(d.synonyms()[0], v->item);
    EXPECT_EQ(nullptr, v->next);
  }
  Grammar_dictionary<Synonym>::Value* v = nullptr;
  ASSERT_TRUE(d.find(L"d", &v));
  EXPECT_EQ(d.synonyms()[3], v->item);
}

TEST(Terminal_dictionary, holds_every_text_of_a_symbol_with_its_value_symbol)
{
  grammar_test::Street_grammar street;
  Terminal_dictionary d;
  d.initialize(street.street);
  Grammar_dictionary<Symbol>::Value* v = nullptr;
  for (const wchar_t* text : {L"n main st", L"NORTH OAK AVE", L"OAK ST"}) {
    ASSERT_TRUE(d.find(text, &v));
    EXPECT_EQ(&street.name, v->item);
    EXPECT_EQ(nullptr, v->next);
  }
  EXPECT_FALSE(d.find(L"N MAIN", &v));
  // Texts made outside every value symbol carry no item.
  Terminal_dictionary types;
  types.initialize(street.type);
  ASSERT_TRUE(types.find(L"AVE", &v));
  EXPECT_EQ(nullptr, v->item);
}

std::wstring upper(const std::wstring& t)
{
  std::wstring out;
  for (wchar_t c : t)
    out.push_back(c == L'\u00e9' ? L'\u00c9'
                                 : static_cast<wchar_t>(std::toupper(static_cast<int>(c))));
  return out;
}

TEST(Grammar_dictionary, agrees_with_a_map_of_upper_cased_texts)
{
  const Random_texts texts(135);
  // As filled; and compacted half way, so that the later half goes into
  // the exact index as it grows.
  for (const bool compacted : {false, true}) {
    SCOPED_TRACE(compacted ? "compacted" : "as filled");
    Dict d;
    std::vector<int> ids(texts.stored.size());
    std::map<std::wstring, std::vector<int>> model;
    for (std::size_t i = 0; i < texts.stored.size(); ++i) {
      if (compacted && i == texts.stored.size() / 2)
        d.compact();
      ids[i] = static_cast<int>(i % 7);
      d.add_string(texts.stored[i].c_str(), &ids[i]);
      auto& list = model[upper(texts.stored[i])];
      // Items are compared by address: equal values at other addresses count twice.
      list.insert(list.begin(), ids[i]);
    }
    for (const std::wstring& q : texts.queries) {
      Dict::Value* v = nullptr;
      const auto it = model.find(upper(q));
      ASSERT_EQ(it != model.end(), d.find(q.c_str(), &v));
      if (it != model.end()) {
        EXPECT_EQ(it->second, items_of(v));
      }
      // Exact matches: every stored text that is a prefix, shortest first,
      // the empty text last.
      std::vector<std::ptrdiff_t> expected;
      const std::wstring uq = upper(q);
      for (std::size_t n = 1; n <= uq.size(); ++n)
        if (model.count(uq.substr(0, n)) != 0)
          expected.push_back(static_cast<std::ptrdiff_t>(n));
      if (model.count(L"") != 0)
        expected.push_back(0);
      std::vector<std::ptrdiff_t> got;
      for (const auto& m : all_matches(d, q.c_str()))
        got.push_back(m.first);
      ASSERT_EQ(expected, got);
    }
  }
}

std::string items_text(const Dict::Value* v)
{
  std::string out;
  for (; v != nullptr; v = v->next)
    out += (out.empty() ? "" : ",") + std::to_string(*v->item);
  return out;
}

// The first limit matches from text as "end:items" and " +" when there are
// more.
std::string matches_text(const Dict& d, const std::wstring& text, std::size_t limit)
{
  Dict::Match_handle h;
  h.start = h.position = text.c_str();
  std::string out;
  for (std::size_t n = 0; d.match(h); ++n) {
    if (n == limit)
      return out + " +";
    out += (n == 0 ? "" : " ") + std::to_string(h.position - text.c_str()) + ":" +
           items_text(h.match->values);
  }
  return out;
}

// The dictionary against tools/grammar_dictionary_model.py over 10,000
// lookups: exact finds and matches against a dict of upper-cased texts,
// fuzzy ones against the model's walk under the cost model at two
// sensitivities, the built-in groups and a table strategy whose positions
// may accept nothing and offer substitution texts. Both layouts: as filled,
// and compacted half way so that the later texts go into the exact index
// as it grows.
TEST(Grammar_dictionary, answers_as_the_model_exactly_and_fuzzily_in_both_layouts)
{
  using model_output::fields;
  const std::vector<std::string> lines = model_output::gz_lines("grammar_dictionary_cases.txt.gz");
  ASSERT_GT(lines.size(), 50000u);
  model_output::check_case_mapping(lines[0]);
  std::vector<std::string> f = fields(lines[1]);
  ASSERT_EQ("L", f[0]);
  const std::size_t limit = std::strtoul(f[1].c_str(), nullptr, 10);

  std::map<std::string, std::shared_ptr<Search_strategy>> strategies;
  const std::map<std::string, Equivalency_table> tables = equivalency_fixtures::read_tables();
  for (const auto& [name, sensitivity] :
       {std::pair<const char*, double>{"tables:60", 60}, {"tables:80", 80}, {"built-in:80", 80}}) {
    auto s = std::make_shared<Search_strategy_impl>();
    s->initialize(std::string(name).rfind("tables", 0) == 0 ? &tables.at("default") : nullptr,
                  nullptr);
    s->set_spelling_sensitivity(sensitivity, nullptr);
    strategies[name] = s;
  }
  auto table = std::make_shared<Table_strategy>();
  strategies["table"] = table;

  std::vector<int> items(40);
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i] = static_cast<int>(i);
  Dict filled, compacted;
  std::size_t n = 2;
  for (; n < lines.size() && lines[n][0] != 'Q'; ++n) {
    f = fields(lines[n]);
    if (f[0] == "W") {
      Search_strategy::Vector& v = table->vectors[static_cast<wchar_t>(model_output::hex(f[1]))];
      v.characters = equivalency_fixtures::wide(f[2]);
      std::istringstream texts(f[4]);
      std::string text;
      for (std::size_t k = std::strtoul(f[3].c_str(), nullptr, 10); k > 0; --k) {
        std::getline(texts, text, '|');
        v.substitutions.emplace_back(equivalency_fixtures::wide(text), 1);
      }
    } else if (f[0] == "X") {
      compacted.compact();
    } else {
      ASSERT_EQ("A", f[0]);
      const int* item = &items.at(std::strtoul(f[1].c_str(), nullptr, 10));
      const std::wstring text = equivalency_fixtures::wide(f[2]);
      filled.add_string(text.c_str(), item);
      compacted.add_string(text.c_str(), item);
    }
  }
  ASSERT_FALSE(table->vectors.empty());

  std::size_t queries = 0;
  std::map<std::string, std::size_t> fuzzy_hits;
  std::wstring q;
  for (; n < lines.size(); ++n) {
    f = fields(lines[n]);
    if (f[0] == "Q") {
      q = equivalency_fixtures::wide(f[1]);
      ++queries;
      continue;
    }
    const bool exact = f[0] == "E";
    ASSERT_TRUE(exact || f[0] == "Z") << lines[n];
    const std::string name = exact ? "" : f[1];
    const std::string expected = exact ? f[1] + "\t" + f[2] : f[2] + "\t" + f[3];
    for (Dict* d : {&filled, &compacted}) {
      d->strategy = exact ? nullptr : strategies.at(name);
      Dict::Value* v = nullptr;
      const std::string found = d->find(q.c_str(), &v) ? items_text(v) : "-";
      ASSERT_EQ(expected, found + "\t" + matches_text(*d, q, exact ? q.size() + 2 : limit))
          << (d == &filled ? "as filled" : "compacted") << ", " << (exact ? "exact" : name) << ", '"
          << f[0] << "' for '" << model_output::utf8(q) << "'";
    }
    if (!exact && f[2] != "-")
      ++fuzzy_hits[name];
  }
  EXPECT_EQ(10000u, queries);
  // Most lookups should find something, so that the orders are compared.
  for (const auto& [name, hits] : fuzzy_hits)
    EXPECT_GT(hits, 4000u) << name;
}

TEST(Grammar_dictionary, compacting_keeps_every_answer_and_lays_siblings_side_by_side)
{
  const Random_texts texts(137);
  Dict d;
  std::vector<int> ids(texts.stored.size());
  for (std::size_t i = 0; i < texts.stored.size(); ++i) {
    ids[i] = static_cast<int>(i % 5);
    d.add_string(texts.stored[i].c_str(), &ids[i]);
  }
  auto fuzzy = std::make_shared<Table_strategy>();
  // A and B stand for each other, Z may also be the text "AZ".
  for (const wchar_t* c :
       {L"aAB", L"AAB", L"bAB", L"BAB", L"  ", L"\u00e9\u00c9", L"\u00c9\u00c9", L"zZ", L"ZZ"})
    fuzzy->vectors[c[0]].characters = c + 1;
  fuzzy->vectors[L'z'].substitutions = fuzzy->vectors[L'Z'].substitutions = {{L"AZ", 1}};
  // Everything the dictionary answers for every query.
  const auto answers = [&] {
    std::vector<std::string> out;
    for (const std::wstring& q : texts.queries) {
      std::string a;
      Dict::Value* v = nullptr;
      a += d.find(q.c_str(), &v) ? "f" + std::to_string(items_of(v).size()) : "-";
      v = nullptr;
      a += d._find(q.c_str(), fuzzy, &v) ? "z" + std::to_string(items_of(v).size()) : "-";
      for (const auto& m : all_matches(d, q.c_str()))
        a += " " + std::to_string(m.first);
      out.push_back(a);
    }
    return out;
  };
  const std::vector<std::string> before = answers();
  const std::size_t count = d.nodes.size();
  d.compact();
  EXPECT_EQ(count, d.nodes.size());
  EXPECT_EQ(0u, d.root);
  for (std::uint32_t i = 0; i < d.nodes.size(); ++i) {
    const Dict::Node& n = d.nodes[i];
    if (n.next != Dict::none) {
      ASSERT_EQ(i + 1, n.next);
    }
    if (n.child != Dict::none) {
      ASSERT_GT(n.child, i);
    }
  }
  EXPECT_EQ(before, answers());
  // Texts added afterwards are found as before.
  static const int late = 9;
  d.add_string(L"ZZZ LATE", &late);
  Dict::Value* v = nullptr;
  ASSERT_TRUE(d.find(L"zzz late", &v));
  EXPECT_EQ(std::vector<int>{9}, items_of(v));
  EXPECT_EQ(before, answers());
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
