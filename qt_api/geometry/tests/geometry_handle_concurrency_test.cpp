// Copies of one geometry changed and read on eight threads at once: the
// use-count block is the only state the copies share, so every thread sees
// exactly its own changes and the source stays as it was; let go on eight
// threads at once, the copies end their implementation once, with the
// last of them. Handles made on
// one thread and ended on another, or while their thread ends, whose
// blocks the ending thread keeps for its next handles. One envelope asked
// for its core on eight threads at once, and while others read, copy,
// change and assign it.
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"

#include "geometry/point.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Gavlin;

TEST(GeometryHandle_concurrency, CopiesOnEightThreadsChangeOnlyThemselves)
{
  constexpr int threads = 8;
  constexpr int rounds = 200;
  const Point source(1, 2, SpatialReference(3857));
  Polyline line_source;
  line_source.startPath(0, 0);
  line_source.lineTo(1, 1);

  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        Point mine = source;
        Point reader = mine;
        mine.setX(t * 1000 + r);
        if (mine.x() != t * 1000 + r || reader.x() != 1.0 || mine.spatialReference().wkid() != 3857)
          ++wrong;
        Polyline line = line_source;
        line.lineTo(t, r);
        if (line.pointCount() != 3 || line.qxy(2) != QPointF(t, r))
          ++wrong;
        mine.clear();
        if (!mine.isEmpty() || reader.isEmpty())
          ++wrong;
      }
    });
  }
  for (auto& w : workers)
    w.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(source.x(), 1.0);
  EXPECT_EQ(line_source.pointCount(), 2);
}

// Copies of one handle let go on eight threads at once, each after reading
// it, while one more copy stays: the implementation and its core last until
// that copy goes too, then end once. A release that took a copy of several
// for the last would end them under the kept copy; one that missed the last
// would keep the core (the sanitizer build also reports a block freed twice
// or read after it was freed).
TEST(GeometryHandle_concurrency, CopiesLetGoOnEightThreadsAtOnceEndTheirCoreWithTheLast)
{
  constexpr int threads = 8;
  constexpr int rounds = 200;
  std::atomic<int> wrong{0};
  for (int round = 0; round < rounds; ++round) {
    auto core = std::make_shared<Wexo_ostrel::Geometry::Point>(round, -round);
    const std::weak_ptr<Wexo_ostrel::Geometry::Geometry> watched = core;
    std::vector<std::optional<Point>> copies(threads);
    std::optional<Point> kept;
    {
      const Point made(Geometry(std::move(core), SpatialReference(4326)));
      for (auto& copy : copies)
        copy = made;
      kept = made;
    }
    std::atomic<int> ready{0};
    std::vector<std::thread> holders;
    for (int t = 0; t < threads; ++t)
      holders.emplace_back([&, t] {
        std::optional<Point>& mine = copies[static_cast<std::size_t>(t)];
        if (mine->x() != round)
          ++wrong;
        ready.fetch_add(1);
        while (ready.load() < threads)
          std::this_thread::yield();
        mine.reset();
      });
    for (std::thread& holder : holders)
      holder.join();
    if (watched.expired() || kept->y() != -round)
      ++wrong;
    kept.reset();
    if (!watched.expired())
      ++wrong;
  }
  EXPECT_EQ(wrong.load(), 0);
}

