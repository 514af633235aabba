// The weighted edit-distance calculator against python3-levenshtein for
// unit costs and against an independent dynamic program for weighted
// costs and substitutions (tests/tools/score_calculator_cases.py), then
// the integer mode, the cache and the substitution flags.
#include "engine/plugins/score_calculator.h"

#include "common/string_utils.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <tuple>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

std::vector<std::string> split(const std::string& line)
{
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    out.push_back(line.substr(start, bar - start));
    if (bar == std::string::npos)
      return out;
    start = bar + 1;
  }
}

std::wstring wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

// The configurations of the case writer, by name.
void configure(Advanced_score_calculator& c, char name)
{
  c.reset();
  if (name == '1') {
    c.add_cost_item(L'A', L"E", 0.5);
    c.add_cost_item(L'O', L"U", 0.3);
    c.add_cost_item(L'C', L"KS", 0.6);
    c.set_insignificant_character(L" -", 0.2);
    c.set_double_characters(L"LST", 0.4);
  } else if (name == '2') {
    c.add_cost_item(L'A', L"E", 2.0);
    c.set_insignificant_character(L" ", 0.0);
    c.set_double_characters(L"L", 0.5);
    c.add_substitution(L"ST", L"STREET", 1.0);
    c.add_substitution(L"AVE", L"AVENUE", 1.0);
    c.add_substitution(L"N", L"NORTH", 0.5);
    c.add_substitution(L"ST", L"SAINT", 2.0);
  } else if (name == '4') {
    c.add_cost_item(L'A', L"E", 3.0);
    c.add_cost_item(L'S', L"Z", 0.7);
    c.set_insignificant_character(L" ", 0.1);
    c.set_double_characters(L"LS", 0.7);
  } else if (name == '5') {
    c.set_insignificant_character(L"-", 0.5);
    c.set_double_characters(L"EL", 4.0);
  } else {
    c.set_insignificant_character(L" ", 0.0);
    c.set_double_characters(L" ", 0.0);
    c.add_substitution(L"RD", L"ROAD", 0.5);
    c.add_substitution(L"R", L"RR", 3.0);
    c.add_substitution(L"E", L"EAST", 1.0);
  }
}

