// Duplicate landmarks between neighbouring maneuvers: a guidance
// recognizer at a turn and a passage recognizer along the stretch beside
// it may find the same landmark feature. For each feature (table and
// object id), among its results in lists that are equal or adjacent
// (counting only non-empty recognition lists), the guidance result wins
// over the passage one and, at equal kind, the earlier list wins.
// Results two or more lists apart all stay.
#pragma once

#include "recognition_result.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Landmarks_conflicts_resolver {
public:
  // Removes the losing results from the landmark lists, which run
  // parallel to the recognition lists (same outer size); the order of the
  // remaining results is kept.
  void resolve(Recognition_results& landmarks, const Recognition_results& results) const;

private:
  struct Recognized_landmark_info {
    // Non-empty recognition lists before the landmark's list.
    int index = -1;
    std::string table_name;
    int feature_id = -1;
    int priority = 0;
    std::unique_ptr<Recognition_result>* result = nullptr;
  };

  static std::vector<Recognized_landmark_info>
  get_recognized_landmarks_(Recognition_results& landmarks, const Recognition_results& results);
  static void remove_conflicting_landmarks_(std::vector<Recognized_landmark_info>& infos);
  static void erase_removed_results_(Recognition_results& landmarks);
  static int get_priority_(const Recognition_result& result);
};

} // namespace Trevan
} // namespace Wexo_ostrel
