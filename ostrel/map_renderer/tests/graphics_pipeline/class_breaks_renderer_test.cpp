// The class breaks renderer: the epsilon, the choice of a value's symbol
// (normalised or not), graphics, and a JSON round trip.
#include "map_renderer/graphics_pipeline/class_breaks_renderer.h"

#include "attribute_graphic.h"

#include "map_renderer/symbol.h"

#include "common/exception.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using renderer_test::Attribute_graphic;
using Norm = mr::Class_breaks_renderer::Normalization_type;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Fixture {
  std::shared_ptr<mr::Class_breaks_renderer> renderer = mr::Class_breaks_renderer::create();
  std::shared_ptr<mr::Symbol> fallback = mr::Simple_marker_symbol::create();
  std::shared_ptr<mr::Symbol> s10 = mr::Simple_marker_symbol::create();
  std::shared_ptr<mr::Symbol> s20 = mr::Simple_marker_symbol::create();
  std::shared_ptr<mr::Symbol> s30 = mr::Simple_marker_symbol::create();

  Fixture()
  {
    renderer->set_attribute_field("v");
    renderer->set_default_symbol(fallback);
    renderer->set_min_value(0);
    renderer->set_class_break_infos(
        {{nan, 10, s10, "", ""}, {nan, 20, s20, "", ""}, {nan, 30, s30, "", ""}});
  }
};

TEST(Class_breaks_renderer, values_fall_into_the_breaks_ending_at_their_maximum)
{
  Fixture f;
  EXPECT_DOUBLE_EQ(f.renderer->epsilon(), 1e-6);
  const struct {
    double value;
    std::shared_ptr<mr::Symbol> expected;
  } cases[] = {{-1, f.fallback}, {0, f.s10},          {5, f.s10},
               {10, f.s10},      {10.0000005, f.s10}, {10.5, f.s20},
               {30, f.s30},      {31, f.fallback},    {nan, f.fallback}};
  for (const auto& c : cases)
    EXPECT_EQ(f.renderer->choose(c.value, 0), c.expected) << c.value;

  // A second break starting at 15 leaves 12 to the default symbol.
  f.renderer->set_class_break_infos({{nan, 10, f.s10, "", ""}, {15, 20, f.s20, "", ""}});
  EXPECT_EQ(f.renderer->choose(12, 0), f.fallback);
  EXPECT_EQ(f.renderer->choose(16, 0), f.s20);

  // Breaks with the same maximum: the first given stays.
  f.renderer->set_class_break_infos({{nan, 10, f.s10, "", ""}, {5, 10, f.s20, "", ""}});
  std::list<mr::Class_break_info> infos;
  f.renderer->query_class_break_infos(infos);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos.front().symbol, f.s10);
}

TEST(Class_breaks_renderer, normalisation_changes_the_value_classified)
{
  Fixture f;
  f.renderer->set_normalization_type(Norm::by_log);
  EXPECT_EQ(f.renderer->choose(1e15, 0), f.s20);    // 15
  EXPECT_EQ(f.renderer->choose(-5, 0), f.fallback); // unchanged, below the minimum
  f.renderer->set_normalization_type(Norm::by_percent_of_total);
  f.renderer->set_normalization_total(200);
  EXPECT_EQ(f.renderer->choose(50, 0), f.s30); // 25
  f.renderer->set_normalization_total(0);
  EXPECT_EQ(f.renderer->choose(15, 0), f.s20);
  f.renderer->set_normalization_type(Norm::by_field);
  EXPECT_EQ(f.renderer->choose(50, 2), f.s30); // 25
  EXPECT_EQ(f.renderer->choose(15, 0), f.s20);
}

