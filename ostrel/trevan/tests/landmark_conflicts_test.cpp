// Duplicate landmarks between neighbouring result lists, as one table of
// constructed lists: which of a feature's guidance and passage results
// survive, by kind, table, feature and the distance between their lists
// counted over non-empty recognition lists only.
#include "landmark_conflicts.h"

#include "recognition_result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;
using Extra = Recognition_result::Extra_data_type;
using Recognizer_type = Recognition_result::Recognizer_type;

// Runs the resolver on constructed landmark lists and compares the names that survive with those
// expected. Every table row gives the fill state of the recognition lists and the landmark results
// to place. The test builds both sets of lists at the same size, passes them to the resolver
// together and reads the names back from the landmark lists. The recognition lists only tell which
// positions count towards the distance, so they hold bare placeholder results.
struct Mark {
  int list;
  char kind; // 'g' guidance, 'p' passage, '-' no recognizer type
  std::string table;
  int feature;
  // The name the survivors are listed by.
  std::string name;
};

std::unique_ptr<Recognition_result> landmark_result(const Mark& mark)
{
  auto result = std::make_unique<Recognition_result>(Recognition_result::make_id(mark.name),
                                                     Recognition_result::Result_type::event);
  // The comparison at the end reads this field, so it carries the plain name beside the id made
  // from it.
  result->string_id = mark.name;
  result->set_extra(Extra::landmark_text, mark.table);
  result->set_extra(Extra::landmark_id, mark.feature);
  // With '-' the extra stays unset, so the resolver meets a result that has no type at all.
  if (mark.kind != '-')
    result->set_extra(Extra::recognizer_type,
                      static_cast<int>(mark.kind == 'g' ? Recognizer_type::landmarks_guidance
                                                        : Recognizer_type::landmarks_passage));
  return result;
}

TEST(Landmarks_conflicts_resolver, keeps_the_most_important_result_of_a_feature_nearby)
{
  const struct Case {
    const char* what;
    // Whether each recognition list holds a result (the lists' count).
    std::vector<bool> filled;
    // A mark's list must be below the size of filled. Marks are added in the order written, which
    // need not be list order, as in the row that gives p5 before p4.
    std::vector<Mark> marks;
    // The names left, list by list in order.
    std::vector<std::string> left;
  } cases[] = {
      {"guidance and passage in one list: guidance",
       {true},
       {{0, 'p', "Marks", 7, "p0"}, {0, 'g', "Marks", 7, "g0"}},
       {"g0"}},
      {"guidance in the later of two neighbouring lists still wins",
       {true, true, true, true, true, true},
       {{4, 'p', "Marks", 7, "p4"}, {5, 'g', "Marks", 7, "g5"}},
       {"g5"}},
      {"guidance in the earlier list",
       {true, true, true, true, true, true},
       {{4, 'g', "Marks", 7, "g4"}, {5, 'p', "Marks", 7, "p5"}},
       {"g4"}},
      {"lists two apart: both stay",
       {true, true, true, true, true, true, true},
       {{4, 'g', "Marks", 7, "g4"}, {6, 'p', "Marks", 7, "p6"}},
       {"g4", "p6"}},
      {"two passages in neighbouring lists: the earlier",
       {true, true, true, true, true, true},
       {{5, 'p', "Marks", 7, "p5"}, {4, 'p', "Marks", 7, "p4"}},
       {"p4"}},
      {"one id in two tables: both stay",
       {true},
       {{0, 'g', "Marks", 7, "marks"}, {0, 'p', "Signs", 7, "signs"}},
       {"marks", "signs"}},
      {"two features: both stay",
       {true},
       {{0, 'g', "Marks", 7, "seven"}, {0, 'g', "Marks", 8, "eight"}},
       {"seven", "eight"}},
      {"an empty list between does not count",
       {true, true, true, true, false, true},
       {{3, 'g', "Marks", 7, "g3"}, {5, 'p', "Marks", 7, "p5"}},
       {"g3"}},
      {"a full list between does",
       {true, true, true, true, true, true},
       {{3, 'g', "Marks", 7, "g3"}, {5, 'p', "Marks", 7, "p5"}},
       {"g3", "p5"}},
      {"a result without a recognizer type loses to both kinds",
       {true, true},
       {{0, '-', "Marks", 7, "none"}, {1, 'p', "Marks", 7, "p1"}},
       {"p1"}},
      {"order of the survivors kept within a list",
       {true},
       {{0, 'g', "Marks", 1, "a"},
        {0, 'p', "Marks", 2, "b"},
        {0, 'p', "Marks", 1, "c"},
        {0, 'g', "Marks", 3, "d"}},
       {"a", "b", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recognition_results results(c.filled.size());
    // Index distance and counted distance differ where a list is empty. With lists 3 and 5 marked
    // and list 4 empty, the results are one apart and only g3 is left; with list 4 filled they are
    // two apart and both stay.
    for (std::size_t i = 0; i < c.filled.size(); ++i)
      if (c.filled[i])
        results[i].push_back(std::make_unique<Recognition_result>());
    Recognition_results landmarks(c.filled.size());
    for (const Mark& mark : c.marks)
      landmarks[static_cast<std::size_t>(mark.list)].push_back(landmark_result(mark));

    Landmarks_conflicts_resolver().resolve(landmarks, results);

    std::vector<std::string> left;
    for (const auto& list : landmarks)
      for (const auto& result : list) {
        // A losing result must be taken out of its list, not left behind as a null pointer. A
        // failure here ends the whole test before the null is dereferenced.
        ASSERT_NE(nullptr, result);
        left.push_back(result->string_id);
      }
    EXPECT_EQ(c.left, left);
    // Resolving must leave the recognition lists as they were: one result where filled, none
    // elsewhere.
    for (std::size_t i = 0; i < c.filled.size(); ++i)
      EXPECT_EQ(c.filled[i] ? 1u : 0u, results[i].size());
  }
}

} // namespace
