// Graphics layers: who owns the Graphic objects as they join, are replaced
// and leave, batches with gaps, ids outside the container's range, draw
// order at its limits, selection, attribute values both ways, hit tests
// and the fixed answers for unknown ids.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in graphics_layer_test.cpp.

#include <gtest/gtest.h>

#include "graphics_layer_fixture.h"

#include "qt_api/feature.h"
#include "qt_api/geometry/point.h"

#include <atomic>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Gavlin::Graphic;

using layers_test::Test_graphics_layer;

TEST(Graphics_layer_concurrency, a_hit_test_scales_by_the_pixel_ratio_and_answers_through_the_signal)
{
  struct Radius {
    double tolerance, ratio;
    int radius;
  };
  for (const Radius& r : {Radius{0, 2, 2}, Radius{3.7, 1, 3}, Radius{1.5, 2, 3}, Radius{0.2, 1.5, 1}})
    EXPECT_EQ(Gavlin::Graphics_layer_impl::hit_radius(r.tolerance, r.ratio), r.radius)
        << r.tolerance << " at " << r.ratio;

  for (const auto mode : {Gavlin::RenderingModeDynamic, Gavlin::RenderingModeStatic}) {
    SCOPED_TRACE(mode);
    Test_graphics_layer layer(mode);
    const qint64 id = layer.addGraphic(point_graphic(0, 0));
    layer.recorder()->answer = {id, -2};
    QSignalSpy answers(&layer, &Gavlin::GraphicsLayer::graphicIdsComplete);
    layer.graphicIds(40, 30, 0, -1);
    layer.graphicIds(40, 30, 5, 3);
    layer.impl()->wait_for_background_tasks();
    layer.recorder()->complete_pending();
    // Answers from pool threads are queued to the layer's thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers[0][0].value<QList<qint64>>(), (QList<qint64>{id, -2}));
    // The two tasks may run in either order.
    std::vector<unsigned> maxima = layer.recorder()->maxima;
    std::sort(maxima.begin(), maxima.end());
    EXPECT_EQ(maxima, (std::vector<unsigned>{3, 10}));
    for (const auto& area : layer.recorder()->areas) {
      Wexo_ostrel::Geometry::Envelope_2D e;
      area->query_envelope(e);
      EXPECT_NEAR((e.xmin + e.xmax) / 2, 40.0, 0.5);
      EXPECT_NEAR((e.ymin + e.ymax) / 2, 30.0, 0.5);
    }
  }
}

// A place or tolerance no device pixel holds (NaN, an infinity, a number
// past an int, as a script may give) hits nothing: the answer is empty and
// the core is not asked, where converting it to pixels was undefined.
TEST(Graphics_layer_concurrency, a_hit_test_off_every_pixel_answers_no_ids)
{
  Test_graphics_layer layer(Gavlin::RenderingModeDynamic);
  const qint64 id = layer.addGraphic(point_graphic(0, 0));
  layer.recorder()->answer = {id};
  QSignalSpy answers(&layer, &Gavlin::GraphicsLayer::graphicIdsComplete);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Place {
    double x, y, tolerance;
  };
  const Place places[] = {{nan, 30, 0},          {40, inf, 0},  {-inf, 30, 0},   {1e300, 30, 0},
                          {40, 2147483648.0, 0}, {40, 30, nan}, {40, 30, 1e300}, {-2147483649.0, 30, 0}};
  for (const Place& p : places)
    layer.graphicIds(p.x, p.y, p.tolerance, -1);
  layer.impl()->wait_for_background_tasks();
  layer.recorder()->complete_pending();
  QCoreApplication::processEvents();
  ASSERT_EQ(answers.count(), static_cast<int>(std::size(places)));
  for (const auto& answer : answers)
    EXPECT_TRUE(answer[0].value<QList<qint64>>().isEmpty());
  EXPECT_TRUE(layer.recorder()->areas.empty());
}

