// What a layer's label side costs: a visibility change while a refresh is
// already pending (against an uncontended mutex and one atomic exchange),
// and binding a layer with 100 label classes (against cloning the 100
// classes into a vector, the copies the engine must receive anyway).
#include "labelable_fakes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace labelable_fakes;
using Change = M::Labelable<2>::Source_change_type;

// Keeps what it is given and nothing else.
class Keeping_engine : public Recording_engine {
public:
  int schedule_add_data_source(const std::shared_ptr<L::Label_data_source<2>>& source) override
  {
    source->m_id = 1;
    return 1;
  }
  void schedule_remove_data_source(const int&) override {}
  int schedule_add_label_class(const std::shared_ptr<L::Label_class>& cls, const int&) override
  {
    classes.push_back(cls);
    return cls->get_id();
  }
  void schedule_remove_label_class(const int&) override { classes.pop_back(); }
  void schedule_update_label_class(const int&, const std::shared_ptr<L::Label_class>&) override {}
  std::vector<std::shared_ptr<L::Label_class>> classes;
};

void BM_labelable_change_while_pending(benchmark::State& state)
{
  auto engine = std::make_shared<Keeping_engine>();
  Test_layer layer(engine);
  layer.add_label_class(make_class());
  layer.set_labels_enabled(true);
  layer.on_label_source_change_(Change::bound_to_map);
  layer.on_label_source_change_(Change::visibility_changed);
  for (auto _ : state) {
    // The first change armed a refresh 100 ms away; re-arm it when it ran.
    layer.on_label_source_change_(Change::visibility_changed);
  }
}
BENCHMARK(BM_labelable_change_while_pending);

void BM_labelable_peer_mutex_and_exchange(benchmark::State& state)
{
  std::mutex mutex;
  std::atomic<bool> pending{true};
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    benchmark::DoNotOptimize(pending.exchange(true));
  }
}
BENCHMARK(BM_labelable_peer_mutex_and_exchange);

void BM_labelable_bind_100_classes(benchmark::State& state)
{
  auto engine = std::make_shared<Keeping_engine>();
  Test_layer layer(engine);
  for (int i = 0; i < 100; ++i)
    layer.add_label_class(make_class());
  layer.set_labels_enabled(true);
  for (auto _ : state) {
    layer.on_label_source_change_(Change::bound_to_map);
    benchmark::DoNotOptimize(engine->classes.data());
    layer.on_label_source_change_(Change::unbound_from_map);
  }
}
BENCHMARK(BM_labelable_bind_100_classes);

void BM_labelable_peer_clone_100_classes(benchmark::State& state)
{
  std::vector<std::shared_ptr<L::Label_class>> classes;
  for (int i = 0; i < 100; ++i)
    classes.push_back(make_class());
  std::vector<std::shared_ptr<L::Label_class>> copies;
  for (auto _ : state) {
    for (const auto& c : classes)
      copies.push_back(L::Label_class::clone(c));
    benchmark::DoNotOptimize(copies.data());
    copies.clear();
  }
}
BENCHMARK(BM_labelable_peer_clone_100_classes);

} // namespace