namespace {

// Each of the envelopes' own corners and each point's own coordinates,
// which two handles given one block would not all keep.
std::string wrong_values(const std::vector<Envelope>& envelopes, const std::vector<Point>& points, double base)
{
  std::string wrong;
  for (std::size_t i = 0; i < envelopes.size(); ++i) {
    const double at = base + static_cast<double>(i);
    if (envelopes[i].xMin() != at || envelopes[i].yMax() != at + 1 || envelopes[i].spatialReference().wkid() != 4326)
      wrong += " envelope " + std::to_string(i);
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double at = base + static_cast<double>(i);
    if (points[i].x() != at || points[i].y() != -at)
      wrong += " point " + std::to_string(i);
  }
  return wrong;
}

// More handles than a thread keeps blocks for.
void make_handles(std::vector<Envelope>& envelopes, std::vector<Point>& points, double base)
{
  constexpr int count = 40;
  for (int i = 0; i < count; ++i) {
    envelopes.emplace_back(base + i, base + i, base + i + 1, base + i + 1, SpatialReference(4326));
    points.emplace_back(base + i, -(base + i), SpatialReference(4326));
  }
}

// Holds an envelope until its thread ends, and says whether it was whole
// then.
struct Held_to_thread_end {
  Envelope envelope;
  std::atomic<int>* whole = nullptr;
  ~Held_to_thread_end()
  {
    if (whole && envelope.xMin() == 7 && envelope.yMax() == 8)
      whole->fetch_add(1);
  }
};

} // namespace

// Blocks ended on a thread serve that thread's next handles, wherever they
// were made: handles alive at once never share one, and the thread that
// made the first ones goes on making its own.
TEST(GeometryHandle_concurrency, HandlesEndedOnAnotherThreadLeaveTheirBlocksToItsNextHandles)
{
  std::vector<Envelope> envelopes;
  std::vector<Point> points;
  std::thread maker([&] { make_handles(envelopes, points, 0); });
  maker.join();
  EXPECT_EQ(wrong_values(envelopes, points, 0), "");

  std::string wrong_after;
  std::thread ender([&] {
    envelopes.clear();
    points.clear();
    std::vector<Envelope> again;
    std::vector<Point> again_points;
    make_handles(again, again_points, 100);
    wrong_after = wrong_values(again, again_points, 100);
    // Ended and made again in turns, the same blocks over and over.
    for (int round = 0; round < 100; ++round) {
      const Envelope one(round, round, round + 1, round + 1, SpatialReference(4326));
      const Envelope other(-round, -round, 1 - round, 1 - round, SpatialReference(4326));
      if (one.xMin() != round || other.xMin() != -round)
        wrong_after += " round " + std::to_string(round);
    }
  });
  ender.join();
  EXPECT_EQ(wrong_after, "");

  std::vector<Envelope> mine;
  std::vector<Point> my_points;
  make_handles(mine, my_points, 200);
  EXPECT_EQ(wrong_values(mine, my_points, 200), "");
}

// A handle that a thread-local object ends when its thread ends, after the
// thread's kept blocks have been let go, is read whole to the last and its
// block goes back to the heap (the sanitizer build reports a block kept
// for a thread that is gone as a leak).
TEST(GeometryHandle_concurrency, AHandleEndedAsItsThreadEndsIsWholeToTheLast)
{
  std::atomic<int> whole{0};
  constexpr int threads = 4;
  for (int t = 0; t < threads; ++t) {
    std::thread worker([&] {
      // Made before this thread ends any handle, so ended after the blocks
      // it keeps are let go.
      thread_local Held_to_thread_end held;
      held.whole = &whole;
      std::vector<Envelope> envelopes;
      std::vector<Point> points;
      make_handles(envelopes, points, 0);
      envelopes.clear();
      points.clear();
      held.envelope = Envelope(7, 7, 8, 8, SpatialReference(4326));
    });
    worker.join();
  }
  EXPECT_EQ(whole.load(), threads);
}

