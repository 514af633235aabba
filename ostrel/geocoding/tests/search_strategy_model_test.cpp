// The fuzzy cost model against the Python model of its rules
// (tools/strategy_model.py) over the tables of data/equivalency_tables.json:
// the search vector of every position of 500 keys at sensitivities 60, 80
// and 95, with the limits, sets and costs each rebuild gives, and the
// dictionary matches over 50,000 names against the model's brute-force
// matcher, which follows each name on its own through the search's edits.
#include "engine/index/dictionary.h"
#include "engine/search_strategy_impl.h"
#include "equivalency_table_fixtures.h"
#include "geocoding/character_tables.h"
#include "model_output_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using equivalency_fixtures::wide;
using model_output::check_case_mapping;
using model_output::fields;
using model_output::gz_lines;
using model_output::hex;
using model_output::utf8;

// Joins the limits as the model prints them, {0, 1, 2} as "0,1,2". An empty list gives an empty
// text, which matches an empty field.
std::string penalties_text(const std::vector<std::uint32_t>& limits)
{
  std::string out;
  for (std::uint32_t p : limits)
    out += (out.empty() ? "" : ",") + std::to_string(p);
  return out;
}

// Writes text and replaced length, such as "street:2|saint:2", in the order the vector holds them,
// so a change of order alone makes a comparison fail.
std::string substitutions_text(const Search_strategy::Vector& v)
{
  std::string out;
  for (const auto& s : v.substitutions)
    out += (out.empty() ? "" : "|") + utf8(s.first) + ":" + std::to_string(s.second);
  return out;
}

// The costs a line lists (code points and value); every other one is 1.
std::map<std::uint32_t, double> listed_costs(const std::vector<std::string>& entries)
{
  // Entry 0 is the letter of the line kind. The others are a hexadecimal code point, a colon and
  // the cost.
  std::map<std::uint32_t, double> out;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const std::size_t a = entries[i].find(':');
    out[hex(entries[i].substr(0, a))] = std::strtod(entries[i].c_str() + a + 1, nullptr);
  }
  return out;
}

struct Strategy_model : ::testing::Test {
  // The strategies are given pointers into this map, so it belongs to the fixture, which lives
  // until the test body has ended.
  std::map<std::string, Equivalency_table> tables = equivalency_fixtures::read_tables();

  // Any configuration name other than "tables" gives two null tables and so the built-in groups.
  // at throws when the data file lacks one of the two named tables.
  std::unique_ptr<Search_strategy_impl> strategy(const std::string& configuration,
                                                 double sensitivity)
  {
    auto s = std::make_unique<Search_strategy_impl>();
    if (configuration == "tables")
      s->initialize(&tables.at("default"), &tables.at("scoring"));
    else
      s->initialize(nullptr, nullptr);
    s->set_spelling_sensitivity(sensitivity, nullptr);
    return s;
  }
};

