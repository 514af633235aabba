// What the portal client's benchmarks share: the Qt application their
// requests need, the thread's CPU clock, and the loop that times the
// portal client and the plain Qt way of doing the same work interleaved
// (the two sides alternate every iteration) and reports both.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace portal_bench {

// One page of an item search answer as the portal writes it: size items
// from start of total, the next page's start or -1 after the last.
inline QByteArray search_page_answer(int start, int size, int total)
{
  QJsonArray results;
  for (int i = start; i < start + size; ++i) {
    QJsonObject item;
    item.insert(QStringLiteral("id"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
    item.insert(QStringLiteral("owner"), QStringLiteral("ann"));
    item.insert(QStringLiteral("title"), QStringLiteral("Item number %1").arg(i));
    item.insert(QStringLiteral("type"), QStringLiteral("Web Map"));
    item.insert(QStringLiteral("thumbnail"), QStringLiteral("thumbnail/t%1.png").arg(i));
    item.insert(QStringLiteral("created"), 1500000000000.0 + i * 1000.0);
    item.insert(QStringLiteral("tags"),
                QJsonArray{QStringLiteral("roads"), QStringLiteral("tag%1").arg(i % 11)});
    results.append(item);
  }
  QJsonObject answer;
  answer.insert(QStringLiteral("query"), QStringLiteral("owner:ann"));
  answer.insert(QStringLiteral("total"), total);
  answer.insert(QStringLiteral("start"), start);
  answer.insert(QStringLiteral("num"), size);
  answer.insert(QStringLiteral("nextStart"), start + size <= total ? start + size : -1);
  answer.insert(QStringLiteral("results"), results);
  return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

inline QCoreApplication& application()
{
  static int argc = 1;
  static char name[] = "portal_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

inline double cpu_ms()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The whole process: an upload's work is spread over this thread, the
// network thread and the service's thread, and waiting costs nothing.
inline double process_cpu_ms()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double wall_ms()
{
  static QElapsedTimer timer;
  if (!timer.isValid())
    timer.start();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Stops the run when the two readers' folds differ: timing different work
// says nothing.
inline void check_same_fold(long long ours, long long qt)
{
  if (ours != qt) {
    std::fprintf(stderr, "the two readers disagree: %lld against %lld\n", ours, qt);
    std::abort();
  }
}

// The counters "ours_ms" and "qt_ms" per iteration and "speed", Qt's time
// divided by ours (above 1: the portal client is faster).
template <typename Clock, typename Ours, typename Qt_side>
void run_interleaved(benchmark::State& state, Clock clock, Ours ours, Qt_side qt)
{
  double ours_total = 0;
  double qt_total = 0;
  for (auto _ : state) {
    const double t0 = clock();
    benchmark::DoNotOptimize(ours());
    const double t1 = clock();
    benchmark::DoNotOptimize(qt());
    const double t2 = clock();
    ours_total += t1 - t0;
    qt_total += t2 - t1;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours_total / n;
  state.counters["qt_ms"] = qt_total / n;
  state.counters["speed"] = qt_total / ours_total;
}

} // namespace portal_bench