// An envelope keeps only its box until a core is asked for; asked on eight
// threads at once through copies of one handle, the core is made once and
// every thread gets that one, whole.
TEST(GeometryHandle_concurrency, AnEnvelopesCoreAskedOnEightThreadsAtOnceIsMadeOnce)
{
  constexpr int threads = 8;
  constexpr int rounds = 50;
  for (int round = 0; round < rounds; ++round) {
    const Envelope shared(round, 1, round + 2, 3, SpatialReference(3857));
    std::vector<std::shared_ptr<Wexo_ostrel::Geometry::Geometry>> cores(threads);
    std::vector<double> widths(threads);
    std::atomic<int> arrived{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        const Envelope mine = shared;
        // Every thread waits for all the others, so that the requests meet.
        arrived.fetch_add(1);
        while (arrived.load() < threads)
          std::this_thread::yield();
        cores[static_cast<std::size_t>(t)] = t % 2 ? mine.core() : shared.core();
        widths[static_cast<std::size_t>(t)] = mine.width();
      });
    for (std::thread& w : workers)
      w.join();
    for (int t = 0; t < threads; ++t) {
      SCOPED_TRACE(t);
      EXPECT_EQ(cores[static_cast<std::size_t>(t)], shared.core());
      EXPECT_EQ(widths[static_cast<std::size_t>(t)], 2.0);
    }
    ASSERT_NE(shared.core(), nullptr);
    EXPECT_EQ(Envelope(create_geometry_from_core(shared.core(), SpatialReference())).xMin(), round);
  }
}

// While one thread makes the shared envelope's core, the others read it,
// copy it and change their copies, and assign over their own handle: a
// copy taken while the core is being made starts from the shared box, a
// change stays with the copy that made it, and every reader sees the box
// whole, before and after the core exists.
TEST(GeometryHandle_concurrency, AnEnvelopesCoreMadeWhileOthersReadCopyAndChangeIt)
{
  constexpr int threads = 8;
  constexpr int rounds = 50;
  std::atomic<int> wrong{0};
  for (int round = 0; round < rounds; ++round) {
    const Envelope shared(round, 1, round + 2, 3, SpatialReference(3857));
    std::atomic<int> arrived{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        Envelope mine = shared;
        arrived.fetch_add(1);
        while (arrived.load() < threads)
          std::this_thread::yield();
        switch (t % 4) {
        case 0:
          if (!shared.core())
            ++wrong;
          break;
        case 1:
          mine.inflate(t, t);
          if (mine.xMin() != round - t || mine.yMax() != 3 + t)
            ++wrong;
          break;
        case 2:
          mine = Envelope(-1, -1, 1, 1);
          if (mine.xMax() != 1.0)
            ++wrong;
          break;
        default:
          break;
        }
        const Point corner = shared.queryCornerByVal(2);
        if (shared.xMin() != round || shared.width() != 2.0 || corner.x() != round + 2 || corner.y() != 3.0 ||
            shared.spatialReference().wkid() != 3857 || !(Envelope(shared) == shared))
          ++wrong;
      });
    for (std::thread& w : workers)
      w.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

// Envelopes of one polygon asked for on eight threads at once, kept past
// the polygon, then read and let go on threads other than their makers':
// each keeps its own box and spatial reference to the last.
TEST(GeometryHandle_concurrency, EnvelopesOfOnePolygonAskedOnEightThreadsOutliveItAndEndElsewhere)
{
  constexpr int threads = 8;
  for (int round = 0; round < 50; ++round) {
    Polygon polygon(SpatialReference(3857));
    polygon.startPath(round, 1);
    polygon.lineTo(round + 2, 1);
    polygon.lineTo(round + 2, 5);
    std::vector<Envelope> made(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> makers;
    for (int t = 0; t < threads; ++t)
      makers.emplace_back([&, t, copy = Geometry(polygon)] {
        ready.fetch_add(1);
        while (ready.load() < threads) {
        }
        made[t] = copy.queryEnvelope();
      });
    for (std::thread& m : makers)
      m.join();
    polygon = Polygon();
    std::atomic<int> wrong{0};
    std::vector<std::thread> enders;
    for (int t = 0; t < threads; ++t)
      enders.emplace_back([&wrong, envelope = std::move(made[(t + 1) % threads]), round]() mutable {
        const Envelope copy = envelope;
        if (copy.xMin() != round || copy.yMax() != 5 || copy.spatialReference().wkid() != 3857)
          wrong.fetch_add(1);
        envelope = Envelope();
      });
    for (std::thread& e : enders)
      e.join();
    EXPECT_EQ(wrong.load(), 0) << "round " << round;
  }
}
