// Directions rules compiled against small evaluator lists: the tree each
// rule text builds (as its truth table over facts), which rules compile,
// fail quietly or throw, and what each kind of node answers over fixed
// record values, with the short cuts of And and Or.
#include "directions_rule.h"

#include "recognition_data.h"
#include "recognition_result.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using Value_type = Wexo_ostrel::Geodatabase::Value_type;
using Context = Directions_rule::Context;

// An evaluator over fixed per-record arrays. A fact answers bit `bit` of
// the span's first record index, so one index stands for one assignment
// of every fact. Calls are counted.
class Table_evaluator : public Recognition_data::Evaluator_base {
public:
  // The bit matters to get_fact alone; evaluators that serve numbers or texts leave it at 0. None
  // of the getters look at the declared type, so a test has to fill the array that the rule under
  // test will read.
  Table_evaluator(std::string name, Value_type type, int bit = 0)
      : Evaluator_base(std::move(name), type), bit_(bit)
  {
  }
  using Evaluator_base::get_edge_info;

  // The answer depends on from alone. With bit 1, from = 2 gives (2 >> 1) & 1 = 1, true, while bit
  // 0 of the same index gives false. The second index is ignored for the answer but kept in asked,
  // so a test can still check which pair a node passed.
  bool get_fact(std::int32_t from, std::int32_t to) const override
  {
    ++calls;
    asked.emplace_back(from, to);
    return ((from >> bit_) & 1) != 0;
  }
  // Not counted, so reading the number of records never disturbs an expectation on calls.
  void get_table_info(std::int32_t& value) const override { value = table_info; }
  // at() makes a read outside the filled array throw std::out_of_range. That is a logic_error, not
  // the runtime_error a refused rule throws, so a node that reads a wrong record or a wrong array
  // fails its test instead of getting a stray value.
  void get_edge_info(std::int32_t record, std::int32_t& value) const override
  {
    ++calls;
    value = ints.at(static_cast<std::size_t>(record));
  }
  void get_edge_info(std::int32_t record, double& value) const override
  {
    ++calls;
    value = doubles.at(static_cast<std::size_t>(record));
  }
  void get_edge_info(std::int32_t record, std::string& value) const override
  {
    ++calls;
    value = texts.at(static_cast<std::size_t>(record));
  }

  std::vector<std::int32_t> ints;
  std::vector<double> doubles;
  std::vector<std::string> texts;
  std::int32_t table_info = 0;
  // Mutable because the getters are const. Facts and the three get_edge_info overloads share this
  // one counter, and it runs on over several evaluations, so expected counts are totals since the
  // evaluator was made.
  mutable int calls = 0;
  // The (from, to) pairs of get_fact calls only, in the order asked.
  mutable std::vector<std::pair<int, int>> asked;

private:
  int bit_;
};

// Evaluators by name, in the order added, with the reference list a rule
// compiles against.
struct Evaluator_set {
  // Returns the evaluator itself so that a test can fill its arrays after adding it and read its
  // counters later. The reference stays good while more evaluators are added, because each one
  // sits in its own heap block and only the pointers in owned move.
  Table_evaluator& add(const std::string& name, Value_type type, int bit = 0)
  {
    owned.push_back(std::make_unique<Table_evaluator>(name, type, bit));
    references.emplace_back(*owned.back());
    return *owned.back();
  }
  std::vector<std::unique_ptr<Table_evaluator>> owned;
  // Refers to the objects held by owned, so the set has to stay alive for as long as a rule
  // compiled against it is evaluated. Moving the whole set is fine, since the evaluators keep
  // their addresses.
  Recognition_data::Evaluators references;
};

