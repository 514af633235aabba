// LatLongPlugin over the typed forms people use and 1,000 texts written from
// known values (tools/coordinate_text_cases.py); CreatePointMGRS and
// ReverseMGRS over their options, memory and faults, and over 1,000
// references GeographicLib made (tools/mgrs_cases.py).
#include "engine/plugins/lat_long_plugin.h"
#include "engine/plugins/mgrs_plugins.h"

#include "plugin_test_support.h"

#include "common/string_utils.h"

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

using plugin_test::throws_casting_issue;
using plugin_test::throws_internal_error;
using plugin_test::throws_invalid_properties;
using plugin_test::Value_list;

// Runs the coordinate plugins through calculate and checks the candidate, the text or the
// exception that comes back. The latitude and longitude tests go through lat_long() and read the
// point with xy(). The MGRS tests build an Mgrs, which configures one plugin and keeps it between
// calls, so the order of calls matters wherever a zone and square are remembered. The reverse
// plugin runs through reverse_mgrs(), and the last test feeds its references back into the forward
// plugin. Random inputs come from fixed seeds, so a failing case can be repeated.
Geometry::Point_2D xy(const Variant& v)
{
  // The cast is unchecked: pass only a result known to hold a candidate whose geometry is a point.
  return static_cast<const Geometry::Point&>(*v.get_candidate()->get_geometry()).get_xy();
}

// Despite the name, longitude comes first: x fills the first of the three values and becomes the
// point's x. The middle value only separates the two, and the count has to be exactly three.
Variant lat_long(const Variant& x, const Variant& y)
{
  Plugin_lat_long plugin;
  Property_set_impl none;
  plugin.initialize(none, nullptr, {});
  Value_list values({x, Variant(L" "), y});
  Variant result;
  plugin.calculate(&values, nullptr, result);
  return result;
}

// Each text goes into the longitude slot, yet N and S are accepted there too. A minus sign and a
// south or west letter each turn the value round, so both together cancel: -45.5S gives 45.5,
// while 45.5 s gives -45.5.
TEST(Lat_long_plugin, typed_forms)
{
  // Expected values are degrees plus minutes over 60 plus seconds over 3600: 45 30 36 is 45 + 0.5
  // + 0.01 = 45.51. Blanks and the degree marks separate the parts equally well. A number is
  // expected back with six significant digits, 12.3456789 as 12.3457. A text of blanks reads as 0,
  // whereas an empty text is refused in the failures test.
  struct Case {
    Variant text;
    double value;
  } cases[] = {
      {Variant(L"122\u00b030'W"), -122.5},
      {Variant(L"-45.5S"), 45.5},
      {Variant(L"-45.5"), -45.5},
      {Variant(L"45.5 s"), -45.5},
      {Variant(L"122.25E"), 122.25},
      {Variant(L"e45"), 45},
      {Variant(L"E 45"), 45},
      {Variant(L"N 37.5"), 37.5},
      {Variant(L"w 71 22 26.16"), -(71 + 22 / 60.0 + 26.16 / 3600.0)},
      {Variant(L"S-12.5"), 12.5},
      {Variant(L"45 30"), 45.5},
      {Variant(L"45 30 36"), 45.51},
      {Variant(L"45 30 15 W"), -(45 + 30 / 60.0 + 15 / 3600.0)},
      {Variant(L"45 30.5"), 45 + 30.5 / 60},
      {Variant(L"45\u00b0"), 45},
      {Variant(L"45\u00b030'36\"N"), 45.51},
      {Variant(L"-45\u00b030'"), -45.5},
      {Variant(L"   "), 0},
      {Variant(L"N45"), 45},
      {Variant(L"W45"), -45},
      {Variant(L"W71\u00b022'26.16\""), -(71 + 22 / 60.0 + 26.16 / 3600.0)},
      {Variant(L"45N"), 45},
      {Variant(L"90.0"), 90},
      {Variant(-90), -90},
      {Variant(12.3456789), 12.3457},
      {Variant(true), 0},
      // Below one degree the sign sits on a zero: it still turns the
      // value round (GeoConvert -g reads the same values).
      {Variant(L"-0\u00b030'"), -0.5},
      {Variant(L"-0 30"), -0.5},
      {Variant(L"-0\u00b00'36\""), -0.01},
      {Variant(L"S-0\u00b030'"), 0.5},
      {Variant(L"-0\u00b030'S"), 0.5},
      {Variant(L"W-0\u00b030'"), 0.5},
  };
  // Latitude stays at 0 so that only the text under test can decide the outcome. The tolerance
  // covers rounding in the sums of minutes and seconds.
  for (const Case& c : cases) {
    const Variant result = lat_long(c.text, Variant(L"0"));
    EXPECT_NEAR(xy(result).x, c.value, 1e-12) << static_cast<std::wstring>(c.text).c_str();
  }
  // Text and number can be mixed in one call. Exact comparison works here because -122.5 and 37.5
  // have exact binary forms.
  const Variant result = lat_long(Variant(L"122\u00b030'W"), Variant(37.5));
  EXPECT_EQ(xy(result), Geometry::Point_2D(-122.5, 37.5));
  EXPECT_EQ(result.get_candidate()->get_text(), L"-122.5 37.5");
  EXPECT_EQ(result.get_candidate()->get_score(), 1.0);
  // The candidate's text carries 17 significant digits, enough to restore the same double, which
  // is why 0.1 shows its binary rounding.
  EXPECT_EQ(lat_long(Variant(L"0.1"), Variant(L"0")).get_candidate()->get_text(),
            L"0.10000000000000001 0");
  // A negative zero must not show its sign in the text.
  EXPECT_EQ(lat_long(Variant(L"-0"), Variant(L"-0.0")).get_candidate()->get_text(), L"0 0");
}

