// The recognition data's key index and name indexes over small evaluator
// lists, the evaluator base's refusals and its from-junction answers, and
// stepping to the next edge record of a traversal result.
#include "recognition_data.h"

#include "traversal_fixture.h"

#include "common/date_time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Wexo_ostrel::Trevan::Recognition_data;
using Base = Recognition_data::Evaluator_base;
using Value_type = Wexo_ostrel::Geodatabase::Value_type;

// An evaluator answering only to-junction integers: the record times ten.
class Junction_evaluator : public Base {
public:
  // Declared as int32 to match the one overload overridden below. Every other question goes to the
  // base's own answer.
  explicit Junction_evaluator(std::string name) : Base(std::move(name), Value_type::int32) {}
  using Base::get_to_junction_info;
  // An override hides the base's overloads of the same name, so the using declaration above keeps
  // the double, text and list forms callable on this type.
  void get_to_junction_info(std::int32_t record, std::int32_t& value) const override
  {
    // The factor makes the answer name the record that was asked: 40 can come from record 4 alone,
    // not from record 5.
    value = 10 * record;
  }
};

// An evaluator list over the names, owning its evaluators.
struct Evaluator_list {
  // Built in two passes: first the evaluators, then the references to them. Each evaluator sits in
  // its own heap block, so its address stays the same however often the owning vector grows.
  explicit Evaluator_list(const std::vector<std::string>& names)
  {
    for (const std::string& name : names)
      owned.push_back(std::make_unique<Junction_evaluator>(name));
    for (auto& evaluator : owned)
      references.emplace_back(*evaluator);
  }
  // Declared before the references, so it is destroyed after them. The unique pointers also make
  // the list impossible to copy, so no copy can refer to another list's evaluators.
  std::vector<std::unique_ptr<Base>> owned;
  Recognition_data::Evaluators references;
};