TEST(Directions_rule, trees_follow_precedence_and_parentheses)
{
  using Truth = std::function<bool(bool, bool, bool, bool)>;
  // Each rule is paired with the same condition in C++, so the two can be compared on every
  // assignment. Some rows exist to tell two groupings apart: for "@A Or @B And @C" with only A
  // true, a || (b && c) is true but (a || b) && c would be false. Likewise "Not @A Or @B" with
  // both true is true, where Not over the whole Or would give false.
  const std::vector<std::pair<const char*, Truth>> cases = {
      {"@A Or @B Or (@C And @D)",
       [](bool a, bool b, bool c, bool d) { return a || b || (c && d); }},
      {"@A And Not @B And (@C Or Not @D)",
       [](bool a, bool b, bool c, bool d) { return a && !b && (c || !d); }},
      {"Not @A Or @B", [](bool a, bool b, bool, bool) { return !a || b; }},
      {"Not (@A Or @B)", [](bool a, bool b, bool, bool) { return !(a || b); }},
      {"@A Or @B And @C", [](bool a, bool b, bool c, bool) { return a || (b && c); }},
      {"@A And @B Or @C And @D",
       [](bool a, bool b, bool c, bool d) { return (a && b) || (c && d); }},
      {"Not (Not @A) And @D", [](bool a, bool, bool, bool d) { return a && d; }},
      {"(@A Or @B) And Not (@C And @D) ",
       [](bool a, bool b, bool c, bool d) { return (a || b) && !(c && d); }},
  };
  Evaluator_set set;
  // The bit numbers must match the masks passed to truth below: A is mask & 1, B is mask & 2, C is
  // mask & 4 and D is mask & 8.
  set.add("A", Value_type::null, 0);
  set.add("B", Value_type::null, 1);
  set.add("C", Value_type::null, 2);
  set.add("D", Value_type::null, 3);
  for (const auto& [rule, truth] : cases) {
    Directions_rule compiled;
    // ASSERT rather than EXPECT: a rule that failed to compile answers false everywhere, and the
    // loop below would only add misleading mismatches.
    ASSERT_TRUE(compiled.create(rule, set.references)) << rule;
    // Four facts give 2^4 = 16 assignments, and the mask itself serves as the record index. Mask
    // 5, binary 0101, stands for A and C true, B and D false.
    for (int mask = 0; mask < 16; ++mask)
      EXPECT_EQ(truth(mask & 1, mask & 2, mask & 4, mask & 8),
                compiled.evaluate(Context(mask, mask)))
          << rule << " at " << mask;
  }
}

// The evaluators of the built-in rules, as the recognition data has them.
Evaluator_set built_in_evaluators(bool with_curve_angle = true, bool with_road_class = true)
{
  Evaluator_set set;
  set.add("RECORDS_COUNT", Value_type::int32).table_info = 4;
  set.add("NAME", Value_type::text);
  // Left out, this shows that a missing evaluator is noticed before the parameters are:
  // "checkSource()" throws about its parameters when ROADGROUP is there, but just returns false
  // when it is not.
  if (with_road_class)
    set.add("ROADGROUP", Value_type::null);
  set.add("TURNANGLE", Value_type::float64);
  // checkTurnAngle needs this one, so the long rule compiles with it and fails quietly without it,
  // although its other operands are all available.
  if (with_curve_angle)
    set.add("CURVE_ANGLE", Value_type::float64);
  set.add("NameChanged", Value_type::null);
  // A type that checkValue does not take: the evaluator is found, yet the rule returns false.
  set.add("WHEN", Value_type::date);
  return set;
}

