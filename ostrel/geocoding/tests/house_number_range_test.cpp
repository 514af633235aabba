// Parsing and validation of house-number ranges: the rules' own examples
// as a table, then 5,000 random ranges against an independent
// reimplementation (tests/tools/house_range_cases.py).
#include "engine/plugins/house_number_range.h"
#include "engine/plugins/match_house_to_range.h"

#include "plugin_test_support.h"

#include "common/string_utils.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// "ok;num;den;letter;T:text,..." as the case writer prints a parse.
std::wstring describe(bool ok, const Parsed_range_groups& g)
{
  if (!ok)
    return L"fail";
  std::wstring out =
      L"ok;" + std::to_wstring(g.numerator_) + L";" + std::to_wstring(g.denominator_) + L";";
  out += g.letter_ ? std::wstring(1, g.letter_) : std::wstring(L"0");
  out += L";";
  for (std::size_t i = 0; i < g.groups_.size(); ++i) {
    if (i)
      out += L",";
    const Range_type t = g.groups_[i].type_;
    out += t == Range_type::numeric ? L"N:" : t == Range_type::alphabetic ? L"A:" : L"S:";
    out += g.groups_[i].text_;
  }
  return out;
}

std::wstring parse(const std::wstring& text, Parsed_range_groups& g, bool allow_fraction = true)
{
  // parse_range gets a writable, null-terminated copy that ends with this call. The tests go on
  // reading g.groups_ afterwards, so a group must hold its own characters and not point into this
  // buffer.
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(0);
  return describe(Parsed_range_groups::parse_range(buffer.data(), allow_fraction, g), g);
}

TEST(House_number_range, parses_groups_fractions_and_letters)
{
  struct Case {
    const wchar_t* text;
    bool allow_fraction;
    const wchar_t* expected;
  };
  // Rows that differ in one thing show the rules. "12 5" gives numerator 5 and the group "12 ",
  // blank included, when fractions are allowed, but the single numeric group "12 5" when they are
  // not. Letters come back in upper case, and "-5" becomes the number 05.
  const Case cases[] = {
      {L"", true, L"ok;0;0;0;"},
      {L"   ", true, L"ok;0;0;0;"},
      {L".5", true, L"ok;0;0;0;N:5"},
      {L"12A", true, L"ok;0;0;0;N:12,A:A"},
      {L"n12w34", true, L"ok;0;0;0;A:N,N:12,A:W,N:34"},
      {L"12-14", true, L"ok;0;0;0;N:12,S:-,N:14"},
      {L"12 A", true, L"ok;0;0;0;N:12 ,A:A"},
      {L"12 5", true, L"ok;5;0;0;N:12 "},
      {L"12 5", false, L"ok;0;0;0;N:12 5"},
      {L"12 1/2", true, L"ok;1;2;0;N:12 "},
      {L"12\u00BDb", true, L"ok;1;2;B;N:12"},
      {L"1/2", true, L"ok;1;2;0;"},
      {L"1/2A", true, L"ok;1;2;A;"},
      {L"-5", true, L"ok;0;0;0;N:05"},
      {L"1-2-3", true, L"fail"},
      {L"1.2.3", true, L"fail"},
      {L"\u00BDAB", true, L"fail"},
      {L"12#", false, L"fail"},
      {L"12\u00BD", false, L"fail"},
      {L"12 3/4x", true, L"ok;3;4;X;N:12 "},
      {L"\uFF11\uFF12", true, L"ok;0;0;0;N:\uFF11\uFF12"},
  };
  for (const Case& k : cases) {
    Parsed_range_groups g;
    EXPECT_EQ(parse(k.text, g, k.allow_fraction), k.expected) << k.text;
  }
  // One object takes two parses in a row. After "B7" its first group is B and no longer the 12 of
  // the first text, so a parse must replace the groups and not add to them.
  Parsed_range_groups g;
  parse(L"\uFF11\uFF12", g);
  EXPECT_EQ(g.groups_[0].to_number(), 12u);
  parse(L"B7", g);
  EXPECT_EQ(g.groups_[0].to_number(), static_cast<std::uint32_t>(L'B'));
}

