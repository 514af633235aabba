// The grid settings against a map that makes grid layers of a fixed number
// of levels: the kinds made per type, visibility carried across a change
// of type, level styles and the level checks of the setters.
#include "qt_api/internal/grid_impl.h"
#include "qt_api/service_error.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace cm = Wexo_ostrel::Common;

// Keeps whatever a grid sets on it and draws nothing, so a test can read the fields back directly.
// The level count is the size of the styles vector, which fixes the valid levels as 0 to count -
// 1.
class Fake_levels : public Gavlin::Grid_levels {
public:
  explicit Fake_levels(int count) : styles(static_cast<std::size_t>(count)) {}
  bool visible() const override { return shown; }
  void set_visible(bool visible) override { shown = visible; }
  int level_count() const override { return static_cast<int>(styles.size()); }
  Gavlin::Grid_level_style level_style(int level) const override { return styles.at(checked(level)); }
  void set_level_style(int level, const Gavlin::Grid_level_style& style) override { styles.at(checked(level)) = style; }
  // Replaces the whole map rather than merging into it, so applied shows the last call only.
  void apply_grid_properties(const std::map<int, Wexo_ostrel::Map_renderer::Variant>& properties) override
  {
    applied = properties;
  }

  // The negative test comes before the cast because -1 as a std::size_t would be a huge index.
  // With three styles, 2 passes while 3 and -1 throw.
  std::size_t checked(int level) const
  {
    if (level < 0 || level >= level_count())
      throw cm::Invalid_argument_exception("Invalid level value", cm::component_map_renderer);
    return static_cast<std::size_t>(level);
  }

  // Starts as true, so a layer that reads false must have been told so by the grid.
  bool shown = true;
  std::vector<Gavlin::Grid_level_style> styles;
  std::map<int, Wexo_ostrel::Map_renderer::Variant> applied;
};

class Fake_host : public Gavlin::Grid_host {
public:
  std::shared_ptr<Gavlin::Grid_levels> create_grid_layer(int kind) override
  {
    // Each creation is recorded, so comparing with a one-element vector also proves that a type
    // change made a single layer.
    kinds.push_back(kind);
    // Three levels for whatever kind is asked; the count of 3 and the last level 2 expected
    // further down come from here.
    return std::make_shared<Fake_levels>(3);
  }
  void install_grid_layer(const std::shared_ptr<Gavlin::Grid_levels>& grid) override { installed = grid; }
  std::shared_ptr<Gavlin::Grid_levels> grid_layer() const override { return installed; }
  // Null until a layer is installed. The downcast is valid only while the installed layers come
  // from create_grid_layer.
  Fake_levels* levels() const { return static_cast<Fake_levels*>(installed.get()); }

  std::vector<int> kinds;
  std::shared_ptr<Gavlin::Grid_levels> installed;
};

// The host must stay declared before the grid: members are initialised in declaration order, and
// the grid's initialiser reads host.
struct Bound_grid {
  std::shared_ptr<Fake_host> host = std::make_shared<Fake_host>();
  Gavlin::Grid grid{new Gavlin::Grid_impl(host), nullptr};
};

TEST(Grid, each_type_installs_its_core_kind_with_property_seven)
{
  // The last row is a value outside the named types listed here: it gets kind 0, as GridTypeNone
  // does, yet gridType still reports 5.
  const std::pair<Gavlin::GridType, int> kinds[] = {{Gavlin::GridTypeNone, 0},    {Gavlin::GridTypeUtm, 2},
                                                    {Gavlin::GridTypeMgrs, 3},    {Gavlin::GridTypeUsng, 4},
                                                    {Gavlin::GridTypeLatLong, 7}, {Gavlin::GridType(5), 0}};
  for (const auto& [type, kind] : kinds) {
    SCOPED_TRACE(type);
    Bound_grid bound;
    bound.grid.setGridType(type);
    EXPECT_EQ(bound.grid.gridType(), type);
    ASSERT_EQ(bound.host->kinds, std::vector<int>{kind});
    ASSERT_NE(bound.host->levels(), nullptr);
    // Asserted first because at(7) would throw on a missing key.
    ASSERT_EQ(bound.host->levels()->applied.count(7), 1u);
    EXPECT_EQ(bound.host->levels()->applied.at(7).value_as_double(), 1.0);
  }
}