// Folds the three ways create can end into one string. False stands for a name that is not found
// or a call with too few parameters; an exception stands for broken syntax or an unknown word
// where a fixed set of words is expected. checkKey rows use the empty set because those checks
// need no evaluator.
TEST(Directions_rule, which_rules_compile)
{
  const std::string long_rule =
      "Not (changed(NAME) Or checkValue(NAME, eNull) Or changed(ROADGROUP) Or "
      "checkTurnAngle(90, 270)) And (checkValue(ROADGROUP, wexoRCHighway) Or "
      "checkValue(ROADGROUP, wexoRCMajorRoad))";
  struct Case {
    std::string rule;
    int set;              // 0 built-in, 1 without CURVE_ANGLE, 2 without ROADGROUP, 3 none
    // Held as const char* but compared with a std::string, so the comparison is by content.
    const char* expected; // "true", "false" or the exception text
  };
  const std::vector<Case> cases = {
      {long_rule, 0, "true"},
      {long_rule, 1, "false"},
      {"checkKey(keyStopInfo, Header) And checkKey(keyStopInfo, Depart)", 3, "true"},
      {"Not checkKey(keyDestination)", 3, "true"},
      {"checkKey(keyLastRoad)", 3, "true"},
      {"checkKey(keyDepartment, Start)", 3, "true"},
      {"checkKey(keyDepartment, Stop)", 3, "Unknown department type: Stop"},
      {"checkKey(keyStopInfo, Middle)", 3, "Unknown stop type: Middle"},
      {"checkKey(keyElsewhere)", 3, "false"},
      {"checkValue(ROADGROUP, wexoRCTurningArc)", 0, "true"},
      {"checkValue(ROADGROUP, wexoRCTurning)", 0, "Unknown road class: wexoRCTurning"},
      {"checkRange(ROADGROUP, wexoRCStreet, wexoRCNone)", 0, "Unknown road class: wexoRCNone"},
      {"checkRange(ROADGROUP, wexoRCNo, wexoRCNone)", 0, "Unknown road class: wexoRCNo"},
      {"@NameChanged And Not checkSource(eSTElevations)", 0, "true"},
      {"checkSource()", 0, "Function 'checkSource' requires parameters."},
      {"checkSource()", 2, "false"},
      {"checkSource(eSTRoads)", 0, "Function 'checkSource' cannot recognize parameter 'eSTRoads'."},
      {"@Unknown Or @NameChanged", 0, "false"},
      {"@NameChanged Or unknown(NAME)", 0, "false"},
      {"checkValue(MISSING, 1)", 0, "false"},
      {"checkValue(WHEN, 1)", 0, "false"},
      {"checkFact(NameChanged)", 0, "true"},
      {"checkFact(Unknown)", 0, "false"},
      // Too few parameters: rejected, not read from the previous token.
      {"checkValue(ROADGROUP)", 0, "false"},
      {"checkRange(TURNANGLE, 30)", 0, "false"},
      {"changedTo(NAME)", 0, "false"},
      {"checkTurnAngle(90)", 0, "false"},
      {"checkKey(keyStopInfo)", 3, "false"},
      {"checkValue()", 0, "false"},
      // Malformed.
      {"checkRange(TURNANGLE, 30.5, 330)", 0, "Unexpected rule error."},
      {"@NameChanged or @NameChanged", 0, "Unexpected rule error."},
      {"", 0, "Unexpected rule error."},
  };
  for (const Case& c : cases) {
    // Set 0 passes (true, true), set 1 (false, true) and set 2 (true, false); set 3 skips the
    // helper and stays empty.
    Evaluator_set set = c.set == 3 ? Evaluator_set() : built_in_evaluators(c.set != 1, c.set != 2);
    std::string outcome;
    try {
      Directions_rule rule;
      outcome = rule.create(c.rule, set.references) ? "true" : "false";
      // A rule that failed quietly must still be usable and answer false.
      if (outcome == "false") {
        EXPECT_FALSE(rule.evaluate(Context(0, 1))) << c.rule;
      }
    } catch (const std::runtime_error& error) {
      outcome = error.what();
    }
    EXPECT_EQ(c.expected, outcome) << "rule: " << c.rule << " (set " << c.set << ")";
  }
}

// The two failures differ in what they leave behind: a throw keeps the earlier tree, a false
// return drops it. Context(1, 1) makes A true, so the answer alone shows whether the "@A" tree is
// still in place.
TEST(Directions_rule, a_second_create_replaces_or_keeps_the_tree)
{
  Evaluator_set set;
  set.add("A", Value_type::null, 0);
  Directions_rule rule;
  ASSERT_TRUE(rule.create("@A", set.references));
  EXPECT_TRUE(rule.evaluate(Context(1, 1)));
  EXPECT_THROW(rule.create("@A Or", set.references), std::runtime_error);
  EXPECT_TRUE(rule.evaluate(Context(1, 1))); // the first tree stayed
  EXPECT_FALSE(rule.create("@B", set.references));
  EXPECT_FALSE(rule.evaluate(Context(1, 1))); // now empty
  EXPECT_FALSE(Directions_rule().evaluate(Context(1, 1)));
}

