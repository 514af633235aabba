// The order in which scored hits are handed on: one entry per record id
// (its best), then best score first, exact hits first among equal scores,
// then by id. Long hit lists are ordered by radix passes over the ids and
// the scores instead of comparison sorts, since a prefix hit on a large
// dictionary can bring a million of them.
#pragma once

#include "engine/results_browser.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

// Keeps the best item of every id (highest score, an exact item before an
// inexact one of the same score) and orders the rest: score descending,
// exact first, id ascending. Scores compare by their numeric value (0.0
// and -0.0 alike), a NaN above every number.
void order_search_results(std::vector<Search_result_item>& items);

} // namespace Geocoding
} // namespace Wexo_ostrel
