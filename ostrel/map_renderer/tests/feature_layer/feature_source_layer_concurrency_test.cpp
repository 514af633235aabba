// The feature source layer under load from every side at once: pulses
// with queued hit tests, drawing passes, row edits on an editing thread,
// selection and hidden rows, and a thread standing in for the label side
// that registers with the feature source while it holds the layer's label
// mutex. A bounded run that must finish: a lock taken out of order would
// deadlock it.
#include "feature_layer_support.h"

#include "map_renderer/hit_testable.h"
#include "wait_until.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace feature_layer_test {
namespace {

class Ignoring_listener : public Feature_cache::Data_source::Data_changed_callback {
public:
  void on_rows_changed_(const Feature_cache::Data_source::Changes&, const geo::Envelope&) override
  {
  }
};

TEST(Feature_source_layer_concurrency, pulses_edits_selection_and_labels_do_not_deadlock)
{
  // Mesa's own worker threads stay out of the picture.
  setenv("LP_NUM_THREADS", "0", 0);
  std::vector<Place> rows;
  for (long long id = 1; id <= 300; ++id)
    rows.push_back({id, double(id % 60) * 10 + 5, double(id / 60) * 90 + 5, ", \"POP\": 1"});
  Layer_on_map m(rows);
  constexpr int rounds = 150;
  std::atomic<int> completed{0};

  auto pulses = [&] {
    for (int i = 0; i < rounds; ++i) {
      m.layer->hit_test(
          mr::Hit_testable::construct_rect(10, 10, 10, 10),
          [&](const std::shared_ptr<mr::Hit_testable::Hit_test_request>&) { ++completed; }, 0);
      m.running.map->on_pulse_();
      m.drawn_ids();
      (void)m.layer->has_selection();
    }
  };
  auto edits = [&] {
    for (int i = 0; i < rounds; ++i) {
      const long long id = 1 + i % 300;
      m.places.source->update_row(id, {{"POP", i}});
      if (i % 10 == 0) {
        m.places.source->delete_rows_({id}, true);
        m.places.import({{id, 5, 5, ""}});
      }
    }
  };
  auto selection = [&] {
    for (int i = 0; i < rounds; ++i) {
      const std::int64_t id = 1 + (i * 7) % 300;
      m.layer->select_rows({id, id + 1}, i % 2 == 0);
      m.layer->set_row_hidden(id, true);
      m.layer->unselect_rows({id});
      if (i % 5 == 0)
        m.layer->unhide_all_rows();
      m.layer->set_display_where(i % 2 ? "POP > 0" : "");
    }
  };
  auto labels = [&] {
    auto listener = std::make_shared<Ignoring_listener>();
    for (int i = 0; i < rounds; ++i) {
      m.layer->set_labels_enabled(i % 2 == 0);
      std::lock_guard<std::mutex> lock(m.layer->labelable_mutex());
      m.places.source->add_data_changed_callback(listener);
      m.places.source->remove_data_changed_callback(listener);
    }
  };

  std::vector<std::future<void>> runs;
  runs.push_back(std::async(std::launch::async, pulses));
  runs.push_back(std::async(std::launch::async, edits));
  runs.push_back(std::async(std::launch::async, selection));
  runs.push_back(std::async(std::launch::async, labels));
  for (auto& run : runs) {
    if (run.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
      ADD_FAILURE() << "deadlock";
      std::abort();
    }
    run.get();
  }
  m.running.map->on_pulse_();
  EXPECT_TRUE(gavlin_test::wait_until("every queued hit test to complete",
                                      [&] { return completed >= rounds; }));
  EXPECT_EQ(completed.load(), rounds);
}

} // namespace
} // namespace feature_layer_test