TEST(Graphics_layer_concurrency, batches_from_several_threads_keep_consecutive_ids_and_no_id_twice)
{
  Gavlin::Graphics_store store(nullptr, true);
  constexpr int threads = 4;
  constexpr int rounds = 50;
  constexpr int batch = 20;
  std::vector<std::vector<int>> ids(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&store, &ids, t] {
      for (int r = 0; r < rounds; ++r) {
        std::vector<std::shared_ptr<Gavlin::Container_graphic>> graphics;
        for (int i = 0; i < batch; ++i)
          graphics.push_back(Gavlin::Container_graphic::create());
        int first = -1;
        int last = -1;
        store.add_graphics(graphics, first, last);
        for (int i = 0; i < batch; ++i)
          if (graphics[static_cast<std::size_t>(i)]->id() != first + i)
            ids[t].push_back(-1);
        ids[t].push_back(first);
        ids[t].push_back(last);
        ids[t].push_back(store.add_graphic(Gavlin::Container_graphic::create()));
        store.select_graphics({first, last}, true);
        (void)store.get_selected_graphic_ids();
      }
    });
  for (auto& w : workers)
    w.join();
  std::set<int> seen;
  for (const auto& list : ids) {
    ASSERT_EQ(list.size(), static_cast<std::size_t>(rounds * 3)) << "a batch took ids out of order";
    for (std::size_t i = 0; i < list.size(); i += 3) {
      EXPECT_EQ(list[i + 1], list[i] + batch - 1);
      for (int id = list[i]; id <= list[i + 1]; ++id)
        EXPECT_TRUE(seen.insert(id).second) << id;
      EXPECT_TRUE(seen.insert(list[i + 2]).second) << list[i + 2];
    }
  }
  EXPECT_EQ(store.graphics_count(), threads * rounds * (batch + 1));
  EXPECT_EQ(store.get_selected_graphic_ids().size(), static_cast<std::size_t>(threads * rounds * 2));
}

TEST(Graphics_layer_concurrency, a_static_layer_draws_on_a_canvas_paced_at_half_a_second_and_two)
{
  Gavlin::GraphicsLayer static_layer(Gavlin::RenderingModeStatic);
  auto* impl = static_cast<Gavlin::Graphics_layer_impl*>(static_layer.getImpl());
  auto* canvas = dynamic_cast<Gavlin::Graphics_canvas_store*>(impl->container());
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(static_layer.getImpl()->core_layer(), canvas->core_layer());
  EXPECT_EQ(canvas->canvas_layer()->first_pacing_timer_().duration(), 0.5);
  EXPECT_EQ(canvas->canvas_layer()->second_pacing_timer_().duration(), 2.0);
  EXPECT_TRUE(canvas->core_layer()->is_initialized());

  // Graphics are kept as in the GPU kind, and hit tests answer at once.
  const qint64 id = static_layer.addGraphic(point_graphic(1, 1));
  EXPECT_GT(id, 0);
  EXPECT_EQ(static_layer.graphicIds(), QList<qint64>{id});
  QSignalSpy hits(&static_layer, &Gavlin::GraphicsLayer::graphicIdsComplete);
  static_layer.graphicIds(1, 1, 2, 5);
  EXPECT_TRUE(hits.wait(2000));

  Gavlin::GraphicsLayer dynamic_layer;
  auto* dynamic_impl = static_cast<Gavlin::Graphics_layer_impl*>(dynamic_layer.getImpl());
  EXPECT_EQ(dynamic_cast<Gavlin::Graphics_canvas_store*>(dynamic_impl->container()), nullptr);
}