TEST(Directions_rule, and_and_or_ask_their_right_side_only_when_needed)
{
  Evaluator_set set;
  Table_evaluator& a = set.add("A", Value_type::null, 0);
  Table_evaluator& b = set.add("B", Value_type::null, 1);
  Directions_rule both;
  ASSERT_TRUE(both.create("@A And @B", set.references));
  Directions_rule either;
  ASSERT_TRUE(either.create("@A Or @B", set.references));
  // B's bit is set here, so B would have answered true; only its call count shows that it was not
  // asked.
  EXPECT_FALSE(both.evaluate(Context(0b10, 0)));  // A false
  EXPECT_TRUE(either.evaluate(Context(0b01, 0))); // A true
  // One call from each rule, as both share the same evaluator.
  EXPECT_EQ(2, a.calls);
  EXPECT_EQ(0, b.calls);
  EXPECT_TRUE(both.evaluate(Context(0b11, 0)));
  EXPECT_EQ(1, b.calls);
}

// Facts, next-record facts and integer checks are asked of their
// evaluators straight, each for its own records, wherever they stand in
// the rule: under Not, and on either side of And and Or.
TEST(Directions_rule, combined_operands_ask_their_own_records)
{
  struct Case {
    const char* rule;
    Context context;
    bool expected;
    // Tells the two kinds of fact apart: for Context(1, 3), checkFact(A) asks (1, 2) while @A
    // would ask (1, 3).
    std::vector<std::pair<int, int>> facts_asked; // of A, in order
    // Zero where the left side already settles the answer. With Context(2, 3), A at record 2 is
    // false, so the And never gets to COUNT.
    int count_reads;                              // of COUNT
  };
  // A answers bit 0 of the first record asked; COUNT is 7 at record 3.
  const std::vector<Case> cases = {
      {"checkFact(A) And Not checkValue(COUNT, 7)", Context(1, 3), false, {{1, 2}}, 1},
      {"checkFact(A) And Not checkValue(COUNT, 7)", Context(2, 3), false, {{2, 3}}, 0},
      {"Not checkValue(COUNT, 5) And @A", Context(3, 3), true, {{3, 3}}, 1},
      {"checkValue(COUNT, 7) Or @A", Context(2, 3), true, {}, 1},
      {"Not (checkValue(COUNT, 7) Or @A)", Context(2, 2), true, {{2, 2}}, 1},
      {"(@A Or checkValue(COUNT, 4)) And checkFact(A)", Context(1, 2), true, {{1, 2}, {1, 2}}, 0},
      {"Not (Not checkValue(COUNT, 4))", Context(0, 2), true, {}, 1},
  };
  for (const Case& c : cases) {
    // A new set for each case, so that asked and calls start empty.
    Evaluator_set set;
    Table_evaluator& a = set.add("A", Value_type::null, 0);
    Table_evaluator& count = set.add("COUNT", Value_type::int32);
    count.ints = {0, 0, 4, 7};
    Directions_rule rule;
    ASSERT_TRUE(rule.create(c.rule, set.references)) << c.rule;
    EXPECT_EQ(c.expected, rule.evaluate(c.context)) << c.rule;
    EXPECT_EQ(c.facts_asked, a.asked) << c.rule;
    EXPECT_EQ(c.count_reads, count.calls) << c.rule;
  }
}

// One rule over one evaluator whose values at records 0 and 1 are given;
// asked for the span (0, 1).
struct Value_case {
  const char* rule;
  // Arrays a rule should not touch are left empty, so reading one of them throws.
  std::vector<double> doubles;
  std::vector<std::int32_t> ints;
  std::vector<std::string> texts;
  bool expected;
};