// Out-of-range, contradictory and unreadable texts must give an internal error, while values that
// cannot become text at all, such as a geometry or an array, give a casting error. The letter is
// applied before the range check: 91 S becomes -91 and is refused.
TEST(Lat_long_plugin, failures)
{
  const auto point = std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(0, 0));
  struct Case {
    Variant x;
    Variant y;
    int kind; // 1 internal, 2 casting
  } cases[] = {
      {Variant(L"0"), Variant(L"90.000001"), 1},
      {Variant(L"180.5"), Variant(L"0"), 1},
      {Variant(L"-180.5"), Variant(L"0"), 1},
      {Variant(L"0"), Variant(L"91 S"), 1},
      // A hemisphere letter in front that another letter or a sign before
      // it contradicts names no one coordinate.
      {Variant(L"E12W"), Variant(L"0"), 1},
      {Variant(L"0"), Variant(L"N12N"), 1},
      {Variant(L"- W12"), Variant(L"0"), 1},
      {Variant(L"0"), Variant(), 1},
      {Variant(L""), Variant(L"0"), 1},
      {Variant(L"nan"), Variant(L"0"), 1},
      {Variant(L"0"), Variant(point), 2},
      {Variant(std::vector<Variant>()), Variant(L"0"), 2},
  };
  Plugin_lat_long plugin;
  for (const Case& c : cases) {
    Value_list values({c.x, Variant(), c.y});
    // The result starts with a value, so finding it empty afterwards proves that calculate cleared
    // it even though it threw.
    Variant result(3);
    const auto call = [&] { plugin.calculate(&values, nullptr, result); };
    EXPECT_TRUE(c.kind == 1 ? throws_internal_error(call) : throws_casting_issue(call))
        << static_cast<std::wstring>(c.x).size();
    EXPECT_TRUE(result.is_empty());
  }
  // The limits themselves are valid: 180 and 90 pass with either sign, while 180.5 and 90.000001
  // above do not.
  EXPECT_NO_THROW(lat_long(Variant(L"180"), Variant(L"-90")));
  EXPECT_EQ(xy(lat_long(Variant(L"-180"), Variant(L"90.0"))), Geometry::Point_2D(-180, 90));
  // Fewer or more than three values is reported as invalid properties, a different exception from
  // the one for an unreadable coordinate.
  for (std::size_t n : {0u, 2u, 4u}) {
    Value_list values(std::vector<Variant>(n, Variant(L"1")));
    Variant result;
    EXPECT_TRUE(throws_invalid_properties([&] { plugin.calculate(&values, nullptr, result); }))
        << n;
  }
  Variant result;
  // A null parameter list is reported in the same way as a wrong number of values.
  EXPECT_TRUE(throws_invalid_properties([&] { plugin.calculate(nullptr, nullptr, result); }));
}

