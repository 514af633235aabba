// Selection and hidden rows of the feature source layer: which ids each
// operation leaves selected or hidden and which area it redraws.
#include "feature_layer_support.h"

#include "map_renderer/graphics_pipeline/simple_renderer.h"
#include "map_renderer/map.h"

#include <algorithm>
#include <cmath>

namespace feature_layer_test {
namespace {

// Each test performs selection or hiding steps and compares the ids left and the area to redraw
// with bounds the layer computes for the same rows. take_update_envelope_ hands over the collected
// area and empties it, so a step's area must be taken before the next step or the two would merge.
// Expected areas come from Selection_map::bounds, with the selection margin unless a test leaves
// it out.
std::vector<std::int64_t> sorted(std::vector<std::int64_t> ids)
{
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The layer collects one box, not a list, so the expected area of two rows also spans the ground
// between them: the union for rows 1 and 3 covers row 2 as well.
geo::Envelope_2D united(geo::Envelope_2D a, const geo::Envelope_2D& b)
{
  a.merge(b);
  return a;
}

// Rows 1 to 3 at (100n, 100n); row 9 without geometry.
struct Selection_map : Layer_on_map {
  Selection_map()
      : Layer_on_map({{1, 100, 100, ""}, {2, 200, 200, ""}, {3, 300, 300, ""}, {9, NAN, NAN, ""}})
  {
  }
  // The bounds' caller holds the source's connection lock, as the layer's
  // selection calls do.
  geo::Envelope_2D bounds(std::vector<std::int64_t> ids, bool margin = true,
                          std::vector<std::int64_t>* found = nullptr)
  {
    // The result needs a name to live until the function returns; a temporary would be destroyed
    // before get_bounds_ runs.
    const auto connection = places.source->lock_connection();
    return layer->get_bounds_(found, ids, margin);
  }
};

TEST(Feature_source_layer_selection, select_rows_replaces_or_adds)
{
  Selection_map m;
  m.layer->select_rows({2, 3}, true);
  EXPECT_EQ(m.layer->take_update_envelope_(), united(m.bounds({2}), m.bounds({3})));

  m.layer->select_rows({1, 2}, false);
  EXPECT_EQ(sorted(m.layer->selected_ids()), (std::vector<std::int64_t>{1, 2}));
  // 2 stays without a redraw; 3 leaves and 1 comes.
  EXPECT_EQ(m.layer->take_update_envelope_(), united(m.bounds({3}), m.bounds({1})));

  struct Case {
    const char* what;
    std::vector<std::int64_t> ids;
    bool add;
  } nothing[] = {
      {"all selected already", {1, 2}, true},
      {"a missing row", {42}, true},
      {"a row without geometry", {9}, true},
  };
  // None of these may change the selection or ask for a redraw, even though the call succeeds. A
  // row without geometry is treated like a missing one and its id is not kept.
  for (const Case& c : nothing) {
    SCOPED_TRACE(c.what);
    m.layer->select_rows(c.ids, c.add);
    EXPECT_TRUE(m.layer->take_update_envelope_().is_empty());
    EXPECT_EQ(sorted(m.layer->selected_ids()), (std::vector<std::int64_t>{1, 2}));
  }
  m.layer->select_row(42, true);
  m.layer->select_row(9, true);
  // Row 3 exists but is no longer selected and 42 does not exist; unselecting either changes
  // nothing.
  m.layer->unselect_rows({3, 42});
  EXPECT_TRUE(m.layer->take_update_envelope_().is_empty());
  EXPECT_EQ(sorted(m.layer->selected_ids()), (std::vector<std::int64_t>{1, 2}));

  m.layer->unselect_rows({2});
  EXPECT_EQ(m.layer->take_update_envelope_(), m.bounds({2}));
  m.layer->unselect_all_rows();
  EXPECT_EQ(m.layer->take_update_envelope_(), m.bounds({1}));
  EXPECT_FALSE(m.layer->has_selection());
}

TEST(Feature_source_layer_selection, hiding_and_showing_redraw_the_row)
{
  Selection_map m;
  m.layer->set_row_hidden(2, true);
  EXPECT_EQ(m.layer->take_update_envelope_(), m.bounds({2}));
  EXPECT_EQ(m.layer->hidden_ids(), std::vector<std::int64_t>{2});
  auto drawn = m.drawn_ids();
  std::sort(drawn.begin(), drawn.end());
  // drawn_ids gives x coordinates here, not ids: row n lies at 100n, so 100 and 300 are rows 1 and
  // 3.
  EXPECT_EQ(drawn, (std::vector<long long>{100, 300}));
  m.layer->set_row_hidden(2, true);
  m.layer->set_row_hidden(42, true);
  // Hiding a hidden row again and hiding a missing one both leave the set and the area alone.
  EXPECT_TRUE(m.layer->take_update_envelope_().is_empty());
  EXPECT_EQ(m.layer->hidden_ids(), std::vector<std::int64_t>{2});
  m.layer->set_row_hidden(2, false);
  EXPECT_EQ(m.layer->take_update_envelope_(), m.bounds({2}));
  m.layer->set_row_hidden(1, true);
  m.layer->set_row_hidden(3, true);
  // Drops the area of the two hidings. It equals the one expected from unhide_all_rows, so if it
  // stayed, the next check would pass even if showing the rows redrew nothing.
  m.layer->take_update_envelope_();
  m.layer->unhide_all_rows();
  EXPECT_EQ(m.layer->take_update_envelope_(), united(m.bounds({1}), m.bounds({3})));
  EXPECT_TRUE(m.layer->hidden_ids().empty());
}

TEST(Feature_source_layer_selection, bounds_of_turned_markers_and_the_margin)
{
  // A 6-point square 4 points to the right, turned by POP degrees.
  Selection_map m;
  m.places.source->update_row(1, {{"POP", 90}});
  m.layer->set_renderer(mr::Renderer::create(
      "{\"type\":\"simple\",\"rotationExpression\":\"[POP]\",\"symbol\":{\"type\":\"wexoSMS\","
      "\"style\":\"wexoSMSSquare\",\"size\":6,\"xoffset\":4,\"yoffset\":0}}"));
  const auto simple = std::dynamic_pointer_cast<mr::Simple_renderer>(m.layer->renderer());
  ASSERT_TRUE(simple);
  const auto symbol = simple->symbol();
  ASSERT_TRUE(symbol);
  // The expected box is built from the symbol's own reach, so the test does not depend on how
  // outline or size add up.
  const geo::Envelope_2D inflate = symbol->get_inflate_envelope();
  const double f = m.layer->get_fringe_scale_();
  // Corners in map units, turned by -90 degrees about (4, 0) in points:
  // (x, y) -> (4 + y, -(x - 4)).
  const double xs[] = {inflate.xmin * f, inflate.xmax * f},
               ys[] = {inflate.ymin * f, inflate.ymax * f};
  geo::Envelope_2D turned;
  turned.set_empty();
  // A turned rectangle has its extremes at its corners, so merging the four of them gives the
  // whole box.
  for (double x : xs)
    for (double y : ys)
      turned.merge(4 + y, -(x - 4));
  std::vector<std::int64_t> found;
  const geo::Envelope_2D b = m.bounds({1, 9, 42}, false, &found);
  // Row 9 has no geometry and 42 does not exist; they are left out of the found ids and must not
  // stretch the box.
  EXPECT_EQ(found, std::vector<std::int64_t>{1});
  EXPECT_NEAR(b.xmin, 100 + turned.xmin, 1e-9);
  EXPECT_NEAR(b.ymin, 100 + turned.ymin, 1e-9);
  EXPECT_NEAR(b.xmax, 100 + turned.xmax, 1e-9);
  EXPECT_NEAR(b.ymax, 100 + turned.ymax, 1e-9);

  // Row 2 is not turned; the margin is the map's selection size.
  const geo::Envelope_2D plain = m.bounds({2}, false);
  EXPECT_NEAR(plain.xmin, 200 + inflate.xmin * f, 1e-9);
  geo::Envelope_2D margin = plain;
  // The selection size is multiplied by the same factor as the symbol's reach to get map units,
  // and inflate adds it on every side.
  margin.inflate(mr::Map::selection_size() * f, mr::Map::selection_size() * f);
  EXPECT_EQ(m.bounds({2}), margin);

  // Unbound: no margin.
  m.running.map->remove_layer(m.running.map->layer_count() - 1);
  // Both boxes are computed after the removal, so this compares only the margin and not the
  // symbol's size on and off the map.
  EXPECT_EQ(m.bounds({2}), m.bounds({2}, false));
}

} // namespace
} // namespace feature_layer_test