struct Validation {
  const wchar_t* from;
  const wchar_t* to;
  Enum_parity parity;
  bool strict;
  double penalty;
  bool ok;
  std::uint32_t count;
  double score;
};

TEST(House_number_range, validates_ranges)
{
  // A refused range still reports a count and a score: 101 to 198 on the even side gives 0 and
  // 5/6, and 1-100 to 3-198 under default_parity gives 2 and 7/8. The score does not tell the
  // verdict: 100 to 198-2 passes with 1/3 when not strict and is refused with 1.0 when strict.
  const Validation cases[] = {
      {L"100", L"198", Enum_parity::even, true, -1, true, 1, 1.0},
      {L"101", L"198", Enum_parity::even, true, -1, false, 0, 5.0 / 6.0},
      {L"101", L"199", Enum_parity::odd, true, -1, true, 1, 1.0},
      {L"100A", L"198A", Enum_parity::even, true, -1, true, 2, 1.0},
      {L"A", L"F", Enum_parity::default_parity, false, -1, true, 1, 1.0},
      {L"A", L"F", Enum_parity::even, false, -1, false, 0, 5.0 / 6.0},
      {L"A", L"F", Enum_parity::both, true, -1, true, 1, 1.0},
      {L"100", L"198-2", Enum_parity::default_parity, false, -1, true, 1, 1.0 / 3.0},
      {L"100", L"198-2", Enum_parity::default_parity, false, 0.25, true, 1, 0.5},
      {L"100", L"198-2", Enum_parity::default_parity, true, -1, false, 1, 1.0},
      // Both numbers of an 'N-N' pair may differ on a range with both sides.
      {L"1-100", L"3-198", Enum_parity::both, false, -1, true, 3, 1.0},
      {L"1-100", L"3-198", Enum_parity::default_parity, false, -1, false, 2, 7.0 / 8.0},
      {L"100 1/2", L"198", Enum_parity::even, false, -1, true, 1, 0.5},
      {L"", L"", Enum_parity::even, true, -1, true, 0, 1.0},
  };
  for (const Validation& k : cases) {
    Parsed_range_groups f;
    Parsed_range_groups t;
    parse(k.from, f);
    parse(k.to, t);
    // No row expects 99 or -1.0, so a call that left either output unwritten would fail the checks
    // below.
    std::uint32_t count = 99;
    double score = -1.0;
    EXPECT_EQ(
        Parsed_range_groups::validate_USPS_range(f, t, count, k.parity, score, k.strict, k.penalty),
        k.ok)
        << k.from << " " << k.to;
    EXPECT_EQ(count, k.count) << k.from << " " << k.to;
    EXPECT_DOUBLE_EQ(score, k.score) << k.from << " " << k.to;
  }
}

std::vector<std::wstring> split(const std::wstring& line)
{
  std::vector<std::wstring> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find(L'|', start);
    // For the last field bar is npos, and substr cuts the oversized length at the end of the line.
    // Empty fields are kept: "a||b" gives three fields, and an empty line gives one.
    out.push_back(line.substr(start, bar - start));
    if (bar == std::wstring::npos)
      return out;
    start = bar + 1;
  }
}