TEST(Lat_long_plugin, generated_dms_texts_read_back)
{
  // Each line holds the true value, a tab and the text. The text is cut at the tab because it may
  // contain blanks itself.
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/coordinate_text_cases.txt");
  ASSERT_TRUE(in);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    const double value = std::stod(line.substr(0, tab));
    std::wstring text;
    Common::String_utils::string_to_wstring(line.substr(tab + 1), text);
    // This calls read_degrees directly, without the plugin around it. A tolerance of 1e-9 degrees
    // is about 0.1 mm on the ground.
    EXPECT_NEAR(read_degrees(text), value, 1e-9) << line;
    ++count;
  }
  // Without the count, a shortened data file would pass unnoticed.
  EXPECT_EQ(count, 1000);
}

// Texts with the hemisphere letter in front, in every order of letter,
// sign and marks, read as GeographicLib's GeoConvert reads them
// (tools/coordinate_hemisphere_cases.py): the same value, or refused.
TEST(Lat_long_plugin, leading_hemisphere_letters_read_as_geoconvert_reads_them)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/coordinate_hemisphere_cases.txt");
  ASSERT_TRUE(in);
  int read = 0, refused = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    // The three cells are the axis (lon or lat), the text, and either the expected degrees or the
    // word refused.
    std::vector<std::string> cells;
    std::stringstream cut(line);
    for (std::string cell; std::getline(cut, cell, '\t');)
      cells.push_back(cell);
    ASSERT_EQ(cells.size(), 3u) << line;
    std::wstring text;
    Common::String_utils::string_to_wstring(cells[1], text);
    // The text goes into the slot of its own axis and the other slot gets 0, so a refusal can only
    // come from the text under test.
    const Variant x = cells[0] == "lon" ? Variant(text) : Variant(L"0");
    const Variant y = cells[0] == "lat" ? Variant(text) : Variant(L"0");
    if (cells[2] == "refused") {
      Plugin_lat_long plugin;
      Value_list values({x, Variant(L" "), y});
      Variant result;
      EXPECT_TRUE(throws_internal_error([&] { plugin.calculate(&values, nullptr, result); }))
          << line;
      ++refused;
      continue;
    }
    const Geometry::Point_2D at = xy(lat_long(x, y));
    EXPECT_NEAR(cells[0] == "lon" ? at.x : at.y, std::stod(cells[2]), 1e-9) << line;
    ++read;
  }
  // These lower bounds make sure that both branches really ran; an empty file would otherwise
  // pass.
  EXPECT_GT(read, 300);
  EXPECT_GT(refused, 40);
}

TEST(Lat_long_plugin, arbitrary_texts_give_a_value_in_range_or_an_internal_error)
{
  // Any mixture of the characters the reader looks at, and a few it does
  // not: never a crash, never a value out of range.
  const std::wstring alphabet = L"0123456789 .-+e\u00b0'\"NSEWnsew\t\u00e9\u4e2d";
  std::mt19937 rng(152);
  Plugin_lat_long plugin;
  for (int i = 0; i < 2000; ++i) {
    std::wstring text;
    // Lengths run from 0 to 23 characters, so the empty text is among the inputs.
    for (std::size_t n = rng() % 24; n > 0; --n)
      text += alphabet[rng() % alphabet.size()];
    Value_list values({Variant(text), Variant(), Variant(L"0")});
    Variant result;
    // Only the internal error is caught. Any other exception leaves the loop and fails the test.
    try {
      plugin.calculate(&values, nullptr, result);
    } catch (const Common::Internal_error_exception&) {
      EXPECT_TRUE(result.is_empty());
      continue;
    }
    const double x = xy(result).x;
    EXPECT_TRUE(x >= -180 && x <= 180) << i;
  }
}

// MGRS ---------------------------------------------------------------------