TEST(Class_breaks_renderer, graphics_are_classed_by_their_attribute)
{
  Fixture f;
  EXPECT_EQ(f.renderer->get_symbol(nullptr), nullptr);
  EXPECT_EQ(f.renderer->get_symbol(Attribute_graphic::make({{"v", 15}})), f.s20);
  EXPECT_EQ(f.renderer->get_symbol(Attribute_graphic::make({{"other", 15}})), f.fallback);
  EXPECT_EQ(f.renderer->get_symbol(Attribute_graphic::make({{"v", mr::Variant()}})), f.fallback);
  f.renderer->set_normalization_type(Norm::by_field);
  f.renderer->set_normalization_field("n");
  EXPECT_EQ(f.renderer->get_symbol(Attribute_graphic::make({{"v", 40}, {"n", 2}})), f.s20);
  // No normalisation attribute: n is 0 and the value stays.
  EXPECT_EQ(f.renderer->get_symbol(Attribute_graphic::make({{"v", 25}})), f.s30);
}

TEST(Class_breaks_renderer, json_round_trip_keeps_settings_and_breaks)
{
  Fixture f;
  f.renderer->set_normalization_type(Norm::by_percent_of_total);
  f.renderer->set_normalization_total(0.1);
  f.renderer->set_normalization_field("ignored");
  f.renderer->set_default_label("other");
  const std::string json = f.renderer->to_JSON();
  EXPECT_NE(
      json.find(
          R"("normalizationType":"wexoNormalizeByPercentOfTotal","normalizationTotal":0.10000000000000001)"),
      std::string::npos)
      << json;
  EXPECT_EQ(json.find("normalizationField"), std::string::npos);
  const auto read = mr::Class_breaks_renderer::create();
  read->from_JSON(json);
  EXPECT_EQ(read->to_JSON(), json);
  EXPECT_EQ(read->normalization_total(), 0.1);
  EXPECT_DOUBLE_EQ(read->epsilon(), 1e-6);

  EXPECT_THROW(read->from_JSON(R"({"normalizationType":"byMagic"})"),
               Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_THROW(read->from_JSON("[1]"), Wexo_ostrel::Common::Invalid_argument_exception);
  // A reading that fails leaves the renderer as it was.
  EXPECT_THROW(
      read->from_JSON(R"({"field":"other","classBreakInfos":[],"normalizationType":"byMagic"})"),
      Wexo_ostrel::Common::Invalid_argument_exception);
  EXPECT_EQ(read->to_JSON(), json);

  // A copy clones the default and background symbols and shares the breaks'.
  const auto copy = std::static_pointer_cast<mr::Class_breaks_renderer>(f.renderer->clone());
  EXPECT_NE(copy->default_symbol(), f.fallback);
  std::list<mr::Class_break_info> infos;
  copy->query_class_break_infos(infos);
  EXPECT_EQ(infos.front().symbol, f.s10);
}

TEST(Class_breaks_renderer, the_epsilon_follows_the_spacing_and_falls_back_without_one)
{
  Fixture f;
  // The minimum moves the first spacing: 5 to 10 is the smallest now.
  f.renderer->set_min_value(5);
  EXPECT_DOUBLE_EQ(f.renderer->epsilon(), 5e-7);
  // A minimum read after the breaks counts too.
  const auto read = mr::Class_breaks_renderer::create();
  read->from_JSON(
      R"({"classBreakInfos":[{"classMaxValue":10},{"classMaxValue":20}],"minValue":8})");
  EXPECT_DOUBLE_EQ(read->epsilon(), 2e-7);

  // One break at the minimum has no spacing: the plain epsilon, so that
  // values away from the break stay out of it.
  f.renderer->set_min_value(0);
  f.renderer->set_class_break_infos({{nan, 0, f.s10, "", ""}});
  EXPECT_DOUBLE_EQ(f.renderer->epsilon(), 1e-7);
  EXPECT_EQ(f.renderer->choose(0, 0), f.s10);
  EXPECT_EQ(f.renderer->choose(1000, 0), f.fallback);

  // Breaks with a NaN maximum are dropped; the others keep their order.
  f.renderer->set_class_break_infos(
      {{nan, nan, f.fallback, "", ""}, {nan, 10, f.s10, "", ""}, {nan, 30, f.s30, "", ""}});
  std::list<mr::Class_break_info> infos;
  f.renderer->query_class_break_infos(infos);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(f.renderer->choose(25, 0), f.s30);
  EXPECT_DOUBLE_EQ(f.renderer->epsilon(), 1e-6);
}

} // namespace
