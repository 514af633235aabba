// Labels under load: graphics of a GPU and a canvas graphics layer change
// on four threads while the map pulses (label layer prepare and animation
// steps), the real label engine places labels on its task, and both
// layers are unbound and bound again. Afterwards the label layer settles
// with labels only for graphics that still exist. And labels fading in
// groups, read on other threads while the steps run on their task: each
// read sees a whole step. Labels joining and leaving the animation while
// its steps take finished ones out, labels placed in passes joining it
// while another thread hides and shows others, and one label removed by
// two threads at once.
#include "map_renderer/label_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <pplx/pplxtasks.h>

#include "../fake_clock.h"
#include "../map_test_support.h"
#include "task_schedulers.h"
#include "wait_until.h"
#include "common/pending_engine_tasks.h"
#include "common/pplx_extensions.h"
#include "geometry/point.h"
#include "label_test_support.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

// A label layer over a test engine, bound to a running map on a fake clock,
// with an animation of `fade_frames` frames, pulsed once.
struct Bound_labels {
  explicit Bound_labels(int fade_frames)
  {
    labels->initialize(nullptr, nullptr, nullptr);
    bound = labels->bind_to_map_(running.map);
    labels->set_animation_fade_frames(fade_frames);
    labels->pulse();
  }
  // One animation frame: the clock moves on 20 ms and the layer's step runs.
  void step()
  {
    clock->advance(0.020);
    labels->pulse();
    labels->wait_for_tasks();
  }
  map_renderer_test::Installed_fake_clock clock;
  map_renderer_test::Running_map running;
  std::shared_ptr<label_test::Engine> engine = std::make_shared<label_test::Engine>();
  std::shared_ptr<mr::Label_layer> labels = mr::Label_layer::create(
      nullptr, [e = engine](Wexo_ostrel::Labeling::Label_layer_interface<2>&) { return e; });
  bool bound = false;
};

std::shared_ptr<mr::Graphic_2D> labelled_point(int i)
{
  auto g = mr::Graphic_2D::create(
      mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 4, {0, 0, 0, 255}),
      std::make_shared<geo::Point>(50 + (i * 37) % 6300, 50 + (i * 53) % 4700));
  g->set_attribute("NAME", mr::Variant("P" + std::to_string(i)));
  return g;
}