struct Mgrs {
  // Left accessible so that tests can read the remembered zone and square, or call the plugin
  // without the wrapper.
  Plugin_MGRS plugin;
  // An empty option or a null default leaves that property unset rather than setting it to an
  // empty value; the failures test relies on this to try a missing option.
  explicit Mgrs(const Variant& option, const wchar_t* gzd = nullptr,
                const wchar_t* square = nullptr)
  {
    Property_set_impl settings;
    if (!option.is_empty())
      settings.set_property("GZDand100kmIDOption", option);
    if (gzd)
      settings.set_property("GZDDefaultValue", Variant(gzd));
    if (square)
      settings.set_property("100kmIDDefaultValue", Variant(square));
    plugin.initialize(settings, nullptr, {});
  }
  Variant operator()(const std::vector<const wchar_t*>& elements)
  {
    std::vector<Variant> values;
    for (const wchar_t* e : elements)
      values.emplace_back(e);
    Value_list list(std::move(values));
    // The result starts at -1, so an empty one means that the plugin cleared it, not that it left
    // it alone.
    Variant result(-1);
    plugin.calculate(&list, nullptr, result);
    return result;
  }
  // Turns an empty result into "(none)", so that a table can list failures beside the expected
  // references.
  std::wstring text(const std::vector<const wchar_t*>& elements)
  {
    const Variant result = (*this)(elements);
    return result.is_empty() ? L"(none)" : result.get_candidate()->get_text();
  }
};

// Metres between two WGS 1984 positions, on the sphere: enough for a 1 m
// tolerance.
double metres(const Geometry::Point_2D& a, const Geometry::Point_2D& b)
{
  const double r = 0.017453292519943295;
  // The remainder folds the longitude difference into -180 to 180: 179.9999 and -179.9999 are
  // 0.0002 degrees apart, not 359.9998. The cosine of the mean latitude then shrinks it to its
  // true width.
  const double dx = std::remainder(a.x - b.x, 360.0) * r * std::cos((a.y + b.y) / 2 * r);
  const double dy = (a.y - b.y) * r;
  return 6371008.8 * std::sqrt(dx * dx + dy * dy);
}