TEST(House_number_range, agrees_with_the_reimplementation_on_random_ranges)
{
  gzFile file =
      gzopen((std::string(GAVLIN_TEST_DATA_DIR) + "/house_range_cases.txt.gz").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[1024];
  int cases = 0;
  while (gzgets(file, buffer, sizeof buffer)) {
    std::string narrow(buffer);
    if (!narrow.empty() && narrow.back() == '\n')
      narrow.pop_back();
    std::wstring line;
    Common::String_utils::string_to_wstring(narrow, line);
    // Fields 0 and 1 are the ends of the range, 2 to 4 the parity, strictness and penalty, 5 and 6
    // the expected parses, 7 to 9 the expected verdict, count and score.
    const std::vector<std::wstring> f = split(line);
    ASSERT_EQ(f.size(), 10u) << narrow;
    ++cases;
    Parsed_range_groups from;
    Parsed_range_groups to;
    ASSERT_EQ(parse(f[0], from), f[5]) << narrow;
    ASSERT_EQ(parse(f[1], to), f[6]) << narrow;
    // A dash means that only the parses are compared, and fields 8 and 9 are not read. The case
    // was counted above, so it still belongs to the 5000.
    if (f[7] == L"-")
      continue;
    std::uint32_t count = 0;
    double score = 0.0;
    // The file stores the parity as a plain number, so renumbering Enum_parity would change what
    // its cases mean.
    const bool ok = Parsed_range_groups::validate_USPS_range(
        from, to, count, static_cast<Enum_parity>(std::stoi(f[2])), score, f[3] == L"1",
        std::stod(f[4]));
    ASSERT_EQ(ok, f[7] == L"1") << narrow;
    ASSERT_EQ(count, static_cast<std::uint32_t>(std::stoul(f[8]))) << narrow;
    ASSERT_NEAR(score, std::stod(f[9]), 1e-15) << narrow;
  }
  gzclose(file);
  // Without this count an empty or shortened file would pass after comparing few cases or none.
  EXPECT_EQ(cases, 5000);
}

// House numbers come from users and reference data: random texts of
// digits, letters, separators, fraction characters and blanks, some far
// longer than the range buffers and with numbers past 32 bits, must parse,
// validate and match without a fault (the sanitizer build checks).
TEST(House_number_range, hostile_texts_parse_and_match_without_faults)
{
  // 4294967296 is one past the largest unsigned 32-bit number, and the twenty nines do not fit 64
  // bits either. Pieces also join into new forms: "9" followed by "/0" makes a fraction with
  // denominator zero.
  const std::wstring pieces[] = {L"9",      L"0",      L"4294967296", L"99999999999999999999",
                                 L"A",      L"z",      L"_",          L"-",
                                 L".",      L"/",      L" ",          L"\t",
                                 L"\u00BD", L"\u215E", L"#",          L"\uFF19",
                                 L"\u00E9", L"1/",     L"/0",         L"12 ",
                                 L"\u4E00"};
  std::mt19937 rng(142);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 30);
  auto text = [&] {
    std::wstring s;
    for (int i = count(rng); i > 0; --i)
      s += pieces[pick(rng)];
    return s;
  };
  Plugin_match_house_to_range plugin;
  Property_set_impl settings;
  settings.set_property("MatchHouseToRange:GroupsMismatchNumPenalty", Variant(0.25));
  plugin.initialize(settings, nullptr, {});
  const wchar_t* parities[] = {L"E", L"O", L"B", L"D", L"x"};
  for (int n = 0; n < 5000; ++n) {
    const std::wstring house = text();
    const std::wstring from = text();
    // About half of the ranges get two equal ends, since two independent random texts would seldom
    // have groups that agree.
    const std::wstring to = rng() % 2 ? from : text();
    Parsed_range_groups f;
    Parsed_range_groups t;
    std::vector<wchar_t> fb(from.begin(), from.end());
    fb.push_back(0);
    std::vector<wchar_t> tb(to.begin(), to.end());
    tb.push_back(0);
    if (Parsed_range_groups::parse_range(fb.data(), true, f) &&
        Parsed_range_groups::parse_range(tb.data(), true, t)) {
      std::uint32_t groups = 0;
      double score = 0.0;
      // The round number picks the parity, strictness and penalty, a pattern that repeats every 12
      // rounds. The verdict is ignored; only the bounds of the score are checked.
      Parsed_range_groups::validate_USPS_range(f, t, groups, static_cast<Enum_parity>(n % 4), score,
                                               n % 3 == 0, n % 2 ? -1.0 : 0.5);
      ASSERT_GE(score, 0.0);
      ASSERT_LE(score, 1.0);
    }
    plugin_test::Value_list values(
        {Variant(house), Variant(from), Variant(to), Variant(parities[n % 5])});
    Property_set_impl out;
    Variant result;
    plugin.calculate(&values, &out, result);
    // A random text may leave the house without a result, which is accepted. The lower bound is
    // -0.1 because a range without numbers scores that.
    if (!result.is_empty()) {
      ASSERT_GE(static_cast<double>(result), -0.1);
      ASSERT_LE(static_cast<double>(result), 1.0);
    }
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