TEST(Score_calculator, agrees_with_the_reference_distances)
{
  gzFile file =
      gzopen((std::string(GAVLIN_TEST_DATA_DIR) + "/score_calculator_cases.txt.gz").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Unit costs: a doubled character costs as much as any other.
  Advanced_score_calculator unit;
  unit.set_double_characters(L"ABCDE ", 1.0);
  Advanced_score_calculator weighted;
  char configured = 0;
  char buffer[512];
  int unit_cases = 0;
  int weighted_cases = 0;
  while (gzgets(file, buffer, sizeof buffer)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n')
      line.pop_back();
    const std::vector<std::string> f = split(line);
    ASSERT_EQ(f.size(), 4u) << line;
    const std::wstring text = wide(f[1]);
    const std::wstring target = wide(f[2]);
    if (f[0] == "U") {
      ++unit_cases;
      const double score = unit.calculate(text, target, nullptr, 0);
      const double longest = static_cast<double>(std::max(text.size(), target.size()) + 1);
      const double d = text == target ? 0.0 : (1.0 - score) * longest * 100.0;
      ASSERT_NEAR(d, 100.0 * std::stod(f[3]), 1e-9) << line;
    } else {
      ++weighted_cases;
      if (configured != f[0][1]) {
        configured = f[0][1];
        configure(weighted, configured);
      }
      ASSERT_NEAR(weighted.calculate(text, target, nullptr, 0), std::stod(f[3]), 1e-12) << line;
    }
  }
  gzclose(file);
  EXPECT_EQ(unit_cases, 100000);
  EXPECT_EQ(weighted_cases, 7500);
}

TEST(Score_calculator, scores_of_plain_and_weighted_edits)
{
  Advanced_score_calculator c;
  EXPECT_DOUBLE_EQ(c.calculate(L"", L"ABC", nullptr, 0), 0.25);
  EXPECT_DOUBLE_EQ(c.calculate(L"ABC", L"ABD", nullptr, 0), 0.75);
  // Equal texts never reach the cache.
  EXPECT_EQ(c.calculate(L"SAME", L"SAME", nullptr, 0), 1.0);
  EXPECT_EQ(c.cache_size(), 2u);

  c.set_double_characters(L"L", 0.5);
  EXPECT_DOUBLE_EQ(c.calculate(L"MILL", L"MIL", nullptr, 0), 0.9);
  EXPECT_DOUBLE_EQ(c.calculate(L"MIL", L"MILL", nullptr, 0), 0.9);
  // Without the double entry the extra letter costs half the default.
  c.reset();
  EXPECT_DOUBLE_EQ(c.calculate(L"MILL", L"MIL", nullptr, 0), 0.9);
  c.reset();
  c.set_double_characters(L"X", 0.5);
  c.add_cost_item(L'Q', L"Z", 4.0);
  // The largest cost (4) becomes 100, the default 25 and half of it 12.5.
  EXPECT_DOUBLE_EQ(c.calculate(L"MILL", L"MIL", nullptr, 0), 1.0 - 12.5 / 500.0);
}

TEST(Score_calculator, integer_mode_compares_leading_numbers)
{
  struct Case {
    const wchar_t* text;
    const wchar_t* target;
    double score;
  };
  const Case cases[] = {
      {L"0012", L"12", 1.0},
      {L"12", L"13", 0.0},
      {L"12A", L"12B", 1.0},
      {L" -7", L"-7X", 1.0},
      // All 64 bits count: these agree only in their low 32 bits.
      {L"4294967308", L"12", 0.0},
      {L"-4294967295", L"1", 0.0},
  };
  Advanced_score_calculator c;
  c.set_scoring_mode(L"tryintegers");
  for (const Case& k : cases)
    EXPECT_EQ(c.calculate(k.text, k.target, nullptr, 0), k.score) << k.text;
  // A text without a leading number falls back to the distance.
  EXPECT_DOUBLE_EQ(c.calculate(L"A12", L"12", nullptr, 0), 1.0 - 100.0 / 400.0);
  // The cache keeps the integer score until a reset.
  c.set_scoring_mode(L"other");
  EXPECT_EQ(c.calculate(L"12", L"13", nullptr, 0), 0.0);
  c.reset();
  EXPECT_DOUBLE_EQ(c.calculate(L"12", L"13", nullptr, 0), 1.0 - 100.0 / 300.0);
}

TEST(Score_calculator, cache_keeps_the_hundred_most_recent_pairs)
{
  Advanced_score_calculator c;
  auto text = [](int i) { return L"T" + std::to_wstring(i); };
  for (int i = 0; i < 100; ++i)
    c.calculate(text(i), L"TARGET", nullptr, 0);
  // Touch the first pair, so that the second is now the least recent.
  double score = 0.0;
  ASSERT_TRUE(c.find_score(text(0), L"TARGET", score));
  c.calculate(L"NEW", L"TARGET", nullptr, 0);
  EXPECT_EQ(c.cache_size(), 100u);
  EXPECT_TRUE(c.find_score(text(0), L"TARGET", score));
  EXPECT_FALSE(c.find_score(text(1), L"TARGET", score));
  EXPECT_TRUE(c.find_score(L"NEW", L"TARGET", score));
  // A cached score is returned even after the costs change; reset empties it.
  c.add_score(L"A", L"B", 0.123);
  EXPECT_EQ(c.calculate(L"A", L"B", nullptr, 0), 0.123);
  c.reset();
  EXPECT_EQ(c.cache_size(), 0u);
  EXPECT_DOUBLE_EQ(c.calculate(L"A", L"B", nullptr, 0), 0.5);
}

TEST(Score_calculator, substitutions_and_their_flags)
{
  Advanced_score_calculator c;
  c.set_insignificant_character(L" ", 0.0);
  c.add_substitution(L"ST", L"STREET", 1.0);
  EXPECT_DOUBLE_EQ(c.calculate(L"MAIN ST", L"MAIN STREET", nullptr, 0), 1.0 - 1.0 / 11.0);

  Advanced_score_calculator heavy;
  heavy.add_substitution(L"ST", L"STREET", 10.0);
  EXPECT_DOUBLE_EQ(heavy.calculate(L"MAIN ST", L"MAIN STREET", nullptr, 0), 1.0 - 400.0 / 1200.0);

  // A flag on the first character of the occurrence blocks it; a flag on
  // its second character does not, and flags past the count are unset.
  const bool first[7] = {false, false, false, false, false, true, false};
  const bool second[7] = {false, false, false, false, false, false, true};
  Advanced_score_calculator flagged;
  flagged.set_insignificant_character(L" ", 0.0);
  flagged.add_substitution(L"ST", L"STREET", 1.0);
  EXPECT_DOUBLE_EQ(flagged.calculate(L"MAIN ST", L"MAIN STREET", first, 7), 1.0 - 400.0 / 1200.0);
  Advanced_score_calculator flagged2;
  flagged2.set_insignificant_character(L" ", 0.0);
  flagged2.add_substitution(L"ST", L"STREET", 1.0);
  EXPECT_DOUBLE_EQ(flagged2.calculate(L"MAIN ST", L"MAIN STREET", second, 7), 1.0 - 1.0 / 11.0);
  Advanced_score_calculator short_flags;
  short_flags.set_insignificant_character(L" ", 0.0);
  short_flags.add_substitution(L"ST", L"STREET", 1.0);
  EXPECT_DOUBLE_EQ(short_flags.calculate(L"MAIN ST", L"MAIN STREET", first, 5), 1.0 - 1.0 / 11.0);

  // One pattern in any case gathers its replacements under the first weight.
  Substitutions s;
  s.add(L"ST", L"STREET", 1.0);
  s.add(L"st", L"SAINT", 5.0);
  ASSERT_EQ(s.items().size(), 1u);
  EXPECT_EQ(s.items()[0].replacements, (std::vector<std::wstring>{L"STREET", L"SAINT"}));
  EXPECT_EQ(s.items()[0].weight, 1.0);
}

// The distance has three forms (hashed costs for any character, flat
// arrays of doubles, and whole numbers summed along anti-diagonals where
// the processor allows); the same texts moved out of ASCII, with costs
// moved alike, must score bit for bit the same.
TEST(Score_calculator, distance_forms_agree)
{
  const std::wstring alphabet = L"ABCDEL -";
  auto moved = [](const std::wstring& s) {
    std::wstring out;
    for (const wchar_t c : s)
      out += static_cast<wchar_t>(c + 0x400);
    return out;
  };
  struct Config {
    std::vector<std::tuple<wchar_t, std::wstring, double>> items;
    std::wstring insignificant;
    double insignificant_cost;
    std::wstring doubles;
    double double_cost;
  };
  const Config configs[] = {
      {{}, L"", 0.0, L"ABCDEL -", 1.0},
      {{{L'A', L"E", 0.5}, {L'L', L"D", 0.25}}, L" ", 0.0, L"L", 0.5},
      {{{L'A', L"EB", 3.0}}, L"-", 0.1, L"LE", 0.7},
      {{}, L" -", 0.5, L"E", 4.0},
  };
  std::mt19937 rng(140);
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (const Config& k : configs) {
    Advanced_score_calculator ascii;
    Advanced_score_calculator other;
    for (const auto& item : k.items) {
      ascii.add_cost_item(std::get<0>(item), std::get<1>(item), std::get<2>(item));
      other.add_cost_item(static_cast<wchar_t>(std::get<0>(item) + 0x400), moved(std::get<1>(item)),
                          std::get<2>(item));
    }
    ascii.set_insignificant_character(k.insignificant, k.insignificant_cost);
    other.set_insignificant_character(moved(k.insignificant), k.insignificant_cost);
    ascii.set_double_characters(k.doubles, k.double_cost);
    other.set_double_characters(moved(k.doubles), k.double_cost);
    for (int n = 0; n < 3000; ++n) {
      std::wstring a;
      std::wstring b;
      for (int i = length(rng); i > 0; --i)
        a += alphabet[pick(rng)];
      for (int i = length(rng); i > 0; --i)
        b += alphabet[pick(rng)];
      ASSERT_EQ(ascii.calculate_levenshtein_score(a, b),
                other.calculate_levenshtein_score(moved(a), moved(b)))
          << std::string(a.begin(), a.end()) << " | " << std::string(b.begin(), b.end());
    }
  }
}

TEST(Score_calculator, cost_table_normalises_to_the_largest_cost)
{
  Cost_table t;
  t.add_item(L'A', L"EA", 2.0);
  t.add_item(L'-', 4.0);
  EXPECT_EQ(t.get_cost(L'A', L'E'), 50.0);
  EXPECT_EQ(t.get_cost(L'A', L'A'), 0.0);
  EXPECT_EQ(t.get_cost(L'E', L'A'), 25.0);
  EXPECT_EQ(t.get_cost(L'-'), 100.0);
  EXPECT_EQ(t.get_cost(L'X'), 100.0);
  EXPECT_EQ(t.get_double_char_cost(L'X'), 12.5);
  // Characters beyond ASCII go through the same rules.
  t.add_item(L'\u00C9', L"E", 1.0);
  EXPECT_EQ(t.get_cost(L'\u00C9', L'E'), 25.0);
  EXPECT_EQ(t.get_cost(L'\u00C9', L'\u00C8'), 25.0);
  t.reset();
  EXPECT_EQ(t.get_cost(L'A', L'E'), 100.0);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