// The rows pin down the edges. Doubles are cut toward zero, not rounded or floored: 2.7 equals 2,
// and -0.9 equals 0. Range bounds are inclusive after that cut, so 359.9 becomes 359 and passes 0
// to 359, while 44.9 becomes 44 and misses 45. In texts "Cz" sorts before "D" but "Da" after it. A
// number without leading digits counts as 0. changedFrom and changedTo need the class at one end
// and a different one at the other, so (4, 4) fails both.
TEST(Directions_rule, value_checks_read_the_span_ends)
{
  const std::vector<Value_case> cases = {
      // Doubles compare as whole numbers, at the last record.
      {"checkValue(TURNANGLE, 2)", {0, 2.7}, {}, {}, true},
      {"checkValue(TURNANGLE, 3)", {0, 2.7}, {}, {}, false},
      {"checkRange(TURNANGLE, 0, 359)", {0, 359.9}, {}, {}, true},
      {"Not checkValue(TURNANGLE, 0)", {0, 0.6}, {}, {}, false},
      {"Not checkValue(TURNANGLE, 0)", {0, 1.2}, {}, {}, true},
      {"checkRange(TURNANGLE, 45, 315)", {0, 44.9}, {}, {}, false},
      {"checkRange(TURNANGLE, 45, 315)", {0, 45.9}, {}, {}, true},
      {"checkValue(TURNANGLE, 0)", {0, -0.9}, {}, {}, true},
      // Texts in byte order; "eNull" is the empty text.
      {"checkRange(NAME, B, D)", {}, {}, {"", "B"}, true},
      {"checkRange(NAME, B, D)", {}, {}, {"", "C"}, true},
      {"checkRange(NAME, B, D)", {}, {}, {"", "Cz"}, true},
      {"checkRange(NAME, B, D)", {}, {}, {"", "Da"}, false},
      {"checkRange(NAME, B, D)", {}, {}, {"", "A"}, false},
      {"checkValue(NAME, eNull)", {}, {}, {"x", ""}, true},
      {"checkValue(NAME, eNull)", {}, {}, {"", "x"}, false},
      {"changed(NAME)", {}, {}, {"Main", "Main "}, true},
      // Integers by their leading digits.
      {"checkValue(COUNT, 12abc)", {}, {0, 12}, {}, true},
      {"checkValue(COUNT, abc)", {}, {5, 0}, {}, true},
      {"checkValue(COUNT, abc)", {}, {0, 5}, {}, false},
      // Road classes as (at F, at T).
      {"changed(ROADGROUP)", {}, {2, 3}, {}, true},
      {"changed(ROADGROUP)", {}, {2, 2}, {}, false},
      {"changedFrom(ROADGROUP, wexoRCFerry)", {}, {4, 2}, {}, true},
      {"changedFrom(ROADGROUP, wexoRCFerry)", {}, {4, 4}, {}, false},
      {"changedFrom(ROADGROUP, wexoRCFerry)", {}, {2, 4}, {}, false},
      {"changedTo(ROADGROUP, wexoRCFerry)", {}, {2, 4}, {}, true},
      {"changedTo(ROADGROUP, wexoRCFerry)", {}, {4, 2}, {}, false},
      {"changedTo(ROADGROUP, wexoRCFerry)", {}, {4, 4}, {}, false},
      {"checkRange(ROADGROUP, wexoRCStreet, wexoRCFerry)", {}, {0, 4}, {}, true},
      {"checkRange(ROADGROUP, wexoRCStreet, wexoRCFerry)", {}, {0, 10}, {}, false},
      {"checkSource(eSTWalkways)", {}, {0, 11}, {}, true},
      {"checkSource(eSTWalkways)", {}, {0, 7}, {}, false},
      {"checkSource(eSTUnknown)", {}, {0, 7}, {}, true},
      {"checkSource(eSTStreets)", {}, {0, 6}, {}, true},
      {"checkSource(eSTElevations)", {}, {0, 15}, {}, true},
  };
  for (const Value_case& c : cases) {
    Evaluator_set set;
    set.add("TURNANGLE", Value_type::float64).doubles = c.doubles;
    set.add("NAME", Value_type::text).texts = c.texts;
    set.add("COUNT", Value_type::int32).ints = c.ints;
    // COUNT and ROADGROUP get the same integers; the rule's text decides which of them is read.
    set.add("ROADGROUP", Value_type::null).ints = c.ints;
    Directions_rule rule;
    ASSERT_TRUE(rule.create(c.rule, set.references)) << c.rule;
    EXPECT_EQ(c.expected, rule.evaluate(Context(0, 1))) << c.rule;
  }
}

