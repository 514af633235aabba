// Every plugin name a locator file can give, in three letter cases, makes a
// new object of its class; anything else is a locator-settings error.
#include "engine/plugins/plugin_factory.h"

#include "engine/plugins/expression_plugins.h"
#include "engine/plugins/generate_houses_from_range.h"
#include "engine/plugins/interpolate_plugin.h"
#include "engine/plugins/intersection_plugin.h"
#include "engine/plugins/lat_long_plugin.h"
#include "engine/plugins/match_house_to_range.h"
#include "engine/plugins/mgrs_plugins.h"
#include "engine/plugins/point_plugins.h"
#include "engine/plugins/reverse_intersection_plugin.h"
#include "engine/plugins/score_plugins.h"
#include "engine/plugins/text_plugins.h"
#include "engine/plugins/zip4_select_plugins.h"

#include "plugin_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Holds create_plugin to its contract from both sides: which names it accepts and which it
// refuses. The first test walks a table that pairs a name with a predicate, an instance of the
// template below, and tries each row in several spellings and with near misses. The second passes
// strings that must be refused and inspects the exception. No state is shared, so the tests can
// run in any order.
template <typename T>
bool is(const std::shared_ptr<Plugin_method>& p)
{
  // The cast of a null pointer is null, so an empty result from the factory fails the check
  // instead of crashing it. An object of a class derived from T would pass too.
  return dynamic_cast<T*>(p.get()) != nullptr;
}

TEST(Plugin_factory, every_name_in_any_case_makes_a_new_plugin_of_its_class)
{
  // std::function gives the differing template instances one type, so that they fit in one array.
  const std::pair<const char*, std::function<bool(const std::shared_ptr<Plugin_method>&)>> table[] =
      {
          {"MatchHouseToRange", is<Plugin_match_house_to_range>},
          {"CalculateScore", is<Plugin_calculate_score>},
          {"CalculatePermutableScore", is<Plugin_calculate_permutable_score>},
          {"Select", is<Plugin_select>},
          {"Interpolate", is<Plugin_interpolate>},
          {"Intersection", is<Plugin_intersection>},
          {"GenerateHousesFromRange", is<Plugin_generate_houses_from_range>},
          {"ReverseGeocodeIntersections", is<Plugin_reverse_intersection>},
          {"NoOp", is<Plugin_NOP>},
          {"Concatenate", is<Plugin_concatenate>},
          {"CreatePoint", is<Plugin_create_point>},
          {"DirectedOffset", is<Plugin_directed_offset>},
          {"CalculatePolygonCentroid", is<Plugin_calculate_polygon_centroid>},
          {"MatchZipPlus4ToRange", is<Plugin_match_ZIP4_to_range>},
          {"Substring", is<Plugin_substring>},
          {"Translate", is<Plugin_translate>},
          {"Compare", is<Plugin_compare>},
          {"OpAdd", is<Plugin_op_add>},
          {"OpSubtract", is<Plugin_op_sub>},
          {"OpMultiply", is<Plugin_op_mul>},
          {"OpDivide", is<Plugin_op_div>},
          {"OpAnd", is<Plugin_op_and>},
          {"OpOr", is<Plugin_op_or>},
          {"OpXor", is<Plugin_op_xor>},
          {"OpNot", is<Plugin_op_not>},
          {"CreatePointMGRS", is<Plugin_MGRS>},
          {"ReverseMGRS", is<Plugin_MGRS_reverse>},
          {"LatLongPlugin", is<Plugin_lat_long>},
      };
  for (const auto& entry : table) {
    std::string upper = entry.first;
    std::string lower = entry.first;
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, and plain char may be signed.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // For OpAdd the three spellings are OpAdd, OPADD and opadd; the near misses further down are
    // OpAdd2 and pAdd.
    for (const std::string& name : {std::string(entry.first), upper, lower}) {
      const std::shared_ptr<Plugin_method> made = create_plugin(name);
      EXPECT_TRUE(entry.second(made)) << name;
      // The first object is still held here, so the second cannot reuse its address and differing
      // pointers do prove two objects.
      EXPECT_NE(create_plugin(name), made) << name << " made twice is two objects";
    }
    // A name with one character more or less names nothing.
    for (const std::string& wrong :
         {std::string(entry.first) + "2", std::string(entry.first).substr(1)})
      EXPECT_TRUE(plugin_test::throws_invalid_properties([&] { create_plugin(wrong); })) << wrong;
  }
  EXPECT_TRUE(create_plugin("ReverseGeocodeIntersections")->requires_session());
  EXPECT_FALSE(create_plugin("Intersection")->requires_session());
}

TEST(Plugin_factory, unknown_names_are_locator_settings_errors)
{
  // Blanks are not trimmed or skipped. The explicit lengths keep the zero byte in the string:
  // without the 6, the constructor would stop at it and yield the valid name OpAdd.
  for (const std::string& name :
       {std::string(), std::string("Op Add"), std::string(" OpAdd"), std::string("OpAd"),
        std::string("OpAdd\0", 6), std::string("OpAdd\0x", 7), std::string("Op\xc3\xa4")}) {
    try {
      create_plugin(name);
      // Reached only when the call returns; the failure is recorded and the loop goes on to the
      // next name.
      ADD_FAILURE() << name;
    } catch (const Invalid_locator_properties_exception& e) {
      EXPECT_EQ(e.code(), 4007);
      EXPECT_EQ(e.component(), Common::component_geocoding);
      // Compares the characters, since comparing the pointers would say nothing about the text.
      EXPECT_STREQ(e.message(), "");
    }
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