// The file is read as a small state machine. T builds a new strategy, which the D, P, X and 2
// lines check; K sets a key, and each V line after it checks the next position of that key. T must
// come before the others because s starts out null.
TEST_F(Strategy_model, search_vectors_follow_the_model_at_every_position)
{
  const std::vector<std::string> lines = gz_lines("strategy_vectors.txt.gz");
  // Stops early on a truncated file, which could otherwise pass with few comparisons.
  ASSERT_GT(lines.size(), 30000u);
  check_case_mapping(lines[0]);
  // The characters whose costs are compared are those the case mapping line lists, each taken from
  // the part of its field before the colon.
  std::wstring alphabet;
  for (const std::string& e : fields(lines[0])) {
    if (e != "C")
      alphabet.push_back(static_cast<wchar_t>(hex(e.substr(0, e.find(':')))));
  }
  std::unique_ptr<Search_strategy_impl> s;
  std::string where;
  std::wstring key;
  std::uint32_t length = 0, position = 0;
  std::size_t vectors = 0;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string> f = fields(lines[n]);
    const std::string& kind = f[0];
    if (kind == "T") {
      where = f[1] + " at " + f[2];
      SCOPED_TRACE(where);
      s = strategy(f[1], std::atof(f[2].c_str()));
      EXPECT_EQ(std::strtoul(f[3].c_str(), nullptr, 10), s->exact_prefix_length());
      EXPECT_EQ(f[4], penalties_text(s->max_penalties()));
    } else if (kind == "D") {
      EXPECT_EQ(f[1], utf8(s->double_chars())) << where;
      EXPECT_EQ(f[2], utf8(s->last_skip_chars())) << where;
    } else if (kind == "P") {
      // Pairs are ordered, so a:b says nothing about b:a. A pair that is not listed must cost
      // exactly 1, which also finds costs the strategy gives and the model does not.
      std::map<std::pair<std::uint32_t, std::uint32_t>, double> listed;
      for (std::size_t i = 1; i < f.size(); ++i) {
        std::istringstream entry(f[i]);
        std::string a, b, cost;
        std::getline(entry, a, ':');
        std::getline(entry, b, ':');
        std::getline(entry, cost);
        listed[{hex(a), hex(b)}] = std::strtod(cost.c_str(), nullptr);
      }
      for (wchar_t a : alphabet)
        for (wchar_t b : alphabet) {
          // Equal characters are not looked up, since their cost depends on whether there is a
          // scoring table and not on the listed pairs.
          if (a == b)
            continue;
          const auto it =
              listed.find({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
          ASSERT_DOUBLE_EQ(it == listed.end() ? 1.0 : it->second, s->get_cost(a, b))
              << where << " " << std::hex << a << " " << b;
        }
    } else if (kind == "X" || kind == "2") {
      const std::map<std::uint32_t, double> listed = listed_costs(f);
      for (wchar_t c : alphabet) {
        const auto it = listed.find(static_cast<std::uint32_t>(c));
        const double expected = it == listed.end() ? 1.0 : it->second;
        // X lines hold the cost of a single character, lines of kind 2 that of a doubled one; both
        // use the same format.
        ASSERT_DOUBLE_EQ(expected, kind == "X" ? s->get_cost(c) : s->get_double_cost(c))
            << where << " " << std::hex << c;
      }
    } else if (kind == "K") {
      // The length is a field of its own and is passed on as it stands, not derived from the key
      // text.
      length = static_cast<std::uint32_t>(std::strtoul(f[1].c_str(), nullptr, 10));
      key = wide(f[2]);
      position = 0;
    } else if (kind == "V") {
      // More V lines than the key has positions would make get_search_vector throw; this names the
      // offending line instead.
      ASSERT_LT(position, length) << lines[n];
      Search_strategy::Vector v;
      s->get_search_vector(key.c_str(), length, position, v);
      // Builds the line the model would print, with flags such as "S-" or "SI". Substitutions may
      // be absent from the expected line, so a missing fourth field is read as empty.
      const std::string got = utf8(v.characters) + "\t" + (v.skip ? "S" : "-") +
                              (v.insert ? "I" : "-") + "\t" + substitutions_text(v);
      ASSERT_EQ(f[1] + "\t" + f[2] + "\t" + (f.size() > 3 ? f[3] : ""), got)
          << where << ", key '" << utf8(key) << "' of length " << length << ", position "
          << position;
      ++position;
      ++vectors;
    }
  }
  // Vectors are counted apart from lines, because a file of mostly other kinds would satisfy the
  // line count at the top.
  EXPECT_GT(vectors, 30000u);
}

// For every number of input characters the names matched, each once,
// marked when some match of it is free of penalties.
std::string matched(Dictionary& d, const std::wstring& text, Search_strategy& strategy)
{
  std::shared_ptr<Match_results> results;
  if (!d.match(text.c_str(), static_cast<std::uint32_t>(text.size()), nullptr, true, &strategy,
               false, &results))
    return "";
  std::string out;
  Match_result_item item;
  while (results->next(&item)) {
    // Ordered by id and merged, so the order in which records arrive does not matter. The exact
    // mark sticks: id 9 followed by 5 inexact and 5 exact at end position 3 gives "3", a tab and
    // "5* 9".
    std::map<std::uint32_t, bool> ids;
    Search_result_item record;
    item.records->reset();
    while (item.records->next(&record))
      ids[record.id] = ids[record.id] || record.exact;
    // An end position without records gets no line, just as a query without matches gives an empty
    // text.
    if (ids.empty())
      continue;
    out += "M\t" + std::to_string(item.end_position) + "\t";
    bool first = true;
    for (const auto& [id, exact] : ids) {
      out += (first ? "" : " ") + std::to_string(id) + (exact ? "*" : "");
      first = false;
    }
    out += "\n";
  }
  return out;
}

// The file holds the case mapping, then the N lines with the names, then each Q line followed by
// its M lines, if any. The index n runs on through all three loops, so the order is required.
TEST_F(Strategy_model, dictionary_matches_follow_the_brute_force_matcher)
{
  const std::vector<std::string> lines = gz_lines("strategy_matches.txt.gz");
  ASSERT_FALSE(lines.empty());
  check_case_mapping(lines[0]);
  std::vector<std::wstring> names;
  std::size_t n = 1;
  for (; n < lines.size() && lines[n].compare(0, 2, "N\t") == 0; ++n)
    names.push_back(wide(lines[n].substr(2)));
  ASSERT_EQ(50000u, names.size());
  const std::shared_ptr<Dictionary> d = build_dictionary(names);
  // One strategy per sensitivity is kept for all its queries, which avoids a rebuild for each one
  // and also shows that earlier queries leave later answers unchanged.
  std::map<int, std::unique_ptr<Search_strategy_impl>> strategies;
  std::size_t queries = 0, hits = 0;
  while (n < lines.size()) {
    const std::vector<std::string> q = fields(lines[n++]);
    ASSERT_EQ("Q", q[0]);
    const int sensitivity = std::atoi(q[1].c_str());
    auto& s = strategies[sensitivity];
    if (!s)
      s = strategy("tables", sensitivity);
    std::string expected;
    // Puts the newline back on each line so that the block has the same form as the text matched
    // returns.
    for (; n < lines.size() && lines[n].compare(0, 2, "M\t") == 0; ++n)
      expected += lines[n] + "\n";
    // Adds 1 for a query with at least one expected line. The minimum below keeps the test from
    // passing on queries that mostly match nothing.
    hits += !expected.empty();
    ++queries;
    ASSERT_EQ(expected, matched(*d, wide(q[2]), *s)) << "'" << q[2] << "' at " << sensitivity;
  }
  EXPECT_EQ(600u, queries);
  EXPECT_GT(hits, 300u) << "the queries should mostly find something";
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
