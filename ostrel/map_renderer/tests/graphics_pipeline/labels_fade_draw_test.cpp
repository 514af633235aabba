// Labels drawn mid-fade by the map on the software rasteriser: labels that
// fade together share one fade group, whose alpha the draw applies, and
// each frame is the one their alphas written into their vertices give.
// Labels placed at different steps, and labels whose fade turns back, are
// drawn at their own alphas; so are the labels a step cut short by a
// pause did not reach.
#include "map_renderer/label_layer.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../fake_clock.h"
#include "../gl_host.h"
#include "../map_test_support.h"
#include "geometry/point.h"
#include "label_test_support.h"
#include "map_renderer/symbol.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

using Frame = std::vector<unsigned char>;

class Labels_fade_draw : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
    clock_ = std::make_unique<map_renderer_test::Installed_fake_clock>();
    running_ = std::make_unique<map_renderer_test::Running_map>();
    map().set_background({0, 0, 0, 255}, {}, 32.0f, 0.0f, true);
    labels_ = map().label_layer();
    // Fades long enough for every case to be seen mid-way.
    labels_->set_animation_fade_frames(60);
    layer_ = mr::Graphics_layer::create(nullptr);
    layer_->initialize(nullptr, nullptr, nullptr);
    ASSERT_TRUE(map().add_layer(layer_));
    const auto cls = label_test::json_class("white_names.json");
    ASSERT_TRUE(cls);
    layer_->add_label_class(cls);
    layer_->set_labels_enabled(true);
  }
  void TearDown() override
  {
    if (device_)
      device_->unbind_objects();
  }
  mr::Map& map() { return *running_->map; }
  // The view is 0 ... 640 by 0 ... 480 map units at 10 per pixel.
  void add_named(double x, double y)
  {
    const auto invisible =
        mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 2, {0, 0, 0, 0});
    auto g = mr::Graphic_2D::create(invisible, std::make_shared<geo::Point>(x, y));
    g->set_attribute("NAME", mr::Variant("HH"));
    layer_->add_graphic(g);
  }
  // Each pulse followed by a draw, as the map draws: a label's sequences
  // are built in the draw after it is placed.
  void pulse(int times = 1)
  {
    for (int i = 0; i < times; ++i) {
      (*clock_)->advance(0.020);
      map().on_pulse_();
      labels_->wait_for_tasks();
      map().draw(device_);
    }
  }
  std::set<int> alphas() const
  {
    std::set<int> out;
    for (const int id : labels_->get_graphics_ids())
      out.insert(labels_->graphic(id)->alpha());
    return out;
  }
  Frame draw()
  {
    map().draw(device_);
    Frame f(static_cast<std::size_t>(map_renderer_test::gl_host_width) *
            map_renderer_test::gl_host_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, map_renderer_test::gl_host_width, map_renderer_test::gl_host_height, GL_RGBA,
                 GL_UNSIGNED_BYTE, f.data());
    return f;
  }
  // The frame drawn now, and the frame once every label's alpha is written
  // into its vertices (which ends its membership of a group).
  void expect_frame_of_vertex_alphas(const std::string& when)
  {
    const Frame grouped = draw();
    for (const int id : labels_->get_graphics_ids())
      labels_->set_graphic_alpha(id, labels_->graphic(id)->alpha());
    EXPECT_EQ(labels_->fade_groups_in_use(), 0u) << when;
    const Frame rewritten = draw();
    std::size_t differing = 0, lit = 0;
    for (std::size_t i = 0; i < grouped.size(); ++i) {
      differing += grouped[i] != rewritten[i];
      lit += i % 4 == 0 && rewritten[i] > 0;
    }
    EXPECT_EQ(differing, 0u) << when;
    EXPECT_GT(lit, 0u) << when << ": the labels are drawn";
  }
  // Pulses until the labels are placed and have begun to fade in.
  void pulse_until_placed(std::size_t count)
  {
    for (int i = 0; i < 100 && labels_->graphics_count() < count; ++i)
      pulse();
    ASSERT_EQ(labels_->graphics_count(), count);
  }

  std::shared_ptr<Wexo_ostrel::HAL::Device> device_;
  std::unique_ptr<map_renderer_test::Installed_fake_clock> clock_;
  std::unique_ptr<map_renderer_test::Running_map> running_;
  std::shared_ptr<mr::Label_layer> labels_;
  std::shared_ptr<mr::Graphics_layer> layer_;
};

} // namespace