TEST(Labels_concurrency, graphics_change_on_four_threads_while_labels_are_placed_and_animated)
{
  auto map = map_renderer_test::make_labelling_map();
  auto labels = map->label_layer();
  labels->set_animation_move_frames(3);
  labels->set_animation_rotate_frames(3);

  auto gpu = mr::Graphics_layer::create(nullptr);
  auto canvas = mr::Graphics_canvas_layer::create(nullptr);
  gpu->initialize(nullptr, nullptr, nullptr);
  canvas->initialize(nullptr, nullptr, nullptr);
  ASSERT_TRUE(map->add_layer(gpu));
  ASSERT_TRUE(map->add_layer(canvas));
  gpu->add_label_class(label_test::text_class());
  canvas->add_label_class(label_test::text_class());
  gpu->set_labels_enabled(true);
  canvas->set_labels_enabled(true);
  const std::vector<mr::Graphics_container*> containers{gpu.get(), canvas.get()};

  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      mr::Graphics_container& layer = *containers[t % 2];
      std::vector<int> mine;
      for (int i = 0; !stop && i < 400; ++i) {
        mine.push_back(layer.add_graphic(labelled_point(t * 1000 + i)));
        if (i % 3 == 0)
          layer.move_graphic(mine[mine.size() / 2], 100 + i, 200 + t * 10);
        if (i % 5 == 0)
          layer.set_attribute(mine.front(), "NAME", mr::Variant("Q" + std::to_string(i)),
                              mr::Graphics_container::symbology_may_change);
        if (i % 7 == 0) {
          layer.remove_graphic(mine.back());
          mine.pop_back();
        }
        std::this_thread::yield();
      }
    });
  std::thread pulse([&] {
    while (!stop) {
      map->on_pulse_();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::thread rebind([&] {
    for (int i = 0; i < 4 && !stop; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const int index = map->layer_count() - 1;
      map->remove_layer(index);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      map->add_layer(canvas);
    }
  });
  for (int t = 0; t < 4; ++t)
    threads[t].join();
  rebind.join();
  stop = true;
  pulse.join();

  // Let the engine and the animation finish (on the real clock, slow
  // under the race detector).
  int quiet = 0;
  EXPECT_TRUE(gavlin_test::wait_until(
      "the labels to stay settled for 50 pulses in a row",
      [&] {
        map->on_pulse_();
        labels->wait_for_tasks();
        const bool settled = labels->labelling_done() && labels->animated_ids().empty() &&
                             !map->label_engine()->has_pending_events();
        quiet = settled ? quiet + 1 : 0;
        return quiet >= 50;
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
  std::set<std::string> names;
  for (auto* layer : containers)
    for (const int id : layer->get_graphics_ids())
      names.insert(layer->get_attribute(id, "NAME").value_as_string());
  int shown = 0;
  for (const int id : labels->get_graphics_ids()) {
    if (!labels->is_graphic_visible(id))
      continue;
    ++shown;
    const auto g = labels->graphic(id);
    const auto* text = dynamic_cast<const mr::Text_symbol*>(g->symbol().get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(names.count(text->text()))
        << text->text() << " is labelled but not a graphic any more";
  }
  // The points crowd the view, so few labels find room; some must.
  EXPECT_GT(shown, 0);
}

// With a single worker (a one-processor machine) the labelling pass that a
// pulse on one of the engine's tasks starts can only run once that task
// has ended. The task then pauses the map: the pause must not wait for the
// pass queued behind it, which places nothing when it runs. Nor must a
// later stop in the same task while that pass is still queued, whether the
// map is paused again at once or first resumed and pulsed (the pulse starts
// no pass while the dropped one is queued). Once the map resumes its pulses
// label the graphics again.
TEST(Labels_concurrency, pausing_on_the_only_worker_drops_the_labelling_pass_queued_behind_it)
{
  const gavlin_test::One_worker_schedulers one_worker;
  ASSERT_TRUE(one_worker.single());
  const struct {
    const char* name;
    std::function<void(mr::Map&)> then;
  } cases[] = {
      {"one pause", [](mr::Map&) {}},
      {"paused twice", [](mr::Map& map) { map.pause_(nullptr, true); }},
      {"paused, resumed, pulsed and paused again",
       [](mr::Map& map) {
         map.un_pause(nullptr);
         map.on_pulse_();
         map.pause_(nullptr, true);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int tasks_before = Wexo_ostrel::Common::pending_engine_tasks();
    auto map = map_renderer_test::make_labelling_map();
    auto labels = map->label_layer();
    auto gpu = mr::Graphics_layer::create(nullptr);
    gpu->initialize(nullptr, nullptr, nullptr);
    ASSERT_TRUE(map->add_layer(gpu));
    gpu->add_label_class(label_test::text_class());
    gpu->set_labels_enabled(true);
    for (int i = 0; i < 8; ++i)
      gpu->add_graphic(labelled_point(i * 11));
    bool queued = false;
    gavlin_test::finishes_in_time("the map paused on the worker", [&] {
      pplx::create_task([&] {
        map->on_pulse_();
        queued = !labels->labelling_done();
        map->pause_(nullptr, true);
        c.then(*map);
      }).wait();
    });
    EXPECT_TRUE(queued);
    ASSERT_TRUE(gavlin_test::wait_until("the dropped pass to pass", [&] {
      return Wexo_ostrel::Common::pending_engine_tasks() <= tasks_before;
    }));
    EXPECT_TRUE(labels->get_graphics_ids().empty()) << "the dropped pass placed labels";
    map->un_pause(nullptr);
    EXPECT_TRUE(gavlin_test::wait_until(
        "labels after the resume",
        [&] {
          map->on_pulse_();
          labels->wait_for_tasks();
          return !labels->get_graphics_ids().empty();
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }));
    map->pause_(nullptr, true);
    ASSERT_TRUE(gavlin_test::wait_until("the engine's tasks to end", [&] {
      return Wexo_ostrel::Common::pending_engine_tasks() <= tasks_before;
    }));
  }
}

// A stop on one of the engine's own tasks drops a labelling pass that has
// not begun, but one that has is waited for: once the pause returns, the
// pass under way has ended. The pass is held in the engine until the pause
// has begun (the engine counts the pause's cancel), on a second worker.
TEST(Labels_concurrency, a_pause_on_an_engine_task_waits_for_the_labelling_pass_under_way)
{
  Bound_labels bound(0);
  ASSERT_TRUE(bound.bound);
  if (Wexo_ostrel::Common::pplx_extensions::worker_count() < 2)
    GTEST_SKIP() << "the pass and the pausing task need a worker each";
  const auto& labels = bound.labels;
  std::mutex gate_mutex;
  std::condition_variable gate_opened;
  bool open = false;
  std::atomic<bool> entered{false}, ended{false};
  bound.engine->pass = [&] {
    entered = true;
    std::unique_lock<std::mutex> lock(gate_mutex);
    gate_opened.wait(lock, [&] { return open; });
    ended = true;
  };
  bound.engine->schedule_update_features({}, 0);
  std::shared_ptr<mr::Drawable::Render_properties> rp;
  labels->prepare(rp, bound.running.map->copy_display_properties());
  ASSERT_TRUE(gavlin_test::wait_until("the pass to begin", [&] { return entered.load(); }));
  const int cancels = bound.engine->cancels;
  bool ended_when_paused = false;
  auto pausing = pplx::create_task([&] {
    labels->on_map_pause_();
    ended_when_paused = ended;
  });
  const bool pause_begun = gavlin_test::wait_until("the pause to begin",
                                                   [&] { return bound.engine->cancels > cancels; });
  {
    std::lock_guard<std::mutex> lock(gate_mutex);
    open = true;
  }
  gate_opened.notify_all();
  pausing.wait();
  ASSERT_TRUE(pause_begun);
  EXPECT_TRUE(ended_when_paused) << "the pause returned while the pass was placing labels";
  bound.engine->pass = nullptr;
  labels->unbind_from_map_(true);
}

// Sixteen labels fade in together in one group, while two threads read
// them as an application does; four of them turn back a third of the way
// in. A step holds the layer for all its labels, so every read of them all
// sees the labels that fade alike at one alpha, and a later read never
// sees those fading in lower.
TEST(Labels_concurrency, labels_read_on_other_threads_while_they_fade_together_show_whole_steps)
{
  Bound_labels bound(60);
  ASSERT_TRUE(bound.bound);
  const auto& labels = bound.labels;
  const auto cls = label_test::text_class();
  std::set<int> turned, fading_in;
  for (int i = 0; i < 16; ++i) {
    label_test::Position p;
    p.anchor = {20.0 + 30 * i, 240};
    const int id = labels->add_graphic_label("L" + std::to_string(i), *cls, p);
    (i < 4 ? turned : fading_in).insert(id);
  }

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t)
    readers.emplace_back([&] {
      int last = 0;
      while (!stop) {
        std::set<int> in, back;
        for (const auto& g : labels->get_graphics())
          (turned.count(g->id()) ? back : in).insert(g->alpha());
        ASSERT_EQ(in.size(), 1u) << "a read saw part of a step";
        ASSERT_EQ(back.size(), 1u) << "a read saw part of a step";
        EXPECT_GE(*in.begin(), last);
        last = *in.begin();
        ++reads;
        std::this_thread::yield();
      }
    });
  for (int s = 0; s < 80; ++s) {
    bound.step();
    if (s == 2) {
      ASSERT_EQ(labels->fade_groups_in_use(), 1u) << "the sixteen fade in one group";
    }
    if (s == 20)
      for (const int id : turned)
        labels->set_graphic_visibility(id, false);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop = true;
  for (auto& r : readers)
    r.join();
  EXPECT_GT(reads.load(), 0);
  for (const int id : fading_in)
    EXPECT_EQ(labels->graphic(id)->alpha(), 255);
  for (const int id : turned)
    EXPECT_EQ(labels->graphic(id)->alpha(), 0);
  labels->unbind_from_map_(true);
}

// Labels join the animation, leave it, turn back and are removed on one
// thread while the steps run on their task and take finished labels out
// of the animation: afterwards every label left has come to rest, shown
// whole or hidden, and none is still animated.
TEST(Labels_concurrency, labels_join_and_leave_the_animation_while_its_steps_run)
{
  Bound_labels bound(2);
  ASSERT_TRUE(bound.bound);
  const auto& labels = bound.labels;
  const auto cls = label_test::text_class();

  std::atomic<bool> done{false};
  std::thread changer([&] {
    std::vector<int> ids;
    for (int i = 0; i < 600; ++i) {
      label_test::Position p;
      p.anchor = {20.0 + (i * 37) % 600, 20.0 + (i * 53) % 440};
      ids.push_back(labels->add_graphic_label("L" + std::to_string(i), *cls, p));
      if (i % 3 == 2)
        labels->remove_graphic_label(ids[ids.size() - 2]);
      if (i % 5 == 4)
        labels->set_graphic_label_visibility(ids[ids.size() / 2], i % 10 == 4);
      if (i % 50 == 49)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done = true;
  });
  while (!done) {
    bound.step();
  }
  changer.join();
  for (int s = 0; s < 50 && !labels->animated_ids().empty(); ++s) {
    bound.step();
  }
  EXPECT_TRUE(labels->animated_ids().empty());
  EXPECT_GT(labels->graphics_count(), 0u);
  for (const int id : labels->get_graphics_ids()) {
    const int alpha = labels->graphic(id)->alpha();
    EXPECT_EQ(alpha, labels->is_graphic_visible(id) ? 255 : 0) << "label " << id;
  }
  labels->unbind_from_map_(true);
}

// A fade step holds the sequences it fades only through the layer's lock,
// until it has applied their alphas: labels whose sequences other threads
// rebuild, drop, replace or clear meanwhile, with fades long enough to span
// many steps, never leave it a sequence already gone.
TEST(Labels_concurrency, fading_labels_rebuilt_and_dropped_on_other_threads_while_steps_run)
{
  for (int round = 0; round < 6; ++round) {
    const bool asynchronous = round % 2 == 1;
    Bound_labels bound(18);
    ASSERT_TRUE(bound.bound);
    const auto& labels = bound.labels;
    if (asynchronous)
      labels->set_asynchronous_rebuild(1);
    const auto cls = label_test::text_class();
    std::mutex ids_mutex;
    std::vector<int> ids;
    const auto add = [&](int i) {
      label_test::Position p;
      p.anchor = {20.0 + (i * 37) % 600, 20.0 + (i * 53) % 440};
      const int id = labels->add_graphic_label("L" + std::to_string(i), *cls, p);
      std::lock_guard<std::mutex> hold(ids_mutex);
      ids.push_back(id);
    };
    // Some label, taken out of the list when `take` is set.
    const auto pick = [&](unsigned n, bool take) {
      std::lock_guard<std::mutex> hold(ids_mutex);
      if (ids.empty())
        return 0;
      const std::size_t at = n % ids.size();
      const int id = ids[at];
      if (take) {
        ids[at] = ids.back();
        ids.pop_back();
      }
      return id;
    };
    for (int i = 0; i < 150; ++i)
      add(i);
    std::atomic<int> running{2};
    std::vector<std::thread> changers;
    for (int t = 0; t < 2; ++t)
      changers.emplace_back([&, t] {
        for (int i = 0; i < 500; ++i) {
          const unsigned n = unsigned(i * 7919 + t * 104729);
          try {
            switch (n % 6) {
            case 0:
              add(1000 * (t + 1) + i);
              break;
            case 1:
              if (const int id = pick(n / 6, false))
                labels->set_graphic_label_text(id, "T" + std::to_string(i));
              break;
            case 2:
              if (const int id = pick(n / 6, false))
                labels->set_graphic_label_visibility(id, i % 2 == 0);
              break;
            case 3:
              // Straight out of the table: the graphic's sequences go at once.
              if (const int id = pick(n / 6, true))
                labels->mr::Graphics_layer::remove_graphics({id});
              break;
            case 4:
              if (const int id = pick(n / 6, false))
                if (auto g = labels->graphic(id))
                  labels->replace_graphic(id, g->clone());
              break;
            default:
              if (i % 97 == 96) {
                labels->remove_all_graphics();
                std::lock_guard<std::mutex> hold(ids_mutex);
                ids.clear();
              } else if (const int id = pick(n / 6, false)) {
                labels->move_graphic(id, double(n % 600), double(n % 440));
              }
            }
          } catch (const std::exception&) {
            // A label another thread removed first.
          }
          if (i % 16 == 0)
            std::this_thread::yield();
        }
        --running;
      });
    while (running > 0)
      bound.step();
    for (auto& changer : changers)
      changer.join();
    for (int s = 0; s < 100 && !labels->animated_ids().empty(); ++s)
      bound.step();
    EXPECT_TRUE(labels->animated_ids().empty());
    labels->unbind_from_map_(true);
  }
}

// Labels the engine places in its passes on the labelling task join the
// animation when their builds are over, while its steps run and another
// thread hides and shows labels placed before: afterwards every label is
// at rest at the alpha of what it was last asked to be.
TEST(Labels_concurrency, labels_placed_in_passes_join_the_animation_while_it_runs_and_changes)
{
  Bound_labels bound(2);
  ASSERT_TRUE(bound.bound);
  const auto& labels = bound.labels;
  const auto cls = label_test::text_class();

  std::mutex placed_mutex;
  std::vector<int> placed;
  int next = 0;
  bound.engine->pass = [&] {
    for (int i = 0; i < 40; ++i, ++next) {
      label_test::Position p;
      p.anchor = {20.0 + (next * 37) % 600, 20.0 + (next * 53) % 440};
      const int id = labels->add_graphic_label("L" + std::to_string(next), *cls, p);
      std::lock_guard<std::mutex> lock(placed_mutex);
      placed.push_back(id);
    }
  };
  std::atomic<bool> done{false};
  std::thread toggler([&] {
    for (int round = 0; !done; ++round) {
      std::vector<int> seen;
      {
        std::lock_guard<std::mutex> lock(placed_mutex);
        seen = placed;
      }
      for (std::size_t i = round % 3; i < seen.size(); i += 3)
        labels->set_graphic_visibility(seen[i], round % 2 == 0);
      std::this_thread::yield();
    }
  });
  const auto dp = bound.running.map->copy_display_properties();
  for (int pass = 0; pass < 12; ++pass) {
    bound.engine->schedule_update_features({}, 0);
    std::shared_ptr<mr::Drawable::Render_properties> rp;
    labels->prepare(rp, dp);
    // The steps run while the pass places and builds its labels.
    for (int s = 0; s < 3; ++s) {
      bound.clock->advance(0.020);
      labels->pulse();
    }
    labels->wait_for_tasks();
  }
  done = true;
  toggler.join();
  for (int s = 0; s < 50 && !labels->animated_ids().empty(); ++s)
    bound.step();
  EXPECT_TRUE(labels->animated_ids().empty());
  ASSERT_EQ(placed.size(), 480u);
  EXPECT_EQ(labels->graphics_count(), placed.size());
  for (const int id : placed) {
    ASSERT_TRUE(labels->has_graphic(id)) << "label " << id;
    EXPECT_EQ(labels->graphic(id)->alpha(), labels->is_graphic_visible(id) ? 255 : 0)
        << "label " << id;
  }
  bound.engine->pass = nullptr;
  labels->unbind_from_map_(true);
}

// A hidden label at rest is removed at once: two threads removing the same
// labels at the same moment find each one there or already gone, and
// neither is told of an id it did not know.
TEST(Labels_concurrency, two_threads_removing_the_same_labels_both_return_quietly)
{
  Bound_labels bound(0);
  ASSERT_TRUE(bound.bound);
  const auto& labels = bound.labels;
  const auto cls = label_test::text_class();

  std::atomic<int> thrown{0};
  for (int round = 0; round < 20; ++round) {
    std::vector<int> ids;
    for (int i = 0; i < 100; ++i) {
      label_test::Position p;
      p.anchor = {20.0 + 6 * i, 240};
      ids.push_back(labels->add_graphic_label("L" + std::to_string(i), *cls, p));
    }
    bound.step();
    for (const int id : ids)
      labels->set_graphic_label_visibility(id, false);
    for (int s = 0; s < 10 && !labels->animated_ids().empty(); ++s)
      bound.step();
    ASSERT_TRUE(labels->animated_ids().empty()) << "round " << round;

    std::atomic<int> ready{0};
    const auto remover = [&] {
      ++ready;
      while (ready < 2)
        std::this_thread::yield();
      for (const int id : ids) {
        try {
          labels->remove_graphic_label(id);
        } catch (const std::exception&) {
          ++thrown;
        }
      }
    };
    std::thread a(remover), b(remover);
    a.join();
    b.join();
    ASSERT_EQ(labels->graphics_count(), 0u) << "round " << round;
  }
  EXPECT_EQ(thrown.load(), 0);
  labels->unbind_from_map_(true);
}

} // namespace
