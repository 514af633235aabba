// Fixtures shared by search_strategy_impl_test.cpp and search_strategy_impl_concurrency_test.cpp.
#pragma once

#include "engine/search_strategy_impl.h"
#include "engine/substitutions_strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

// A row runs one way and costs 0.5 unless told otherwise, so tests that read only search vectors
// can leave both arguments out.
inline Transition_item transition(const wchar_t* from, const wchar_t* to, std::uint8_t type,
                                  double level, bool both = false, double cost = 0.5)
{
  Transition_item t;
  t.from = from;
  t.to = to;
  t.type = type;
  t.level = level;
  t.both_directions = both;
  t.cost = cost;
  return t;
}

// initialize already builds once at sensitivity 0, so a row with an unknown type throws here
// whatever its level, before the asked sensitivity is applied.
inline std::shared_ptr<Search_strategy_impl>
make(const Equivalency_table* search, const Equivalency_table* scoring, double sensitivity)
{
  auto s = std::make_shared<Search_strategy_impl>();
  s->initialize(search, scoring);
  s->set_spelling_sensitivity(sensitivity, nullptr);
  return s;
}

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