// Elements are matched from the end: the last is the digits, before it the square, then the band
// letter, then the zone number. Whatever is missing at the front comes from the defaults 32U and
// MU, so "t", "mt" and digits keep zone 32 and give 32TMT. Letters are accepted in lower case.
TEST(Mgrs_plugin, elements_defaults_and_digits)
{
  Mgrs configured(Variant(1), L"32U", L"MU");
  // Blanks aside, the digits are split into easting and northing, the easting taking the odd one,
  // and each half is padded or cut to five: 1234567 becomes 1234 and 567, then 12340 and 56700.
  // Twelve digits lose the last of each half. A single digit leaves no northing, so there is no
  // candidate.
  struct Case {
    std::vector<const wchar_t*> elements;
    const wchar_t* text;
  } cases[] = {
      {{L"1234567890"}, L"32UMU1234567890"},
      {{L" 12345 67890 "}, L"32UMU1234567890"},
      {{L"123"}, L"32UMU1200030000"},
      {{L"12 3"}, L"32UMU1200030000"},
      {{L"1234567"}, L"32UMU1234056700"},
      {{L"123456789012"}, L"32UMU1234578901"},
      {{L"1"}, L"(none)"},
      {{L" "}, L"(none)"},
      {{L"nv", L"1234567890"}, L"32UNV1234567890"},
      {{L"t", L"mt", L"1234567890"}, L"32TMT1234567890"},
      {{L"33", L"T", L"WN", L"1234567890"}, L"33TWN1234567890"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(configured.text(c.elements), c.text);

  // Only the built-in 32 N AA, whatever the defaults say.
  Mgrs built_in(Variant(L"3"), L"32U", L"MU");
  // The option may arrive as text, and a one-digit zone is padded to two: 4 becomes 04.
  EXPECT_EQ(built_in.text({L"4", L"q", L"FJ", L"1234 5678"}), L"04QFJ1234056780");
  // A two-character zone default changes nothing, not even the square.
  Mgrs short_zone(Variant(1.9), L"4Q", L"FJ");
  EXPECT_EQ(short_zone.text({L"u", L"mu", L"5"}), L"(none)");
  // The zone 32 and, in the line above, the missing northing show what remains once both
  // configured defaults are ignored: 55 splits into 5 and 5, giving 50000 twice.
  EXPECT_EQ(short_zone.text({L"u", L"MU", L"55"}), L"32UMU5000050000");
}

TEST(Mgrs_plugin, the_position_of_a_reference)
{
  Mgrs plugin(Variant(3));
  const Variant result = plugin({L"4", L"Q", L"FJ", L"1234056780"});
  ASSERT_EQ(result.type(), Variant_type::candidate);
  EXPECT_EQ(result.get_candidate()->get_score(), 1.0);
  // GeoConvert: 04QFJ1234056780 is 21.30944 -157.91686 (its 1 m square's centre).
  EXPECT_LT(metres(xy(result), {-157.91686, 21.30944}), 1.5);
}

TEST(Mgrs_plugin, polar_references_and_remembered_zone_and_square)
{
  Mgrs polar(Variant(3));
  EXPECT_EQ(polar.text({L"_UPS_", L"Z", L"AH", L"1234567890"}), L"ZAH1234567890");
  // The remembered pieces are cut by position from the finished reference: the first three
  // characters, then the next two. A polar reference has no zone number, so the square's letters
  // land in the first piece and digits in the second.
  EXPECT_EQ(polar.plugin.last_gzd(), L"ZAH");
  EXPECT_EQ(polar.plugin.last_square(), L"12");
  // Only the exact marker makes a reference polar.
  EXPECT_EQ(polar.text({L"_ups_", L"Z", L"AH", L"1234567890"}), L"(none)");

  // With option 2 the last good reference supplies missing elements, so the calls below depend on
  // their order.
  Mgrs remembering(Variant(true ? 2 : 0));
  EXPECT_EQ(remembering.text({L"33", L"T", L"WN", L"0000000000"}), L"33TWN0000000000");
  EXPECT_EQ(remembering.plugin.last_gzd(), L"33T");
  EXPECT_EQ(remembering.plugin.last_square(), L"WN");
  EXPECT_EQ(remembering.text({L"1234567890"}), L"33TWN1234567890");
  // A reference that names no place is not remembered.
  EXPECT_EQ(remembering.text({L"99", L"T", L"WN", L"1234567890"}), L"(none)");
  EXPECT_EQ(remembering.text({L"55"}), L"33TWN5000050000");
}

TEST(Mgrs_plugin, a_reference_that_does_not_convert_gives_no_candidate)
{
  // Each reference fails for its own reason. Zone 32 has only the columns J to R, so AA does not
  // exist; row T lies south of band U; 61 is beyond the 60 zones; the others have characters that
  // cannot stand in their place. All must give an empty result, not an exception.
  Mgrs plugin(Variant(3));
  for (const std::vector<const wchar_t*>& elements :
       std::vector<std::vector<const wchar_t*>>{{L"32", L"N", L"AA", L"0000000000"},
                                                {L"32", L"U", L"LT", L"1234567890"},
                                                {L"61", L"N", L"AA", L"1234567890"},
                                                {L"32", L"N", L"A!", L"1234567890"},
                                                {L"32", L"N", L"MU", L"ab cd"}}) {
    const Variant result = plugin(elements);
    EXPECT_TRUE(result.is_empty()) << elements[2];
  }
}

TEST(Mgrs_plugin, failures)
{
  // The braces matter: with round brackets this line would declare a function instead of an
  // object.
  Mgrs absent{Variant()};
  Mgrs zero(Variant(L"0"));
  // Initialising without a usable option succeeds; the error comes only when calculate runs, and
  // does so even for an empty list.
  for (Mgrs* p : {&absent, &zero}) {
    EXPECT_TRUE(throws_invalid_properties([&] { (*p)({L"1234567890"}); }));
    EXPECT_TRUE(throws_invalid_properties([&] { (*p)({}); }));
  }
  Mgrs plugin(Variant(3));
  // Four elements are the most that a reference can have.
  EXPECT_TRUE(throws_invalid_properties([&] {
    plugin({L"32", L"N", L"MU", L"1234567890", L"extra"});
  }));
  Value_list candidate({Variant(std::make_shared<Candidate>())});
  Variant result;
  EXPECT_TRUE(throws_casting_issue([&] { plugin.plugin.calculate(&candidate, nullptr, result); }));
  Property_set_impl bad;
  bad.set_property("GZDand100kmIDOption", Variant(std::vector<Variant>()));
  // An option that cannot be converted is reported by initialize itself, unlike a missing one.
  EXPECT_TRUE(throws_casting_issue([&] { plugin.plugin.initialize(bad, nullptr, {}); }));
}

TEST(Mgrs_plugin, arbitrary_elements_give_a_candidate_or_nothing)
{
  // Digits, letters, blanks and punctuation in every element: the
  // conversion either places the reference or the plugin answers nothing.
  const std::wstring alphabet = L"0123456789 ABCHJKNSTUVWXYZaz-_.";
  std::mt19937 rng(153);
  // Option 2 carries the zone and square from one round to the next, so a round's outcome can
  // depend on those before it.
  Mgrs plugin(Variant(2));
  int placed = 0;
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::wstring> texts(rng() % 5);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      // About half the time the last element is made of digits only, up to 11 of them. Purely
      // random characters would seldom form a reference that can be placed.
      const bool digits = k + 1 == texts.size() && rng() % 2;
      for (std::size_t n = rng() % (digits ? 12 : 4); n > 0; --n)
        texts[k] +=
            digits ? static_cast<wchar_t>(L'0' + rng() % 10) : alphabet[rng() % alphabet.size()];
    }
    // These pointers refer into texts, which must be complete before they are taken and must
    // outlive the call.
    std::vector<const wchar_t*> elements;
    for (const std::wstring& t : texts)
      elements.push_back(t.c_str());
    const Variant result = plugin(elements);
    if (result.is_empty())
      continue;
    ASSERT_EQ(result.type(), Variant_type::candidate);
    const Geometry::Point_2D p = xy(result);
    EXPECT_TRUE(p.x >= -180 && p.x <= 180 && p.y >= -90 && p.y <= 90) << i;
    ++placed;
  }
  EXPECT_GT(placed, 0);
}