// The required keys in their places, then the given names.
std::vector<std::string> with_required(const std::vector<std::string>& more)
{
  // One slot for each required place. A place that no key claims keeps an empty name, which the
  // comparison in the first test would show.
  std::vector<std::string> names(14);
  // Each key goes to the place stored with it, so the order of iteration does not matter. With
  // at(), a place outside 0 to 13 throws instead of writing past the end.
  for (const auto& [key, place] : Recognition_data::get_required_keys())
    names.at(static_cast<std::size_t>(place)) = key;
  // The first extra name lands at index 14, the second at 15, and so on; the index cases below
  // count on this.
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

TEST(Recognition_data, the_required_keys_hold_the_first_fourteen_places)
{
  // Written out as literals so that the places are checked against fixed values and not against
  // the table under test.
  const std::vector<std::string> expected = {"RECORDS_COUNT",
                                             "STOPS",
                                             "STOP_NAME",
                                             "STOP_TYPE",
                                             "STOP_SIDE",
                                             "LENGTH",
                                             "TIME",
                                             "SID",
                                             "OID",
                                             "EID",
                                             "POSITION_DIFFERENCE",
                                             "CUMULATIVE_LENGTH",
                                             "SHAPE",
                                             "ROADGROUP"};
  EXPECT_EQ(expected, with_required({}));
  // An evaluator after the required ones does not spoil the check.
  Evaluator_list good(with_required({"NAME"}));
  EXPECT_TRUE(Recognition_data::verify_required_keys(Recognition_data::get_required_keys(),
                                                     good.references));
  std::vector<std::string> swapped = with_required({});
  // LENGTH and TIME change places. Every key is still present, so the refusal shows that the place
  // counts and not just the presence.
  std::swap(swapped[5], swapped[6]);
  Evaluator_list bad(swapped);
  EXPECT_FALSE(Recognition_data::verify_required_keys(Recognition_data::get_required_keys(),
                                                      bad.references));
  // Thirteen of the required places lie beyond the end of this list; the answer must be false,
  // without an access past the end.
  Evaluator_list short_list({"RECORDS_COUNT"});
  EXPECT_FALSE(Recognition_data::verify_required_keys(Recognition_data::get_required_keys(),
                                                      short_list.references));
}

TEST(Recognition_data, keys_and_name_indexes)
{
  // Places 14 on: Intersection, A-ish fillers up to the places the cases
  // name (C at 17, A at 20, Y at 25).
  std::vector<std::string> names = with_required(
      {"Intersection", "DUP", "Both", "C", "DUP", "pad", "A", "pad", "pad", "pad", "pad", "Y"});
  // The names fall at 14 Intersection, 15 DUP, 16 Both, 17 C, 18 DUP, 19 pad, 20 A, 21 to 24 pad
  // and 25 Y.
  Evaluator_list list(names);
  const Recognition_data data(list.references, {"A", "B", "C", "Both"}, {"X", "Y", "Both"});
  // A key matches by its exact case and whole length: neither another casing nor a prefix one
  // letter short finds it.
  EXPECT_EQ(14, data.find_key("Intersection"));
  EXPECT_EQ(-1, data.find_key("INTERSECTION"));
  EXPECT_EQ(-1, data.find_key("intersection"));
  EXPECT_EQ(-1, data.find_key("Intersectio"));
  EXPECT_EQ(18, data.find_key("DUP")); // the later of two
  EXPECT_EQ(13, data.find_key(Recognition_data::s_road_class_evaluator));
  // Zero is a real index, which is why a missing key is reported as -1.
  EXPECT_EQ(0, data.find_key("RECORDS_COUNT"));
  // B has no evaluator; "Both" is a road name, not a restriction.
  EXPECT_EQ((std::vector<int>{20, 17, 16}), data.get_road_name_indexes());
  // Restrictions keep one slot per requested name, with 0 where there is none: X has no evaluator,
  // and Both is left to the road names although it stands at 16. The road name list above instead
  // drops the missing B and closes up, so its positions do not line up with the names asked for.
  EXPECT_EQ((std::vector<int>{0, 25, 0}), data.get_restriction_indexes());
  EXPECT_EQ("Y", data.get_evaluator(25).get_name());
}

TEST(Recognition_data, the_base_refuses_every_question_it_is_not_answering)
{
  // The base can be created by itself. Its declared text type does not make it answer the text
  // questions.
  const Base base("ANY", Value_type::text);
  const std::string message = "The evaluation method is not implemented.";
  std::int32_t i = 0;
  std::int64_t l = 0;
  double d = 0;
  std::string s;
  bool b = false;
  std::vector<std::int32_t> is;
  std::vector<std::string> ss;
  std::shared_ptr<Wexo_ostrel::Geometry::Polyline> line;
  Wexo_ostrel::Common::Date_time t;
  // The type of the last argument picks the overload in most of these calls. Junction questions
  // ask for record 1, because record 0 has no previous record and a from-junction question there
  // can throw for that reason alone.
  const std::vector<std::function<void()>> calls = {[&] { base.get_table_info(i); },
                                                    [&] { base.get_fact(0, 1); },
                                                    [&] { base.get_edge_info(1, i); },
                                                    [&] { base.get_edge_info(1, d); },
                                                    [&] { base.get_edge_info(1, s); },
                                                    [&] { base.get_edge_info(1, t); },
                                                    [&] { base.get_edge_info(1, l); },
                                                    [&] { base.get_edge_info(1, b); },
                                                    [&] { base.get_edge_info(1, is); },
                                                    [&] { base.get_edge_info(1, ss); },
                                                    [&] { base.get_edge_info(1, line); },
                                                    [&] { base.get_adjacent_info(1, 0, i); },
                                                    [&] { base.get_adjacent_info(1, 0, l); },
                                                    [&] { base.get_adjacent_info(1, 0, d); },
                                                    [&] { base.get_adjacent_info(1, 0, s); },
                                                    [&] { base.get_adjacent_info(1, 0, b); },
                                                    [&] { base.get_adjacent_info(1, 0, is); },
                                                    [&] { base.get_adjacent_info(1, 0, line); },
                                                    [&] { base.get_from_junction_info(1, i); },
                                                    [&] { base.get_from_junction_info(1, d); },
                                                    [&] { base.get_from_junction_info(1, s); },
                                                    [&] { base.get_from_junction_info(1, is); },
                                                    [&] { base.get_from_junction_info(1, ss); },
                                                    [&] { base.get_to_junction_info(1, i); },
                                                    [&] { base.get_to_junction_info(1, d); },
                                                    [&] { base.get_to_junction_info(1, s); },
                                                    [&] { base.get_to_junction_info(1, is); },
                                                    [&] { base.get_to_junction_info(1, ss); },
                                                    [&] { base.get_turn_info(1, d); },
                                                    [&] { base.get_turn_info(1, is); },
                                                    [&] { base.get_turn_info(1, ss); },
                                                    [&] { base.get_stop_info(1, i); },
                                                    [&] { base.get_stop_info(1, d); },
                                                    [&] { base.get_stop_info(1, t); },
                                                    [&] { base.get_stop_info(1, s); }};
  // Guards the table itself, so an entry lost in an edit is noticed.
  EXPECT_EQ(35u, calls.size());
  for (std::size_t k = 0; k < calls.size(); ++k) {
    try {
      calls[k]();
      // Records the failure without leaving the loop, so one run lists every call that answered.
      ADD_FAILURE() << "call " << k << " answered";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(message, error.what()) << "call " << k;
    }
  }
}

TEST(Recognition_data, a_record_starts_where_the_previous_one_ends)
{
  const Junction_evaluator evaluator("JUNCTION");
  std::int32_t value = -7;
  // The evaluator does not override this question. The base answers it from the to-junction of the
  // record before: record 5 asks record 4, giving 10 * 4 = 40.
  evaluator.get_from_junction_info(5, value);
  EXPECT_EQ(40, value);
  value = -7;
  // The first record has no previous one to ask, so the call throws, and the preset -7 shows that
  // the output was not written.
  EXPECT_THROW(evaluator.get_from_junction_info(0, value), std::runtime_error);
  EXPECT_EQ(-7, value);
}

// A fixture class of its own is needed because GoogleTest does not allow TEST and TEST_F to share
// one suite name, and Recognition_data is already used with TEST.
class Recognition_data_records : public route_test::Traversal_results {};

TEST_F(Recognition_data_records, the_next_edge_record_skips_records_without_an_edge)
{
  route_test::Traversal_result result(*view_);
  // The records are added between this call and stop_editing, and the searches run after editing
  // has ended.
  result.start_editing({});
  route_test::Record no_edge;
  no_edge.edge = {route_test::View::null_eid, 0.0, 1.0};
  result.add_record(street_record(20)); // 0
  result.add_record(no_edge);           // 1
  result.add_record(no_edge);           // 2
  result.add_record(no_edge);           // 3
  result.add_record(street_record(21)); // 4
  result.add_record(no_edge);           // 5
  result.stop_editing({});
  // The search includes the record it starts from: 0 gives 0 and 4 gives 4, while 1 passes over 1,
  // 2 and 3 to reach 4.
  EXPECT_EQ(0, Recognition_data::find_next_edge_record(0, result));
  EXPECT_EQ(4, Recognition_data::find_next_edge_record(1, result));
  EXPECT_EQ(4, Recognition_data::find_next_edge_record(4, result));
  // Record 5 is the last and has no edge. The search ends there with -1 and does not turn back to
  // record 4.
  EXPECT_EQ(-1, Recognition_data::find_next_edge_record(5, result));
}

} // namespace
