// Fixtures shared by time_zone_rules_test.cpp and time_zone_rules_concurrency_test.cpp.
#pragma once

#include "geodatabase/time_zone_rules.h"

#include "time_zone_rule_tables.h"

#include "common/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Wexo_ostrel;

using namespace Wexo_ostrel::Geodatabase;

using Common::Date_time;

namespace {

// Both outputs start as garbage, so an output left unwritten shows.
inline std::pair<std::int32_t, std::int32_t> offsets(std::int32_t code, std::int32_t utc)
{
  std::int32_t standard = 12345;
  std::int32_t saving = 12345;
  get_offset_for_tz(code, utc, standard, saving);
  return {standard, saving};
}

} // namespace