// The plugin needs two values even though the second is empty here; a single value is refused as
// invalid properties.
Variant reverse_mgrs(std::shared_ptr<Geometry::Geometry> geometry)
{
  Plugin_MGRS_reverse plugin;
  Value_list values({Variant(std::move(geometry)), Variant()});
  Variant result;
  plugin.calculate(&values, nullptr, result);
  return result;
}

// The reverse plugin delivers its reference in the MGRS property. The candidate's text stays
// empty, so it cannot be read from there.
std::wstring mgrs_of(const Variant& result)
{
  Variant v;
  result.get_candidate()->get_properties()->get_property("MGRS", v);
  return static_cast<std::wstring>(v);
}

TEST(Mgrs_reverse_plugin, points_and_last_vertices)
{
  // Computes the expected reference straight from the spatial reference, independently of the
  // plugin.
  const auto own = [](Geometry::Point_2D p) {
    const std::string s = Geometry::Spatial_reference::create(4326)->to_military_grid(
        Geometry::Spatial_reference::mgrs_automatic, 5, true, true, {p})[0];
    return std::wstring(s.begin(), s.end());
  };
  const Geometry::Point_2D honolulu(-157.91686, 21.30944);
  // The line and the polygon both end at the same position after other vertices, so all three
  // geometries must give the same answer only if the last vertex is used.
  auto path = std::make_shared<Geometry::Polyline>();
  path->start_path(Geometry::Point_2D(0, 0));
  path->line_to(honolulu);
  auto area = std::make_shared<Geometry::Polygon>();
  area->start_path(Geometry::Point_2D(1, 1));
  area->line_to(Geometry::Point_2D(2, 1));
  area->line_to(honolulu);
  for (const std::shared_ptr<Geometry::Geometry>& g :
       {std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(honolulu)),
        std::shared_ptr<Geometry::Geometry>(path), std::shared_ptr<Geometry::Geometry>(area)}) {
    const Variant result = reverse_mgrs(g);
    EXPECT_EQ(xy(result), honolulu);
    EXPECT_EQ(mgrs_of(result), own(honolulu));
    EXPECT_EQ(mgrs_of(result).substr(0, 6), L"04Q FJ");
    EXPECT_TRUE(result.get_candidate()->get_text().empty());
  }
  Plugin_MGRS_reverse plugin;
  // A polyline without vertices has no last point to convert, so it must give an internal error.
  const auto envelope_like = std::make_shared<Geometry::Polyline>();
  struct Case {
    std::vector<Variant> parameters;
    bool internal;
  } cases[] = {
      {{Variant(std::shared_ptr<Geometry::Geometry>(std::make_shared<Geometry::Point>(0, 0)))},
       false},
      {{Variant(L"04QFJ"), Variant()}, true},
      {{Variant(std::shared_ptr<Geometry::Geometry>(envelope_like)), Variant()}, true},
  };
  for (Case& c : cases) {
    Value_list values(c.parameters);
    Variant result;
    const auto call = [&] { plugin.calculate(&values, nullptr, result); };
    EXPECT_TRUE(c.internal ? throws_internal_error(call) : throws_invalid_properties(call));
  }
}