TEST(Directions_rule, changed_from_and_to_read_their_second_record_only_when_needed)
{
  Evaluator_set set;
  Table_evaluator& road = set.add("ROADGROUP", Value_type::null);
  // Neither record is a ferry, so one read is enough for each rule. changedFrom can stop after the
  // first record; changedTo can only stop early by looking at the last record first, since a first
  // record of 2 would not settle its answer.
  road.ints = {2, 2};
  Directions_rule from;
  ASSERT_TRUE(from.create("changedFrom(ROADGROUP, wexoRCFerry)", set.references));
  EXPECT_FALSE(from.evaluate(Context(0, 1)));
  EXPECT_EQ(1, road.calls);
  Directions_rule to;
  ASSERT_TRUE(to.create("changedTo(ROADGROUP, wexoRCFerry)", set.references));
  EXPECT_FALSE(to.evaluate(Context(0, 1)));
  // The running total: one read by changedFrom above and one more by changedTo.
  EXPECT_EQ(2, road.calls);
}

// Covers three situations for a key: the extra is present, the result lacks it, or the context has
// no result at all. The last two both answer false, so under Not they turn true. For stop_info,
// the value 3 contains the Header bit and 2 does not.
TEST(Directions_rule, key_checks_read_the_judged_result)
{
  using Extra = Recognition_result::Extra_data_type;
  Evaluator_set none;
  Directions_rule header;
  ASSERT_TRUE(header.create("checkKey(keyStopInfo, Header)", none.references));
  Recognition_result three;
  three.set_extra(Extra::stop_info, 3);
  Recognition_result two;
  two.set_extra(Extra::stop_info, 2);
  const Recognition_result bare;
  EXPECT_TRUE(header.evaluate(Context(0, 1, three)));
  EXPECT_FALSE(header.evaluate(Context(0, 1, two)));
  EXPECT_FALSE(header.evaluate(Context(0, 1)));
  // Without the extra there are no bits.
  EXPECT_FALSE(header.evaluate(Context(0, 1, bare)));

  Directions_rule both;
  ASSERT_TRUE(both.create("checkKey(keyStopInfo, Header) And checkKey(keyStopInfo, Depart)",
                          none.references));
  EXPECT_TRUE(both.evaluate(Context(0, 1, three)));
  EXPECT_FALSE(both.evaluate(Context(0, 1, two)));

  Directions_rule resumed;
  ASSERT_TRUE(resumed.create("checkKey(keyDepartment, Continue)", none.references));
  Recognition_result continued;
  continued.set_extra(Extra::department_type, 2);
  EXPECT_TRUE(resumed.evaluate(Context(0, 1, continued)));
  // This result carries stop_info but no department_type, so a value under another key must not
  // count.
  EXPECT_FALSE(resumed.evaluate(Context(0, 1, three)));

  Directions_rule destination;
  ASSERT_TRUE(destination.create("Not checkKey(keyDestination)", none.references));
  Recognition_result leads;
  leads.set_extra(Extra::destination_record, 0); // present, whatever its value
  EXPECT_FALSE(destination.evaluate(Context(0, 1, leads)));
  EXPECT_TRUE(destination.evaluate(Context(0, 1, bare)));
  Directions_rule last_road;
  ASSERT_TRUE(last_road.create("checkKey(keyLastRoad)", none.references));
  Recognition_result last;
  last.set_extra(Extra::last_road_record, 7);
  EXPECT_TRUE(last_road.evaluate(Context(0, 1, last)));
  // Holds a destination only; the two presence checks do not stand in for each other.
  EXPECT_FALSE(last_road.evaluate(Context(0, 1, leads)));
}

