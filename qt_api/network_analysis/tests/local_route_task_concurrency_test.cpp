// Background solves of the on-device route task on the located town:
// overlapping solves with concurrent solves on, each with its parameters
// and its own answer; rapid superseding solves with concurrent solves off,
// of which only the last answers; and a task destroyed while its solves
// run, which waits for them. Waits are bounded at 60 s.
#include "local_network_fixture.h"
#include "local_route_task_parameters_impl.h"

#include "qt_api/routing_result.h"
#include "qt_api/service_error.h"

#include "trevan/route_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Gavlin;
namespace trevan = Wexo_ostrel::Trevan;

namespace {

class Local_route_task_concurrency : public local_route_test::Local_network_test {
protected:
  // Parameters of the task solving from (1, 0) to (1, column), children of
  // the task.
  RouteTaskParameters* parameters_to(LocalRouteTask& task, int column)
  {
    RouteTaskParameters* parameters = task.defaultParameters();
    parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
    auto* stops = new TNFeaturesAsFeature(parameters);
    stops->addFeature(new StopGraphic(at_junction(1, 0), stops));
    stops->addFeature(new StopGraphic(at_junction(1, column), stops));
    parameters->setStops(stops);
    return parameters;
  }

  static double total_minutes(const RoutingResult& result)
  {
    return result.routes().front().route()->attributeValue(QStringLiteral("Total_Minutes")).toDouble();
  }

  // Runs the event loop until the spies hold count signals between them
  // (and then a little longer, for any extra one), or 60 s have passed.
  static bool wait_for(QSignalSpy& complete, QSignalSpy& error, int count)
  {
    QElapsedTimer timer;
    timer.start();
    while (complete.count() + error.count() < count && timer.elapsed() < 60'000)
      complete.wait(50);
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return complete.count() + error.count() >= count;
  }
};

} // namespace

TEST_F(Local_route_task_concurrency, overlapping_solves_each_answer_for_their_own_parameters)
{
  auto task = open_task(true);
  constexpr int solves = 8;
  std::vector<RouteTaskParameters*> parameters;
  std::vector<double> expected;
  for (int i = 0; i < solves; ++i) {
    parameters.push_back(parameters_to(*task, 4 + i));
    std::unique_ptr<RoutingResult> alone(task->solveAndWait(parameters.back()));
    ASSERT_NE(alone, nullptr);
    expected.push_back(total_minutes(*alone));
    parameters.back()->setStops(parameters.back()->stops());
  }
  QSignalSpy complete(task.get(), &RouteTask::solveTaskComplete);
  QSignalSpy error(task.get(), &RouteTask::solveRouteError);
  for (RouteTaskParameters* p : parameters)
    task->solve(p);
  ASSERT_TRUE(wait_for(complete, error, solves));
  EXPECT_EQ(error.count(), 0);
  ASSERT_EQ(complete.count(), solves);
  std::vector<double> totals;
  for (const QList<QVariant>& arguments : complete) {
    std::unique_ptr<RoutingResult> result(arguments.front().value<RoutingResult*>());
    EXPECT_EQ(result->thread(), task->thread());
    totals.push_back(total_minutes(*result));
  }
  std::sort(totals.begin(), totals.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(totals.size(), expected.size());
  for (std::size_t i = 0; i < totals.size(); ++i)
    EXPECT_NEAR(totals[i], expected[i], 1e-6) << i;
}

TEST_F(Local_route_task_concurrency, a_newer_solve_supersedes_the_running_one_silently)
{
  auto task = open_task(false);
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    std::vector<RouteTaskParameters*> parameters;
    for (int i = 0; i < 4; ++i)
      parameters.push_back(parameters_to(*task, 10 + i));
    QSignalSpy complete(task.get(), &RouteTask::solveTaskComplete);
    QSignalSpy error(task.get(), &RouteTask::solveRouteError);
    for (RouteTaskParameters* p : parameters)
      task->solve(p);
    ASSERT_TRUE(wait_for(complete, error, 1));
    EXPECT_EQ(error.count(), 0);
    ASSERT_EQ(complete.count(), 1);
    std::unique_ptr<RoutingResult> result(complete.front().front().value<RoutingResult*>());
    // The last solve's route: to column 13.
    std::unique_ptr<RoutingResult> last(task->solveAndWait(parameters_to(*task, 13)));
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(total_minutes(*result), total_minutes(*last), 1e-6);
  }
}

TEST_F(Local_route_task_concurrency, a_task_destroyed_while_solving_waits_for_its_workers)
{
  for (bool concurrent : {true, false}) {
    auto task = open_task(concurrent);
    QSignalSpy complete(task.get(), &RouteTask::solveTaskComplete);
    for (int i = 0; i < 4; ++i)
      task->solve(parameters_to(*task, 5 + i));
    task.reset();
    // Nothing is delivered after the task went.
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 0);
  }
}

