// The engine under many threads: eight threads schedule sources, classes,
// feature updates, visibility and reloads while one thread runs
// update_labels in a loop and another cancels and asks as the drawing
// thread does. Once all is applied, the labels shown equal those of the
// same final state built on one thread.
#include "engine_fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace engine_fakes;

namespace {

constexpr int threads = 8;
constexpr int rows_per_source = 40;

// Each thread's features lie in a column of their own, 100 units apart,
// so that every label has room whatever the order of loading.
std::shared_ptr<Row_source> source_of(int thread)
{
  auto source = std::make_shared<Row_source>();
  for (int i = 0; i < rows_per_source; ++i)
    source->rows.push_back(point_row(i, 100.0 + thread * 250.0, 50.0 + i * 100.0,
                                     "T" + std::to_string(thread) + "-" + std::to_string(i)));
  return source;
}

const std::shared_ptr<const L::Extent> final_view = extent(0, 0, 2000, 4000);

std::multiset<std::string> replayed()
{
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  for (int t = 0; t < threads; ++t) {
    const int s = engine.schedule_add_data_source(source_of(t));
    engine.schedule_add_label_class(make_class(), s);
  }
  engine.schedule_reload_extent(final_view);
  engine.update_labels();
  return layer.shown();
}

} // namespace

TEST(Label_engine_concurrency, schedules_from_many_threads)
{
  Recording_layer layer;
  L::Label_engine_2D_ engine(layer);
  std::atomic<bool> scheduling_done{false};
  std::atomic<bool> stop{false};

  std::thread labelling([&] {
    while (!stop.load())
      engine.update_labels();
  });
  std::thread drawing([&] {
    while (!scheduling_done.load()) {
      engine.cancel_update_labels();
      if (engine.does_need_to_reload(final_view))
        engine.has_pending_events();
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> clients;
  for (int t = 0; t < threads; ++t)
    clients.emplace_back([&engine, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      std::uniform_real_distribution<double> corner(0.0, 1500.0);
      const int s = engine.schedule_add_data_source(source_of(t));
      const int cls = engine.schedule_add_label_class(make_class(), s);
      for (int k = 0; k < 40; ++k) {
        switch (random() % 5) {
        case 0: {
          const double x = corner(random), y = corner(random);
          engine.schedule_reload_extent(extent(x, y, x + 800, y + 1200));
          break;
        }
        case 1:
          engine.schedule_update_features(
              {L::Feature_id(s, static_cast<std::int64_t>(random() % rows_per_source)),
               L::Feature_id(s, static_cast<std::int64_t>(random() % rows_per_source))},
              s);
          break;
        case 2:
          engine.schedule_set_data_source_visibility(s, random() % 2 == 0);
          break;
        case 3: {
          // A passing class of its own, added and gone again.
          const int extra = engine.schedule_add_label_class(make_class(), s);
          engine.schedule_remove_label_class(extra);
          break;
        }
        default: {
          auto update = make_class();
          update->set_label_priority(static_cast<int>(random() % 4));
          engine.schedule_update_label_class(cls, update);
          break;
        }
        }
      }
      engine.schedule_set_data_source_visibility(s, true);
    });
  for (std::thread& c : clients)
    c.join();
  scheduling_done.store(true);
  drawing.join();
  engine.schedule_reload_extent(final_view);
  while (engine.has_pending_events())
    std::this_thread::yield();
  stop.store(true);
  labelling.join();
  engine.update_labels();

  EXPECT_FALSE(engine.has_pending_events());
  EXPECT_EQ(layer.shown(), replayed());
  EXPECT_EQ(layer.shown().size(), static_cast<std::size_t>(threads * rows_per_source));
}