// Threads asking one read feature for its geometry at once: the room its
// record keeps for a handle goes to one of them at a time and comes back
// as they drop theirs, the others' handles are made apart, and every one
// reads the point, also those kept past the feature.
TEST(Graphics_layer_concurrency, a_read_features_geometry_taken_on_many_threads_reads_its_point)
{
  using Record = Gavlin::Container_graphic;
  auto record = Record::create_with_room(
      0, [](void*) noexcept -> Record::Pending_attributes* { return nullptr; },
      std::make_shared<Wexo_ostrel::Geometry::Point>(3, 4));
  auto feature = std::make_unique<Gavlin::Feature>(new Gavlin::Feature_impl(std::move(record), nullptr), nullptr);
  constexpr int threads = 4;
  constexpr int rounds = 2000;
  std::vector<std::vector<Gavlin::Geometry>> kept(threads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int round = 0; round < rounds; ++round) {
        const Gavlin::Geometry first = feature->geometry();
        const Gavlin::Geometry copy = first;
        const Gavlin::Geometry second = feature->geometry();
        if (Gavlin::Point(copy).x() != 3.0 || Gavlin::Point(second).y() != 4.0)
          ++wrong;
        if (round % 100 == t)
          kept[static_cast<std::size_t>(t)].push_back(round % 2 ? first : second);
      }
    });
  for (std::thread& worker : workers)
    worker.join();
  EXPECT_EQ(wrong.load(), 0);
  feature.reset();
  for (const auto& handles : kept)
    for (const Gavlin::Geometry& handle : handles)
      EXPECT_EQ(Gavlin::Point(handle).x(), 3.0);
}