TEST_F(Labels_fade_draw, labels_fading_together_share_a_group_and_draw_as_their_vertex_alphas)
{
  add_named(160, 360);
  add_named(480, 360);
  add_named(320, 120);
  pulse_until_placed(3);
  pulse(3);
  const std::set<int> mid = alphas();
  ASSERT_EQ(mid.size(), 1u);
  ASSERT_GT(*mid.begin(), 0);
  ASSERT_LT(*mid.begin(), 255);
  EXPECT_EQ(labels_->fade_groups_in_use(), 1u) << "one group for the three labels";
  expect_frame_of_vertex_alphas("mid-fade");

  // They join a group again on the next step, then fade through it alone.
  pulse(4);
  EXPECT_EQ(labels_->fade_groups_in_use(), 1u);
  expect_frame_of_vertex_alphas("later in the fade");

  pulse(70);
  EXPECT_EQ(alphas(), std::set<int>{255});
  EXPECT_EQ(labels_->fade_groups_in_use(), 0u) << "a finished fade leaves its group";
  expect_frame_of_vertex_alphas("faded in");
}

TEST_F(Labels_fade_draw, labels_placed_later_or_turned_back_fade_at_their_own_alphas)
{
  add_named(160, 360);
  add_named(480, 360);
  pulse_until_placed(2);
  pulse(3);
  add_named(320, 120);
  pulse_until_placed(3);
  pulse(2);
  ASSERT_EQ(alphas().size(), 2u) << "the later label is behind the first two";
  EXPECT_EQ(labels_->fade_groups_in_use(), 2u);
  expect_frame_of_vertex_alphas("two starts");

  // One of the first two turns back: it leaves their group.
  pulse(2);
  EXPECT_EQ(labels_->fade_groups_in_use(), 2u);
  int ahead = -1;
  for (const int id : labels_->get_graphics_ids())
    if (ahead < 0 || labels_->graphic(id)->alpha() > labels_->graphic(ahead)->alpha())
      ahead = id;
  const int before = labels_->graphic(ahead)->alpha();
  labels_->set_graphic_visibility(ahead, false);
  pulse(2);
  EXPECT_LT(labels_->graphic(ahead)->alpha(), before);
  EXPECT_EQ(labels_->fade_groups_in_use(), 3u);
  expect_frame_of_vertex_alphas("one turned back");
}

TEST_F(Labels_fade_draw, a_step_cut_short_by_a_pause_leaves_the_labels_it_did_not_reach_as_before)
{
  // Three named labels fade out together, with labels of a kind of their
  // own between them in the step's order (each starts to animate between
  // two of them). In turn, one of those pauses the map from another
  // thread as the step reaches it and goes on only once the pause has
  // cancelled the step, until a step stops between members of the named
  // labels' group.
  std::atomic<int> armed{-1};
  std::thread pausing;
  std::set<int> watched_ids;
  int watched_count = 0;
  const auto add_watched = [&] {
    const int index = watched_count++;
    auto g = std::make_shared<label_test::Watched_graphic>();
    g->set_symbol(
        mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 2, {0, 0, 0, 0}));
    g->set_geometry(std::make_shared<geo::Point>(20.0 + 25.0 * index, 20));
    g->set_attribute("o", mr::Variant(255));
    g->on_alpha = [&, index] {
      int expected = index;
      if (!armed.compare_exchange_strong(expected, -1))
        return;
      pausing = std::thread([this] { labels_->on_map_pause_(); });
      EXPECT_TRUE(gavlin_test::wait_until("the pause to reach the layer",
                                          [this] { return labels_->stopping(); }));
    };
    watched_ids.insert(labels_->add_graphic(g));
  };
  add_named(160, 360);
  add_named(480, 360);
  add_named(320, 120);
  pulse_until_placed(3);
  pulse(70);
  ASSERT_EQ(alphas(), std::set<int>{255});
  const std::vector<int> named = labels_->get_graphics_ids();
  for (const int id : named) {
    add_watched();
    labels_->set_graphic_visibility(id, false);
    add_watched();
  }
  pulse();
  const auto named_alphas = [&] {
    std::vector<int> out;
    for (const int id : named)
      out.push_back(labels_->graphic(id)->alpha());
    return out;
  };
  const std::vector<int> first = named_alphas();
  ASSERT_EQ(std::set<int>(first.begin(), first.end()).size(), 1u);
  ASSERT_LT(first[0], 255);
  ASSERT_EQ(labels_->fade_groups_in_use(), 1u) << "the named labels share a group";

  bool cut = false;
  for (int k = 0; k < watched_count && !cut; ++k) {
    const std::vector<int> before = named_alphas();
    armed = k;
    pulse();
    armed = -1;
    ASSERT_TRUE(pausing.joinable()) << "the step reached label " << k;
    pausing.join();
    const std::vector<int> after = named_alphas();
    std::size_t moved = 0;
    for (std::size_t i = 0; i < named.size(); ++i)
      moved += after[i] != before[i];
    cut = moved > 0 && moved < named.size();
    if (cut)
      expect_frame_of_vertex_alphas("paused between members of a group");
    labels_->on_map_unpause_();
  }
  EXPECT_TRUE(cut) << "no step stopped between the group's members";
}