// Both rules share one evaluator and run over the same span (3, 7), so asked lists the two calls
// in order: checkFact asks (3, 4), the plain fact (3, 7). The answers themselves are not of
// interest and are dropped.
TEST(Directions_rule, check_fact_asks_the_first_record_and_the_next)
{
  Evaluator_set set;
  Table_evaluator& fact = set.add("F", Value_type::null);
  Directions_rule rule;
  ASSERT_TRUE(rule.create("checkFact(F)", set.references));
  rule.evaluate(Context(3, 7));
  Directions_rule plain;
  ASSERT_TRUE(plain.create("@F", set.references));
  plain.evaluate(Context(3, 7));
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 4}, {3, 7}}), fact.asked);
}

// Turn angles and curve angles per record, the records count, the span
// and the range; the expected answer.
struct Turn_case {
  std::vector<double> turns;
  std::vector<double> curves;
  // Served as the table info of RECORDS_COUNT, independently of the array lengths. That lets one
  // set of angles be judged with and without records after the span.
  int count;
  int from;
  int to;
  const char* range;
  bool expected;
};

// The sum takes the turns after the first record up to the last, plus the curves strictly between
// them. In the curve row that is 10 + 20 + 5 = 35, with the 100 at the last record left out. The
// final rows have 90 over span 1 to 3. With 6 records, records 4 and 5 exist and the turn of 180
// carries the angle to 270, out of range, while a turn of 5 gives 95 and stays inside. With 5
// records the look ahead does not happen and 90 stands.
TEST(Directions_rule, turn_angles_sum_over_the_span)
{
  const std::vector<Turn_case> cases = {
      // 200 + 190 = 390, which is 30.
      {{0, 200, 190, 0}, {0, 0, 0, 0}, 4, 0, 2, "25, 35", true},
      {{0, 200, 190, 0}, {0, 0, 0, 0}, 4, 0, 2, "35, 40", false},
      // -10 - 20 = -30, which is 330.
      {{0, -10, -20, 0}, {0, 0, 0, 0}, 4, 0, 2, "325, 335", true},
      // The curve along records between counts, the last one's does not.
      {{0, 10, 20, 0}, {0, 5, 100, 0}, 4, 0, 2, "34, 36", true},
      // One record, or a span beyond the records: nothing turned.
      {{0, 120, 0, 0}, {0, 0, 0, 0}, 4, 1, 1, "90, 270", false},
      {{0, 120, 0, 0}, {0, 0, 0, 0}, 3, 1, 1, "0, 10", true},
      {{0, 120, 0, 0}, {0, 0, 0, 0}, 2, 0, 3, "0, 10", true},
      // Two more records after the span: the turns into and along the
      // first record and into the next one must keep the angle in range.
      {{0, 0, 90, 0, 180, 0}, {0, 0, 0, 0, 0, 0}, 5, 1, 3, "80, 100", true},
      {{0, 0, 90, 0, 180, 0}, {0, 0, 0, 0, 0, 0}, 6, 1, 3, "80, 100", false},
      {{0, 0, 90, 0, 5, 0}, {0, 0, 0, 0, 0, 0}, 6, 1, 3, "80, 100", true},
  };
  for (const Turn_case& c : cases) {
    Evaluator_set set;
    set.add("RECORDS_COUNT", Value_type::int32).table_info = c.count;
    set.add("TURNANGLE", Value_type::float64).doubles = c.turns;
    set.add("CURVE_ANGLE", Value_type::float64).doubles = c.curves;
    // Gives, for example, "checkTurnAngle(25, 35)".
    const std::string text = std::string("checkTurnAngle(") + c.range + ")";
    Directions_rule rule;
    ASSERT_TRUE(rule.create(text, set.references)) << text;
    EXPECT_EQ(c.expected, rule.evaluate(Context(c.from, c.to)))
        << text << " over " << c.from << ".." << c.to << " of " << c.count;
  }
}

} // namespace