// A point made in its record's allocation, its record and a handle over
// it let go on three threads at once, after each has read it: whichever
// goes last frees the allocation, once (ASan tells one freed early or
// twice, or never).
TEST(Graphics_layer_concurrency, a_point_in_its_records_room_and_its_holders_let_go_at_once)
{
  using Record = Gavlin::Container_graphic;
  constexpr int rounds = 300;
  std::atomic<int> wrong{0};
  for (int round = 0; round < rounds; ++round) {
    std::shared_ptr<Record> record = Record::create_with_point_in_room(
        0, [](void*) noexcept -> Record::Pending_attributes* { return nullptr; }, round, -round);
    std::shared_ptr<Wexo_ostrel::Geometry::Geometry> core = record->geometry();
    std::optional<Gavlin::Geometry> handle;
    {
      const Gavlin::Feature feature(new Gavlin::Feature_impl(record, nullptr), nullptr);
      handle = feature.geometry();
    }
    const double x = round;
    std::atomic<int> ready{0};
    // Each holder goes only once all three have read the point.
    auto let_go = [&ready](auto& held) {
      ready.fetch_add(1);
      while (ready.load() < 3)
        std::this_thread::yield();
      held.reset();
    };
    std::thread holders[] = {
        std::thread([&] {
          const auto point = std::static_pointer_cast<Wexo_ostrel::Geometry::Point>(record->geometry());
          if (point->get_x() != x)
            ++wrong;
          let_go(record);
        }),
        std::thread([&] {
          if (static_cast<const Wexo_ostrel::Geometry::Point&>(*core).get_y() != -x)
            ++wrong;
          let_go(core);
        }),
        std::thread([&] {
          if (Gavlin::Point(*handle).x() != x)
            ++wrong;
          let_go(handle);
        }),
    };
    for (std::thread& holder : holders)
      holder.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

// One thread moves a read feature's point on while others ask it for its
// geometry: a handle never reads a point older than one its thread has
// already read, nor a half-made one, and once the moves are done every
// thread reads the last point.
TEST(Graphics_layer_concurrency, a_read_features_geometry_changed_while_taken_reads_the_newest_point)
{
  using Record = Gavlin::Container_graphic;
  auto record = Record::create_with_room(
      0, [](void*) noexcept -> Record::Pending_attributes* { return nullptr; },
      std::make_shared<Wexo_ostrel::Geometry::Point>(0, 0));
  const Gavlin::Feature feature(new Gavlin::Feature_impl(record, nullptr), nullptr);
  constexpr int readers = 3;
  constexpr int moves = 3000;
  std::atomic<bool> moving{true};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < readers; ++t)
    threads.emplace_back([&] {
      double last = 0;
      auto read = [&] {
        const Gavlin::Geometry handle = feature.geometry();
        const Gavlin::Point point(handle);
        if (handle.isEmpty() || point.x() != point.y() || point.x() < last)
          ++wrong;
        last = point.x();
      };
      while (moving.load())
        read();
      read();
      if (last != moves)
        ++wrong;
    });
  threads.emplace_back([&] {
    for (int x = 1; x <= moves; ++x)
      record->set_geometry(std::make_shared<Wexo_ostrel::Geometry::Point>(x, x));
    moving.store(false);
  });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Attributes kept as read, in the heap, so that a look-up in them once
// they have ended is one the sanitizers see.
class Held_pending final : public Gavlin::Container_graphic::Pending_attributes {
public:
  explicit Held_pending(long long n) : names_(new std::string[2]{"n", "name"}), n_(new long long(n)) {}
  ~Held_pending() override
  {
    delete[] names_;
    delete n_;
  }
  Held_pending(const Held_pending&) = delete;
  Held_pending& operator=(const Held_pending&) = delete;
  std::size_t size() const override { return 2; }
  const std::string& name(std::size_t at) const override { return names_[at]; }
  const std::string* names() const override { return names_; }
  Wexo_ostrel::Map_renderer::Variant value(std::size_t at) const override
  {
    return at == 0 ? Wexo_ostrel::Map_renderer::Variant(*n_) : Wexo_ostrel::Map_renderer::Variant(std::string("x"));
  }

private:
  std::string* names_;
  long long* n_;
};

// The thread that read a feature asks it for an attribute over and over
// while another thread changes the record's attributes each way there is:
// every answer is the value read or one the other thread set, never older
// than one already seen, and once the changes are done the last one. The
// first change is the one that can meet a look-up in the attributes as
// read, so each way starts over on a new feature many times.
TEST(Graphics_layer_concurrency, a_read_features_attributes_changed_on_another_thread_while_read)
{
  using Record = Gavlin::Container_graphic;
  using Variant = Wexo_ostrel::Map_renderer::Variant;
  constexpr long long changes = 20;
  constexpr int rounds = 150;
  struct Case {
    const char* name;
    void (*change)(Record& record, long long n);
    // The value the last change leaves; 7 when none changes it.
    long long last;
  };
  const Case cases[] = {
      {"one set", [](Record& r, long long n) { r.set_attribute("n", Variant(100 + n)); }, 100 + changes},
      {"all replaced",
       [](Record& r, long long n) {
         Record::Attributes attributes;
         attributes["n"] = Variant(100 + n);
         r.set_attributes(attributes);
       },
       100 + changes},
      {"replaced by pending ones",
       [](Record& r, long long n) { r.set_pending_attributes(std::make_unique<Held_pending>(100 + n)); },
       100 + changes},
      {"made from the pending ones", [](Record& r, long long) { (void)r.get_attributes(); }, 7},
      {"another removed", [](Record& r, long long) { r.remove_attribute("name"); }, 7},
  };
  for (const bool in_room : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (in_room ? ", in the record's room" : ", of the heap"));
      int wrong = 0;
      int wrong_last = 0;
      for (int round = 0; round < rounds; ++round) {
        std::shared_ptr<Record> record =
            in_room ? Record::create_with_room(
                          sizeof(Held_pending),
                          [](void* room) noexcept -> Record::Pending_attributes* { return new (room) Held_pending(7); },
                          nullptr)
                    : Record::create(std::make_unique<Held_pending>(7), nullptr);
        const Gavlin::Feature feature(new Gavlin::Feature_impl(record, nullptr), nullptr);
        std::atomic<bool> read_once{false};
        std::atomic<bool> changing{true};
        std::thread changer([&] {
          while (!read_once.load())
            std::this_thread::yield();
          for (long long n = 1; n <= changes; ++n)
            c.change(*record, n);
          changing.store(false);
        });
        long long last = 7;
        auto read = [&] {
          const long long n = feature.attributeValue(QStringLiteral("n")).toLongLong();
          if (n < last || (n != 7 && n < 101))
            ++wrong;
          last = n;
        };
        read();
        read_once.store(true);
        while (changing.load())
          read();
        changer.join();
        read();
        if (last != c.last)
          ++wrong_last;
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(wrong_last, 0);
    }
  }
}

} // namespace
