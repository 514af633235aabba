// A second reader of the tz database: ICU's bundled zone data (its own
// release, not the system's). Where ICU changes a zone's total offset at
// the same instants as the compiled-in rules from 2013 to 2020, both must
// split it into the same standard offset and saving; zones whose changes
// differ between the two releases are only listed.
//
// Three zones whose winter time is the lower one are the exception, for a
// few weeks where the two releases place the change of convention apart:
// from 28 October 2018 to the first Ramadan break of 2019 ICU writes
// Casablanca and El Aaiun as +00:00 with summer time, where the tables (and
// the zoneinfo fixture) keep +01:00 standard time until the first saving
// below it; from 3 September to 24 October 2017 ICU keeps Windhoek at
// +01:00 with summer time, where the tables return to +02:00 standard time
// with the last such saving.
#include "geodatabase/time_zone_names.h"
#include "geodatabase/time_zone_rules.h"

#include <gtest/gtest.h>
#include <unicode/basictz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel::Geodatabase;

namespace {

constexpr std::int64_t from = 1356998400; // 2013-01-01
constexpr std::int64_t to = 1609459200;   // 2021-01-01

struct Icu_reading {
  std::int32_t raw;
  std::int32_t dst;
};

Icu_reading icu_offsets(const icu::TimeZone& zone, std::int64_t utc)
{
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0;
  std::int32_t dst = 0;
  zone.getOffset(static_cast<UDate>(utc) * 1000.0, false, raw, dst, status);
  EXPECT_TRUE(U_SUCCESS(status));
  return {raw / 1000, dst / 1000};
}

// The instants compared: every 12 hours, and both sides of every change
// ICU knows of.
std::vector<std::int64_t> instants_of(const icu::BasicTimeZone& zone)
{
  std::vector<std::int64_t> instants;
  for (std::int64_t t = from; t < to; t += 12 * 3600) {
    instants.push_back(t);
  }
  icu::TimeZoneTransition transition;
  UDate base = static_cast<UDate>(from) * 1000.0;
  while (zone.getNextTransition(base, false, transition) && transition.getTime() < to * 1000.0) {
    const auto t = static_cast<std::int64_t>(transition.getTime() / 1000.0);
    instants.push_back(t - 1);
    instants.push_back(t);
    base = transition.getTime();
  }
  return instants;
}

TEST(Time_zone_icu, same_split_where_icu_has_the_same_changes)
{
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> ids(icu::TimeZone::createEnumeration(status));
  ASSERT_TRUE(U_SUCCESS(status));
  std::vector<std::unique_ptr<icu::TimeZone>> zones(408);
  while (const icu::UnicodeString* id = ids->snext(status)) {
    std::string name;
    id->toUTF8String(name);
    const std::int32_t code = tz_name_to_switch_code(name);
    if (code > 0 && !zones[code]) {
      zones[code].reset(icu::TimeZone::createTimeZone(*id));
    }
  }

  // Where the split may differ (see above), only while the total offset
  // agrees.
  struct Split_window {
    std::int32_t code;
    std::int64_t from, to;
  };
  const Split_window known_split_differences[] = {
      {36, 1540692000, 1557021600}, // Casablanca 2018-10-28T02:00Z to 2019-05-05T02:00Z
      {37, 1540692000, 1557021600}, // El Aaiun
      {39, 1504400400, 1508803200}, // Windhoek 2017-09-03T01:00Z to 2017-10-24
  };
  auto split_may_differ = [&](std::int32_t code, std::int64_t t) {
    return std::any_of(
        std::begin(known_split_differences), std::end(known_split_differences),
        [&](const Split_window& w) { return w.code == code && t >= w.from && t < w.to; });
  };
  int compared = 0;
  std::ostringstream differing;
  for (std::int32_t code = 1; code <= 407; ++code) {
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(zones[code].get());
    if (zone == nullptr) {
      differing << " " << code << "(not in ICU)";
      continue;
    }
    const std::vector<std::int64_t> instants = instants_of(*zone);
    bool same_changes = true;
    for (std::int64_t t : instants) {
      std::int32_t standard = 0;
      std::int32_t saving = 0;
      get_offset_for_tz(code, static_cast<std::int32_t>(t), standard, saving);
      const Icu_reading icu = icu_offsets(*zone, t);
      same_changes = same_changes && standard + saving == icu.raw + icu.dst;
    }
    if (!same_changes) {
      differing << " " << code;
      continue;
    }
    ++compared;
    for (std::int64_t t : instants) {
      std::int32_t standard = 0;
      std::int32_t saving = 0;
      get_offset_for_tz(code, static_cast<std::int32_t>(t), standard, saving);
      const Icu_reading icu = icu_offsets(*zone, t);
      if (split_may_differ(code, t)) {
        continue;
      }
      EXPECT_EQ(icu.raw, standard) << "code " << code << " at " << t;
      EXPECT_EQ(icu.dst, saving) << "code " << code << " at " << t;
      if (icu.raw != standard || icu.dst != saving) {
        break;
      }
    }
  }
  // Most zones are the same in ICU's release.
  EXPECT_GT(compared, 350);
  std::cout << "[          ] " << compared << " zones compared with ICU " << U_ICU_VERSION
            << "; changes differ 2013-2020 for codes:" << differing.str() << "\n";
}

} // namespace