// Background solves read their parameters when they are asked for and
// solve on a copy of their settings: two tasks solving at once from one
// parameters object, which the caller keeps editing, each give the route
// it asked for, and the resolved
// names and the solver's per-stop outputs are in the parameters when the
// answers arrive, as a solve waited for leaves them; parameters destroyed
// right after solve() end their solve in one error.
TEST_F(Local_route_task_concurrency, solves_from_shared_or_destroyed_parameters)
{
  auto first = open_task(true);
  auto second = open_task(true);
  RouteTaskParameters* alone = parameters_to(*first, 9);
  std::unique_ptr<RoutingResult> waited(first->solveAndWait(alone));
  ASSERT_NE(waited, nullptr);
  const double expected = total_minutes(*waited);

  RouteTaskParameters* shared = parameters_to(*first, 9);
  RouteTaskParameters* gone = parameters_to(*second, 6);
  QSignalSpy first_complete(first.get(), &RouteTask::solveTaskComplete);
  QSignalSpy first_error(first.get(), &RouteTask::solveRouteError);
  QSignalSpy second_complete(second.get(), &RouteTask::solveTaskComplete);
  QSignalSpy second_error(second.get(), &RouteTask::solveRouteError);
  int seen_complete = 0;
  QStringList names_at_the_answer;
  QObject::connect(first.get(), &RouteTask::solveTaskComplete, first.get(), [&](RoutingResult*) {
    if (++seen_complete == 1)
      names_at_the_answer = QStringList{shared->impedanceAttributeName(), shared->directionsTimeAttributeName()} +
                            shared->accumulateAttributeNames();
  });
  second->solve(gone);
  delete gone;
  for (int i = 0; i < 4; ++i) {
    first->solve(shared);
    second->solve(shared);
  }
  // The caller goes on changing the stops while the workers solve, with no
  // event turned meanwhile, and ends on the ones it asked for.
  TNFeatures* asked = shared->stops();
  auto* elsewhere = new TNFeaturesAsFeature(first.get());
  elsewhere->addFeature(new StopGraphic(at_junction(1, 0), elsewhere));
  elsewhere->addFeature(new StopGraphic(at_junction(1, 5), elsewhere));
  QElapsedTimer editing;
  editing.start();
  while (editing.elapsed() < 300) {
    shared->setStops(elsewhere);
    shared->setStops(asked);
  }
  ASSERT_TRUE(wait_for(first_complete, first_error, 4));
  ASSERT_TRUE(wait_for(second_complete, second_error, 5));
  EXPECT_EQ(first_error.count(), 0);
  ASSERT_EQ(second_error.count(), 1);
  EXPECT_EQ(second_error.front().front().value<ServiceError>().message(),
            QStringLiteral("The route task parameters were destroyed during the solve."));
  ASSERT_EQ(first_complete.count() + second_complete.count(), 8);
  for (QSignalSpy* spy : {&first_complete, &second_complete})
    for (const QList<QVariant>& arguments : *spy) {
      std::unique_ptr<RoutingResult> result(arguments.front().value<RoutingResult*>());
      EXPECT_NEAR(total_minutes(*result), expected, 1e-6);
    }

  EXPECT_EQ(names_at_the_answer, QStringList({alone->impedanceAttributeName(), alone->directionsTimeAttributeName()}) +
                                     alone->accumulateAttributeNames());
  const auto& solved = qobject_cast<LocalRouteTaskParameters*>(shared)->getImpl()->route_settings()->m_stops;
  const auto& waited_stops = qobject_cast<LocalRouteTaskParameters*>(alone)->getImpl()->route_settings()->m_stops;
  ASSERT_EQ(solved.size(), waited_stops.size());
  for (std::size_t i = 0; i < solved.size(); ++i) {
    EXPECT_EQ(solved[i].m_location_status, trevan::Location_status::located) << i;
    EXPECT_EQ(solved[i].m_sequence, waited_stops[i].m_sequence) << i;
    EXPECT_EQ(solved[i].m_cumulative_costs, waited_stops[i].m_cumulative_costs) << i;
  }
}

// Stops set elsewhere right after solve() stay set when the answer comes:
// the solve answers for the stops it was asked for, and the next solve
// routes through the new ones, where the answer put the old ones back.
TEST_F(Local_route_task_concurrency, stops_changed_after_solve_stay_changed)
{
  auto task = open_task(true);
  std::unique_ptr<RoutingResult> to_six(task->solveAndWait(parameters_to(*task, 6)));
  std::unique_ptr<RoutingResult> to_nine(task->solveAndWait(parameters_to(*task, 9)));
  ASSERT_NE(to_six, nullptr);
  ASSERT_NE(to_nine, nullptr);
  ASSERT_GT(std::abs(total_minutes(*to_six) - total_minutes(*to_nine)), 1.0);

  RouteTaskParameters* parameters = parameters_to(*task, 9);
  QSignalSpy complete(task.get(), &RouteTask::solveTaskComplete);
  QSignalSpy error(task.get(), &RouteTask::solveRouteError);
  task->solve(parameters);
  auto* moved = new TNFeaturesAsFeature(task.get());
  moved->addFeature(new StopGraphic(at_junction(1, 0), moved));
  moved->addFeature(new StopGraphic(at_junction(1, 6), moved));
  parameters->setStops(moved);
  ASSERT_TRUE(wait_for(complete, error, 1));
  ASSERT_EQ(complete.count(), 1);
  std::unique_ptr<RoutingResult> answer(complete.front().front().value<RoutingResult*>());
  EXPECT_NEAR(total_minutes(*answer), total_minutes(*to_nine), 1e-6);
  std::unique_ptr<RoutingResult> next(task->solveAndWait(parameters));
  ASSERT_NE(next, nullptr);
  EXPECT_NEAR(total_minutes(*next), total_minutes(*to_six), 1e-6);
}