TEST(Mgrs_plugin, references_match_geographiclib)
{
  gzFile file = gzopen((std::string(GAVLIN_TEST_DATA_DIR) + "/mgrs_cases.txt.gz").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[256];
  Mgrs plugin(Variant(3));
  int count = 0;
  while (gzgets(file, buffer, sizeof buffer)) {
    std::istringstream line(buffer);
    Geometry::Point_2D point;
    Geometry::Point_2D centre;
    std::string reference;
    line >> point.x >> point.y >> reference >> centre.x >> centre.y;
    const std::wstring wide(reference.begin(), reference.end());
    // A reference that starts with a letter has no zone number and is therefore polar.
    const bool polar = !std::isdigit(static_cast<unsigned char>(reference[0]));
    // Position of the band letter. In 04QFJ1234056780 it is 2, so the square is at 3 and the
    // digits start at 5; in ZAH1234567890 it is 0, with the square at 1 and the digits at 3.
    const std::size_t letters = polar ? 0 : 2;
    const std::wstring zone = polar ? L"_UPS_" : wide.substr(0, 2);
    const std::wstring band = wide.substr(letters, 1);
    const std::wstring square = wide.substr(letters + 1, 2);
    const std::wstring digits = wide.substr(letters + 3);
    const Variant result = plugin({zone.c_str(), band.c_str(), square.c_str(), digits.c_str()});
    ASSERT_EQ(result.type(), Variant_type::candidate) << reference;
    EXPECT_EQ(result.get_candidate()->get_text(), wide);
    EXPECT_LT(metres(xy(result), centre), 1.0) << reference;
    // The reverse plugin's reference reads back within a metre of the point.
    const Variant back = reverse_mgrs(std::make_shared<Geometry::Point>(point));
    std::wstring own = mgrs_of(back);
    // The reverse plugin writes blanks, as in 04Q FJ, and the positions below count without them.
    own.erase(std::remove(own.begin(), own.end(), L' '), own.end());
    Mgrs reread(Variant(3));
    // The split reuses polar and letters from the file's reference, so it relies on the point's
    // own reference being of the same kind.
    const std::wstring own_zone = polar ? L"_UPS_" : own.substr(0, 2);
    const std::wstring own_band = own.substr(letters, 1);
    const std::wstring own_square = own.substr(letters + 1, 2);
    const std::wstring own_digits = own.substr(letters + 3);
    const Variant again =
        reread({own_zone.c_str(), own_band.c_str(), own_square.c_str(), own_digits.c_str()});
    ASSERT_EQ(again.type(), Variant_type::candidate) << reference;
    // A point is at most about 0.71 m from the centre of its 1 m square, which leaves a little
    // room for the spherical distance.
    EXPECT_LT(metres(xy(again), point), 1.0) << reference;
    ++count;
  }
  gzclose(file);
  EXPECT_EQ(count, 1000);
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
