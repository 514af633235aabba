// The candidates one search collects: who is admitted (everything, only
// the best score so far, or nothing below it once the list is full), the
// order in which they are handed back (place, text, score, rank), and the
// removal of candidates that repeat one already kept.
//
// Threading: owned by one parser, used by one thread at a time.
#pragma once

#include "engine/candidate.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Parser_results_array {
public:
  void set_ranking_order(bool lower_rank_first) { ranking_order = lower_rank_first; }
  bool get_ranking_order() const { return ranking_order; }

  // Releases the candidates; reset_best also forgets the best score.
  void clear(bool reset_best);
  // best_only: a better score evicts every candidate before it, and a
  // lower one is refused; full: a lower score than the best is refused.
  // True when the candidate was appended.
  bool push_back(std::shared_ptr<Candidate> candidate, bool best_only, bool full);
  // Orders the list and keeps the first of every run of candidates at one
  // place (and, with compare_text, of one text). A candidate without a
  // geometry, or with an empty one, is at no place: it repeats nothing and
  // goes after the others.
  void remove_duplicates(bool compare_text);

  std::vector<std::shared_ptr<Candidate>> candidates;
  std::uint32_t perfect_count = 0;
  double best_score = std::numeric_limits<double>::min();

private:
  bool ranking_order = false;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