TEST(Grid, visibility_is_kept_and_survives_a_change_of_type)
{
  Bound_grid bound;
  EXPECT_FALSE(bound.grid.visible());
  // Set while no type has been chosen. The layer made next starts out shown, so reading false
  // afterwards proves the stored setting was passed on to it.
  bound.grid.setVisible(false);
  bound.grid.setGridType(Gavlin::GridTypeUtm);
  EXPECT_FALSE(bound.grid.visible());
  bound.grid.setVisible(true);
  bound.grid.setType(Gavlin::GridTypeMgrs);
  EXPECT_TRUE(bound.grid.visible());
  EXPECT_EQ(bound.grid.type(), Gavlin::GridTypeMgrs);
}

TEST(Grid, level_styles_round_trip_and_labels_switch_on_every_level)
{
  Bound_grid bound;
  bound.grid.setGridType(Gavlin::GridTypeLatLong);
  ASSERT_EQ(bound.grid.levelCount(), 3);
  bound.grid.setLineColor(1, QColor(1, 2, 3, 4));
  bound.grid.setLabelColor(1, QColor(200, 100, 50));
  bound.grid.setLineWidth(2, 5);
  EXPECT_EQ(bound.grid.lineColor(1), QColor(1, 2, 3, 4));
  // Red sits in the lowest byte and alpha in the highest: red 1, green 2, blue 3, alpha 4 pack to
  // 0x04030201.
  EXPECT_EQ(bound.host->levels()->styles[1].line_color, 0x04030201u);
  EXPECT_EQ(bound.grid.labelColor(1), QColor(200, 100, 50));
  EXPECT_EQ(bound.grid.lineWidth(2), 5);
  // Level 1 had its colours set but not its width, so it keeps the 0 of a fresh style: a setter
  // changes one property of one level.
  EXPECT_EQ(bound.grid.lineWidth(1), 0);

  bound.grid.setLabelVisible(true);
  EXPECT_TRUE(bound.grid.labelVisible());
  for (const auto& style : bound.host->levels()->styles)
    EXPECT_TRUE(style.label_visible);
}

TEST(Grid, setters_refuse_levels_outside_the_grid_and_name_the_last_level)
{
  Bound_grid bound;
  bound.grid.setGridType(Gavlin::GridTypeUtm);
  struct Case {
    Gavlin::Grid* grid;
    int level;
    const char* message;
  };
  Gavlin::Grid unbound;
  // The message names the level count minus one: 3 - 1 = 2 for the bound grid, and 0 - 1 = -1 for
  // the grid without a host.
  const Case cases[] = {
      {&bound.grid, 3, "Error: A grid level of less than 0 or greater than 2 is not allowed."},
      {&bound.grid, -1, "Error: A grid level of less than 0 or greater than 2 is not allowed."},
      {&unbound, 0, "Error: A grid level of less than 0 or greater than -1 is not allowed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    for (int setter = 0; setter < 3; ++setter) {
      try {
        if (setter == 0)
          c.grid->setLineColor(c.level, Qt::red);
        else if (setter == 1)
          c.grid->setLabelColor(c.level, Qt::red);
        else
          c.grid->setLineWidth(c.level, 2);
        // Without this a setter that accepted the bad level would pass unnoticed.
        ADD_FAILURE() << "no exception from setter " << setter;
      } catch (const Gavlin::Exception& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
  // The getters leave the check to the grid layer.
  EXPECT_THROW(bound.grid.lineWidth(3), cm::Invalid_argument_exception);
  // With no grid layer there is nothing to check the level, so the getters answer with defaults,
  // even for level 9.
  EXPECT_FALSE(unbound.lineColor(0).isValid());
  EXPECT_EQ(unbound.lineWidth(9), 0);
  EXPECT_FALSE(unbound.labelVisible());
  EXPECT_EQ(unbound.levelCount(), 0);
  unbound.setGridType(Gavlin::GridTypeUtm);
  EXPECT_EQ(unbound.gridType(), Gavlin::GridTypeUtm);
}

} // namespace
