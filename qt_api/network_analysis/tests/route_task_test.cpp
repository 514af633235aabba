// The route task interface over a plain implementation (which answers
// nothing and never signals) and over one that signals, relayed once
// however often the signals are connected; the plain route parameters.
#include "route_task_impl.h"

#include "qt_api/route_task.h"
#include "qt_api/route_task_parameters.h"
#include "qt_api/routing_result.h"
#include "qt_api/tn_features.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

// Answers every solve at once through the signals.
class Signalling_route_task_impl : public Route_task_impl {
public:
  using Route_task_impl::Route_task_impl;
  // Emits before it returns, so a test can read the spies right after the call. The result is
  // allocated for the receiver, which has to delete it.
  void solve(RouteTaskParameters* parameters) override
  {
    if (parameters)
      emit solve_task_complete(new RoutingResult());
    else
      emit routing_error(ServiceError(-1, QStringLiteral("No parameters provided for solve task."), QString()));
  }
};

} // namespace

TEST(Route_task, a_plain_task_answers_nothing_and_never_signals)
{
  RouteTask task;
  QSignalSpy complete(&task, &RouteTask::solveTaskComplete);
  QSignalSpy error(&task, &RouteTask::solveRouteError);
  RouteTaskParameters parameters;
  EXPECT_EQ(task.defaultParameters(), nullptr);
  EXPECT_TRUE(task.networkDescription().isEmpty());
  EXPECT_EQ(task.solveAndWait(&parameters), nullptr);
  task.solve(&parameters);
  task.solve(nullptr);
  // Lets anything queued be delivered first, so that the zero counts also rule out a late signal.
  QCoreApplication::processEvents();
  EXPECT_EQ(complete.count(), 0);
  EXPECT_EQ(error.count(), 0);
}

TEST(Route_task, signals_are_relayed_once_however_often_connected)
{
  // The test passes the implementation in with new and keeps no pointer to it.
  RouteTask task(new Signalling_route_task_impl(), nullptr);
  // A second set of connections would relay each signal twice: the counts below would be 2, and
  // both deliveries would carry the same result pointer, which a receiver is expected to delete.
  task.connectSignals();
  task.connectSignals();
  QSignalSpy complete(&task, &RouteTask::solveTaskComplete);
  QSignalSpy error(&task, &RouteTask::solveRouteError);
  RouteTaskParameters parameters;
  task.solve(&parameters);
  task.solve(nullptr);
  ASSERT_EQ(complete.count(), 1);
  // The spy stores only the pointer, inside a QVariant, and never frees what it points to.
  delete complete.first().first().value<RoutingResult*>(); // the receiver owns it
  ASSERT_EQ(error.count(), 1);
  EXPECT_EQ(error.first().first().value<ServiceError>().message(),
            QStringLiteral("No parameters provided for solve task."));

  // The lookup is by the full name with its namespace. Qt needs such a registration to carry these
  // types as arguments of queued signals.
  EXPECT_NE(QMetaType::type("Gavlin::RoutingResult*"), QMetaType::UnknownType);
  EXPECT_NE(QMetaType::type("Gavlin::ServiceError"), QMetaType::UnknownType);
}

// The base class accepts the route setters but stores nothing, so every getter must still give its
// empty value after the calls.
TEST(Route_task_parameters, the_plain_parameters_keep_no_route_setting)
{
  RouteTaskParameters parameters;
  TNFeatures stops;
  parameters.setStops(&stops);
  parameters.setReturnDirections(true);
  parameters.setReturnRoutes(true);
  parameters.setReturnStops(true);
  parameters.setIgnoreInvalidLocations(true);
  parameters.setFindBestSequence(true);
  parameters.setPreserveFirstStop(true);
  parameters.setPreserveLastStop(true);
  parameters.setUseTimeWindows(true);
  // A valid time goes in, so the invalid one read back below shows that it was dropped and not
  // merely unset.
  parameters.setStartTime(QDateTime::fromMSecsSinceEpoch(1767225600000LL));
  parameters.setDirectionsLanguage(QStringLiteral("fr"));
  parameters.setDirectionsStyleName(QStringLiteral("NA Desktop"));
  parameters.setDirectionsLengthUnit(DirectionsLengthUnit::Miles);
  parameters.setDirectionsTimeAttributeName(QStringLiteral("Minutes"));
  EXPECT_EQ(parameters.stops(), nullptr);
  // Joined with "or", so a single flag that was kept is enough to fail the check.
  EXPECT_FALSE(parameters.isReturnDirections() || parameters.isReturnRoutes() || parameters.isReturnStops() ||
               parameters.ignoreInvalidLocations() || parameters.findBestSequence() || parameters.preserveFirstStop() ||
               parameters.preserveLastStop() || parameters.useTimeWindows());
  EXPECT_FALSE(parameters.startTime().isValid());
  EXPECT_TRUE(parameters.directionsLanguage().isEmpty());
  EXPECT_TRUE(parameters.directionsStyleName().isEmpty());
  // Compared as a number because the getter gives the plain value 0, whatever unit was set.
  EXPECT_EQ(static_cast<int>(parameters.directionsLengthUnit()), 0);
  EXPECT_TRUE(parameters.directionsTimeAttributeName().isEmpty());
  // The common parameters are kept as usual.
  parameters.setImpedanceAttributeName(QStringLiteral("Minutes"));
  // The contrast to the setters above: the impedance name is stored by the plain parameters too.
  EXPECT_EQ(parameters.impedanceAttributeName(), QStringLiteral("Minutes"));
  // qobject_cast follows the meta-object chain, so this checks more than the C++ inheritance: the
  // class must also be known to Qt as a TNTaskParameters.
  EXPECT_NE(qobject_cast<TNTaskParameters*>(&parameters), nullptr);
}
