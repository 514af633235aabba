// Landmark conflicts: the landmark results sorted by kind (guidance
// first) and list, each surviving result removing the later results of
// its feature in its own or an adjacent list.
#include "landmark_conflicts.h"

#include <algorithm>
#include <cstdlib>

namespace Wexo_ostrel {
namespace Trevan {

namespace {

using Extra = Recognition_result::Extra_data_type;
using Recognizer_type = Recognition_result::Recognizer_type;

// Only the order of the two priorities matters: the sort compares them with each other and with
// the 0 of other kinds.
constexpr int guidance_priority = 32;
constexpr int passage_priority = 31;

} // namespace

void Landmarks_conflicts_resolver::resolve(Recognition_results& landmarks,
                                           const Recognition_results& results) const
{
  std::vector<Recognized_landmark_info> infos = get_recognized_landmarks_(landmarks, results);
  // Winners must come before losers, because the removal pass only lets a result remove those
  // after it; stability keeps results of equal priority and index in list order.
  std::stable_sort(infos.begin(), infos.end(),
                   [](const Recognized_landmark_info& a, const Recognized_landmark_info& b) {
                     if (a.priority != b.priority)
                       return a.priority > b.priority;
                     return a.index < b.index;
                   });
  remove_conflicting_landmarks_(infos);
  // Erasing has to come last: infos holds pointers to the slots inside these lists, and erasing
  // moves the slots' contents.
  erase_removed_results_(landmarks);
}

std::vector<Landmarks_conflicts_resolver::Recognized_landmark_info>
Landmarks_conflicts_resolver::get_recognized_landmarks_(Recognition_results& landmarks,
                                                        const Recognition_results& results)
{
  std::vector<Recognized_landmark_info> infos;
  int counter = 0;
  for (std::size_t i = 0; i < landmarks.size(); ++i) {
    for (std::unique_ptr<Recognition_result>& slot : landmarks[i]) {
      if (!slot)
        continue;
      Recognized_landmark_info info;
      info.index = counter;
      info.priority = get_priority_(*slot);
      slot->get_extra(Extra::landmark_text, info.table_name);
      slot->get_extra(Extra::landmark_id, info.feature_id);
      info.result = &slot;
      infos.push_back(std::move(info));
    }
    // Counting after the list gives it the number of non-empty recognition lists before it: with
    // list sizes 1, 0, 1, 1 the indexes are 0, 1, 1, 2, so an empty list puts no distance between
    // its neighbours.
    if (i < results.size() && !results[i].empty())
      ++counter;
  }
  return infos;
}

void Landmarks_conflicts_resolver::remove_conflicting_landmarks_(
    std::vector<Recognized_landmark_info>& infos)
{
  for (std::size_t i = 0; i < infos.size(); ++i) {
    // A removed result removes nothing itself: with one feature at equal priority at indexes 0, 1
    // and 2, the first removes the second and the third stays.
    if (!*infos[i].result)
      continue;
    for (std::size_t k = i + 1; k < infos.size(); ++k) {
      Recognized_landmark_info& other = infos[k];
      if (*other.result && other.table_name == infos[i].table_name &&
          std::abs(other.index - infos[i].index) < 2 && other.feature_id == infos[i].feature_id)
        other.result->reset();
    }
  }
}

void Landmarks_conflicts_resolver::erase_removed_results_(Recognition_results& landmarks)
{
  // Only inner lists shrink, so the outer size still matches the recognition lists; slots that
  // were null on entry go too.
  for (auto& list : landmarks)
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

int Landmarks_conflicts_resolver::get_priority_(const Recognition_result& result)
{
  int type = 0;
  result.get_extra(Extra::recognizer_type, type);
  switch (static_cast<Recognizer_type>(type)) {
  case Recognizer_type::landmarks_guidance:
    return guidance_priority;
  case Recognizer_type::landmarks_passage:
    return passage_priority;
  // Other kinds sort last but still take part in the removal.
  default:
    return 0;
  }
}

} // namespace Trevan
} // namespace Wexo_ostrel
