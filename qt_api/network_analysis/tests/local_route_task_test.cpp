// The on-device route task on the located town: opening (and failing to
// open) a network, its default parameters and description, whole solves
// checked against the core route task solving the same settings, stops and
// barriers of each kind, time windows, the resolved attributes written
// back, and one error signal per failed solve.
#include "local_network_fixture.h"
#include "local_route_task_impl.h"
#include "local_route_task_parameters_impl.h"

#include "qt_api/feature_set.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"
#include "qt_api/graphic.h"
#include "qt_api/network_description.h"
#include "qt_api/online_route_task_parameters.h"
#include "qt_api/routing_result.h"
#include "qt_api/symbols/symbol.h"

#include "trevan/route_task.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace Gavlin;
namespace trevan = Wexo_ostrel::Trevan;
using local_route_test::Local_network_test;

namespace {

// Adds to the network fixture what the comparisons below need: stop graphics with predictable
// names, a second solve of the same settings by the core, and a way to the implementation object
// behind a task. Expected totals are computed by the core during the test, so they follow the
// town's data instead of being fixed numbers.
class Local_route_task_test : public Local_network_test {
protected:
  // Graphics of the stops, owned by the features.
  static void add_stops(TNFeaturesAsFeature& features, const QList<Point>& points)
  {
    // Names count from one, so index 0 becomes "Stop 1", in step with the Sequence values that
    // solved stops carry.
    for (int i = 0; i < points.size(); ++i)
      features.addFeature(new StopGraphic(
          points[i], QVariantMap{{QStringLiteral("Name"), QStringLiteral("Stop %1").arg(i + 1)}}, &features));
  }

  // The core's total of the attribute for the settings the API solved.
  double core_total(const LocalRouteTaskParameters& parameters, const std::string& attribute)
  {
    // A core task of its own, separate from the one inside the API task, so that the comparison is
    // between two independent solves.
    trevan::Route_task task(route_test::Schema::open(db_, "Town_ND"));
    // The settings are copied because solve takes a modifiable object; the parameters keep their
    // own. Call this after the API solve, when the parameters hold the settings as that solve left
    // them.
    trevan::Route_settings settings = *parameters.getImpl()->route_settings();
    const trevan::Route_cancel never;
    return task.solve(settings, never).get_total_cost(attribute);
  }

  // The search goes by type among direct children only and gives null if there is none, so this
  // relies on the implementation being a QObject child of the task.
  static Local_route_task_impl* impl_of(LocalRouteTask& task)
  {
    return task.findChild<Local_route_task_impl*>(QString(), Qt::FindDirectChildrenOnly);
  }
};

// Runs the event loop until the spies hold count signals between them, or
// 60 s have passed.
bool wait_for_signals(QSignalSpy& a, QSignalSpy& b, int count)
{
  // Up to 600 turns of 100 ms make the 60 s. Waiting on a also runs the event loop for b, but a
  // signal of b does not end the wait, so it is noticed up to 100 ms late. A signal of a ends its
  // turn early, which still counts as a turn.
  for (int waited = 0; a.count() + b.count() < count && waited < 600; ++waited)
    a.wait(100);
  // One more pass delivers signals that are already queued, so that a surplus one shows up in the
  // callers' exact counts.
  QCoreApplication::processEvents();
  // More signals than asked for also count as success here; the callers check the exact number
  // themselves.
  return a.count() + b.count() >= count;
}

// Local parameters whose reading fails as no solver error does.
class Throwing_parameters : public RouteTaskParameters {
public:
  // Built on a local implementation, unlike the online parameters further down, which an opened
  // task turns away with a message of its own.
  Throwing_parameters() : RouteTaskParameters(new Local_route_task_parameters_impl(), nullptr) {}
  // The text of this exception is what the background solve is expected to put in its error
  // signal.
  QString impedanceAttributeName() const override { throw std::runtime_error("parameters unreadable"); }
};

} // namespace

// The same failure takes two paths: the waiting solve lets the exception out to its caller, while
// the background solve has no caller left to catch it and must turn it into an error signal.
TEST_F(Local_route_task_test, an_exception_in_a_background_solve_is_reported_not_lost)
{
  auto task = open_task();
  Throwing_parameters parameters;
  // The spies are created only after this call, so the counts below belong to the background solve
  // alone.
  EXPECT_THROW(task->solveAndWait(&parameters), std::runtime_error);
  QSignalSpy complete(task.get(), &RouteTask::solveTaskComplete);
  QSignalSpy error(task.get(), &RouteTask::solveRouteError);
  task->solve(&parameters);
  ASSERT_TRUE(wait_for_signals(complete, error, 1));
  EXPECT_EQ(complete.count(), 0);
  ASSERT_EQ(error.count(), 1);
  EXPECT_EQ(error.front().front().value<ServiceError>().code(), -1);
  EXPECT_EQ(error.front().front().value<ServiceError>().message(), QStringLiteral("parameters unreadable"));
}

// A failed open does not throw from the constructor. The object stays usable for queries, keeps
// the names it was given, and answers a solve with a single error signal.
TEST_F(Local_route_task_test, a_task_that_opened_nothing_is_invalid_and_says_so_once)
{
  // Three ways to open nothing: a database path that does not exist, a real database without such
  // a network, and no names at all.
  for (const auto& names : {std::pair<QString, QString>(database_ + QStringLiteral(".missing"), "Town_ND"),
                            std::pair<QString, QString>(database_, "No_ND"), std::pair<QString, QString>()}) {
    LocalRouteTask task(names.first, names.second, false);
    EXPECT_FALSE(task.isValid()) << names.first.toStdString() << " " << names.second.toStdString();
    EXPECT_EQ(task.database(), names.first);
    EXPECT_EQ(task.network(), names.second);
    EXPECT_FALSE(task.concurrentSolves());
    // Null here means that callers must check the pointer, or isValid(), before setting anything
    // on it.
    EXPECT_EQ(task.defaultParameters(), nullptr);
    const NetworkDescription description = task.networkDescription();
    // Languages and styles do not depend on a network, so even a task that opened nothing lists
    // them.
    EXPECT_EQ(description.supportedDirectionsLanguages().size(), 17);
    EXPECT_EQ(description.supportedDirectionsStyles(), (QStringList{"TN Desktop", "TN Campus", "TN Navigation"}));
    QSignalSpy complete(&task, &RouteTask::solveTaskComplete);
    QSignalSpy error(&task, &RouteTask::solveRouteError);
    // On an opened task these parameters would bring the message about processing parameters.
    // Getting the other message here shows that the check for an opened network comes first.
    OnlineRouteTaskParameters parameters;
    task.solve(&parameters);
    ASSERT_TRUE(wait_for_signals(complete, error, 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 0);
    ASSERT_EQ(error.count(), 1);
    const ServiceError reported = error.front().front().value<ServiceError>();
    EXPECT_EQ(reported.code(), -1);
    EXPECT_EQ(reported.message(), QStringLiteral("Local route task is not initialized"));
  }
  // The default constructor gives the same network-free description.
  EXPECT_TRUE(LocalRouteTask().networkDescription().supportedDirectionsLanguages().contains("zh-CN"));
}

// Values that the network decides are compared with the core's defaults, and the rest with
// literals.
TEST_F(Local_route_task_test, defaults_and_description_come_from_the_network)
{
  auto task = open_task();
  ASSERT_TRUE(task->isValid());
  EXPECT_TRUE(task->concurrentSolves());
  RouteTaskParameters* parameters = task->defaultParameters();
  ASSERT_NE(qobject_cast<LocalRouteTaskParameters*>(parameters), nullptr);
  // The defaults are a child of the task's implementation, so they are deleted with the task; the
  // tests hold them as plain pointers and must not use them once the task is gone.
  EXPECT_EQ(parameters->parent(), impl_of(*task));
  // The settings are copied into a local value, since the core task they come from is a temporary
  // that ends with this statement.
  const trevan::Route_settings core_defaults =
      trevan::Route_task(route_test::Schema::open(db_, "Town_ND")).get_default_settings();
  EXPECT_EQ(parameters->outSpatialReference().wkid(), 3857);
  EXPECT_EQ(parameters->impedanceAttributeName(), QString::fromStdString(core_defaults.m_impedance_attribute_name));
  EXPECT_EQ(parameters->useHierarchy(), core_defaults.m_use_hierarchy);
  EXPECT_EQ(parameters->directionsLanguage(), QStringLiteral("en"));
  EXPECT_EQ(parameters->directionsStyleName(), QStringLiteral("TN Desktop"));

  const NetworkDescription description = task->networkDescription();
  EXPECT_EQ(description.name(), QStringLiteral("Town_ND"));
  QStringList costs;
  for (const CostAttribute& cost : description.costAttributes()) {
    costs.append(cost.name());
    // Scaled is the one cost measured in length; Minutes and TravelTime are both in minutes.
    const AttributeUnits expected =
        cost.name() == QLatin1String("Scaled") ? AttributeUnits::Meters : AttributeUnits::Minutes;
    EXPECT_EQ(cost.units(), expected) << cost.name().toStdString();
    if (cost.name() == QLatin1String("Minutes")) {
      ASSERT_EQ(cost.parameters().size(), 1);
      EXPECT_EQ(cost.parameters()[0].name(), QStringLiteral("Lanes"));
      // The default value is handed over as text, "2", not as a number.
      EXPECT_EQ(cost.parameters()[0].defaultValue(), QStringLiteral("2"));
    }
  }
  // Lists are compared element by element, so the order of the attributes counts as well as their
  // names.
  EXPECT_EQ(costs, (QStringList{"Minutes", "TravelTime", "Scaled"}));
  QStringList restrictions;
  for (const RestrictionAttribute& restriction : description.restrictionAttributes())
    restrictions.append(restriction.name());
  EXPECT_EQ(restrictions, (QStringList{"Oneway", "AvoidAvenues", "AvoidNorth", "Closed"}));
  EXPECT_EQ(description.supportedDirectionsLanguages().front(), QStringLiteral("ar"));
}

// Covers one full solve: totals against the core, attribute names read back from the parameters,
// and the returned stops against those given.
TEST_F(Local_route_task_test, a_solve_gives_the_core_totals_and_writes_back_the_resolved_attributes)
{
  auto task = open_task();
  RouteTaskParameters* parameters = task->defaultParameters();
  ASSERT_NE(parameters, nullptr);
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  parameters->setAccumulateAttributeNames({QStringLiteral("Scaled")});
  parameters->setReturnStops(true);
  TNFeaturesAsFeature stops;
  add_stops(stops, {at_junction(1, 2), at_junction(1, 6), at_junction(4, 6)});
  parameters->setStops(&stops);
  // Set up before the solve so that, if it returns null, the assertion can print the reason. The
  // isEmpty() test there keeps front() from being called on an empty list.
  QSignalSpy error(task.get(), &RouteTask::solveRouteError);
  std::unique_ptr<RoutingResult> result(task->solveAndWait(parameters));
  ASSERT_NE(result, nullptr) << (error.isEmpty() ? std::string()
                                                 : error.front().front().value<ServiceError>().message().toStdString());
  EXPECT_EQ(error.count(), 0);
  // Without a parent, the result belongs to the caller, which is why a unique_ptr holds it.
  EXPECT_EQ(result->parent(), nullptr);
  ASSERT_EQ(result->routes().size(), 1);
  const Route route = result->routes().front();
  EXPECT_NEAR(route.route()->attributeValue(QStringLiteral("Total_Minutes")).toDouble(),
              core_total(*qobject_cast<LocalRouteTaskParameters*>(parameters), "Minutes"), 1e-6);
  EXPECT_NEAR(route.route()->attributeValue(QStringLiteral("Total_Scaled")).toDouble(),
              core_total(*qobject_cast<LocalRouteTaskParameters*>(parameters), "Scaled"), 1e-6);
  // The impedance is the time attribute: its unit factor is 1.
  EXPECT_EQ(parameters->impedanceAttributeName(), QStringLiteral("Minutes"));
  EXPECT_EQ(parameters->accumulateAttributeNames(), QStringList{QStringLiteral("Scaled")});
  // The test never sets this name, unlike the two above.
  EXPECT_EQ(parameters->directionsTimeAttributeName(), QStringLiteral("Minutes"));

  ASSERT_NE(result->stops(), nullptr);
  const QList<Graphic*> solved = result->stops()->graphics();
  ASSERT_EQ(solved.size(), 3);
  // With no best sequence requested, the stops keep the given order, so index 0 has Sequence "1"
  // and index 2 has "3".
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(solved[i]->attributeValue(QStringLiteral("Sequence")).toString(), QString::number(i + 1)) << i;
    EXPECT_EQ(solved[i]->attributeValue(QStringLiteral("Status")), QVariant(1)) << i;
    EXPECT_EQ(solved[i]->attributeValue(QStringLiteral("Name")).toString(), QStringLiteral("Stop %1").arg(i + 1));
    // The returned geometry equals the input point, so graphics can be matched to the stops by
    // place as well as by name.
    EXPECT_EQ(solved[i]->geometry(), stops.features()[i]->geometry());
  }
}

TEST_F(Local_route_task_test, the_best_sequence_reorders_the_stops)
{
  auto task = open_task();
  RouteTaskParameters* parameters = task->defaultParameters();
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  parameters->setFindBestSequence(true);
  parameters->setPreserveFirstStop(true);
  parameters->setReturnStops(true);
  TNFeaturesAsFeature stops;
  // Given far, near, middle: visited near, middle, far.
  add_stops(stops, {at_junction(1, 1), at_junction(1, 9), at_junction(1, 3), at_junction(1, 6)});
  parameters->setStops(&stops);
  std::unique_ptr<RoutingResult> result(task->solveAndWait(parameters));
  ASSERT_NE(result, nullptr);
  // The graphics come back in input order and only Sequence tells the visiting order. Input
  // indexes 0, 2 and 3 get 1, 2 and 3, which leaves 4 for the far stop at index 1.
  QStringList sequence;
  for (const Graphic* stop : result->stops()->graphics())
    sequence.append(stop->attributeValue(QStringLiteral("Sequence")).toString());
  EXPECT_EQ(sequence.front(), QStringLiteral("1"));
  EXPECT_EQ(sequence[2], QStringLiteral("2"));
  EXPECT_EQ(sequence[3], QStringLiteral("3"));
}

// Both stops have 1 as first junction index and lie at 2 and 6 on the second. Each barrier sits on
// the stretch between them: the point by 4, the line from 3 to 4, the polygon beyond 5.
TEST_F(Local_route_task_test, barriers_of_each_kind_change_the_route_and_come_back)
{
  auto task = open_task();
  RouteTaskParameters* parameters = task->defaultParameters();
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  TNFeaturesAsFeature stops;
  add_stops(stops, {at_junction(1, 2), at_junction(1, 6)});
  parameters->setStops(&stops);
  // The run without barriers gives the baseline that each barrier has to exceed.
  std::unique_ptr<RoutingResult> free_run(task->solveAndWait(parameters));
  ASSERT_NE(free_run, nullptr);
  const double free_minutes = free_run->routes().front().route()->attributeValue("Total_Minutes").toDouble();

  const SpatialReference sr = mercator_sr();
  TNFeaturesAsFeature points;
  // BarrierType differs by case: 2 adds the attribute's cost, 1 scales it and 0 restricts, as the
  // labels below say. Attr_Minutes is thus an amount of 5 here but a factor of 3 on the line.
  points.addFeature(
      new Graphic(at_junction(1, 4, 50.0), Symbol(), QVariantMap{{"BarrierType", 2}, {"Attr_Minutes", 5.0}}, &points));
  Polyline line(sr);
  line.startPath(at_junction(1, 3));
  line.lineTo(at_junction(1, 4));
  TNFeaturesAsFeature lines;
  lines.addFeature(new Graphic(line, Symbol(), QVariantMap{{"BarrierType", 1}, {"Attr_Minutes", 3.0}}, &lines));
  Polygon area(sr);
  // The corners reach from first index 0 to 2, so the area crosses the route's line at 1; the
  // offsets 40 and 60 make it a strip 20 wide.
  area.startPath(at_junction(0, 5, 40.0, 40.0));
  area.lineTo(at_junction(2, 5, 40.0, -40.0));
  area.lineTo(at_junction(2, 5, 60.0, -40.0));
  area.lineTo(at_junction(0, 5, 60.0, 40.0));
  TNFeaturesAsFeature areas;
  areas.addFeature(new Graphic(area, Symbol(), QVariantMap{{"BarrierType", 0}}, &areas));
  struct Case {
    const char* label;
    TNFeaturesAsFeature* points;
    TNFeaturesAsFeature* lines;
    TNFeaturesAsFeature* areas;
  };
  for (const Case& c :
       {Case{"added cost point", &points, nullptr, nullptr}, Case{"scaled line", nullptr, &lines, nullptr},
        Case{"restricting polygon", nullptr, nullptr, &areas}}) {
    // All three kinds are set on each pass, with null for the unused ones. The parameters are
    // shared between passes, so the previous barrier would otherwise stay and add to the next
    // case.
    parameters->setPointBarriers(c.points);
    parameters->setPolylineBarriers(c.lines);
    parameters->setPolygonBarriers(c.areas);
    // Return is requested for all three kinds each time, so a null set in the result means that no
    // such barrier was given, not that it was not asked for.
    parameters->setReturnPointBarriers(true);
    parameters->setReturnPolylineBarriers(true);
    parameters->setReturnPolygonBarriers(true);
    parameters->setStops(&stops);
    std::unique_ptr<RoutingResult> result(task->solveAndWait(parameters));
    ASSERT_NE(result, nullptr) << c.label;
    const double minutes = result->routes().front().route()->attributeValue("Total_Minutes").toDouble();
    // The small margin keeps rounding noise from passing as a longer route.
    EXPECT_GT(minutes, free_minutes + 1e-9) << c.label;
    EXPECT_NEAR(minutes, core_total(*qobject_cast<LocalRouteTaskParameters*>(parameters), "Minutes"), 1e-6) << c.label;
    EXPECT_EQ(result->pointBarriers() != nullptr, c.points != nullptr) << c.label;
    EXPECT_EQ(result->polylineBarriers() != nullptr, c.lines != nullptr) << c.label;
    EXPECT_EQ(result->polygonBarriers() != nullptr, c.areas != nullptr) << c.label;
  }
}

// Unreadable or zero window values must not make the solve fail, while a real window on another
// stop still takes effect.
TEST_F(Local_route_task_test, time_windows_that_are_no_times_leave_the_stop_without_a_window)
{
  auto task = open_task();
  RouteTaskParameters* parameters = task->defaultParameters();
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  parameters->setReturnStops(true);
  // 8 * 3,600,000 ms is 08:00 UTC on the epoch day. The windows below use the same scale, so 20
  // and 21 hours mean 20:00 and 21:00 of that day.
  parameters->setStartTime(QDateTime::fromMSecsSinceEpoch(8 * 3'600'000));
  TNFeaturesAsFeature stops;
  stops.addFeature(new StopGraphic(at_junction(1, 2), &stops));
  // "soon" is no number and 0 stands for no end. Read as a real time, an end of 0 would lie eight
  // hours before the start of the route.
  stops.addFeature(new StopGraphic(
      at_junction(1, 6), QVariantMap{{"TimeWindowStart", QStringLiteral("soon")}, {"TimeWindowEnd", 0}}, &stops));
  auto* windowed = new StopGraphic(at_junction(4, 6), &stops);
  windowed->setTimeWindowStart(20 * 3'600'000);
  windowed->setTimeWindowEnd(21 * 3'600'000);
  stops.addFeature(windowed);
  parameters->setStops(&stops);
  QSignalSpy error(task.get(), &RouteTask::solveRouteError);
  std::unique_ptr<RoutingResult> result(task->solveAndWait(parameters));
  ASSERT_NE(result, nullptr) << (error.isEmpty() ? std::string()
                                                 : error.front().front().value<ServiceError>().message().toStdString());
  // The third stop arrives early and waits for its window to open at 20:00.
  const QList<Graphic*> solved = result->stops()->graphics();
  ASSERT_EQ(solved.size(), 3);
  // Times come back as text holding epoch milliseconds, so they are parsed to 64 bits and compared
  // with 72,000,000.
  EXPECT_LT(solved[2]->attributeValue("ArriveTime").toString().toLongLong(), 20LL * 3'600'000);
  EXPECT_GE(solved[2]->attributeValue("DepartTime").toString().toLongLong(), 20LL * 3'600'000);
  // From 08:00 to 20:00 is 720 minutes; the wait is what the drive leaves of it.
  EXPECT_GT(result->routes().front().totalWaitMinutes(), 0.0);
}

// Failures at three depths, null parameters, parameters of the wrong kind and an error from the
// solver, each reach the user as one signal with code -1, in the waiting and the background solve
// alike.
TEST_F(Local_route_task_test, each_failed_solve_reports_one_error)
{
  auto task = open_task();
  RouteTaskParameters* parameters = task->defaultParameters();
  // The impedance a solve would resolve, so that the core fails on the stop
  // count as the task's own solve does.
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  TNFeaturesAsFeature one_stop;
  add_stops(one_stop, {at_junction(1, 2)});
  parameters->setStops(&one_stop);
  std::string core_message;
  // The expected text is taken from the core itself, so the solver case does not depend on its
  // exact wording.
  try {
    trevan::Route_task core_task(route_test::Schema::open(db_, "Town_ND"));
    trevan::Route_settings settings = *qobject_cast<LocalRouteTaskParameters*>(parameters)->getImpl()->route_settings();
    core_task.solve(settings, trevan::Route_cancel());
  } catch (const trevan::Trevan_exception& e) {
    core_message = e.what();
  }
  // Had the core accepted a single stop, the solver case would have no message to compare with.
  ASSERT_FALSE(core_message.empty());
  OnlineRouteTaskParameters online;
  struct Case {
    const char* label;
    RouteTaskParameters* parameters;
    QString message;
  };
  for (const Case& c :
       {Case{"null", nullptr, QStringLiteral("No routing parameters provided for the solve task.")},
        Case{"online", &online, QStringLiteral("Unable to solve. Error processing route task parameters.")},
        Case{"solver", parameters, QString::fromStdString(core_message)}}) {
    QSignalSpy complete(task.get(), &RouteTask::solveTaskComplete);
    QSignalSpy error(task.get(), &RouteTask::solveRouteError);
    // No event loop runs between this call and the count, so the waiting solve must emit its error
    // before it returns null.
    EXPECT_EQ(task->solveAndWait(c.parameters), nullptr) << c.label;
    ASSERT_EQ(error.count(), 1) << c.label;
    EXPECT_EQ(error.front().front().value<ServiceError>().code(), -1) << c.label;
    EXPECT_EQ(error.front().front().value<ServiceError>().message(), c.message) << c.label;
    // Emptied so that the background solve is counted from zero.
    error.clear();
    task->solve(c.parameters);
    ASSERT_TRUE(wait_for_signals(complete, error, 1)) << c.label;
    // Another chance for a late second signal to arrive before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 0) << c.label;
    ASSERT_EQ(error.count(), 1) << c.label;
    EXPECT_EQ(error.front().front().value<ServiceError>().message(), c.message) << c.label;
  }
}

// The background solve hands over its result through the signal, and the receiver must be able to
// use and delete it like any object of its own thread.
TEST_F(Local_route_task_test, a_background_solve_delivers_its_result_on_the_task_thread)
{
  auto task = open_task(false);
  RouteTaskParameters* parameters = task->defaultParameters();
  parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
  TNFeaturesAsFeature stops;
  add_stops(stops, {at_junction(1, 2), at_junction(1, 6)});
  parameters->setStops(&stops);
  QSignalSpy complete(task.get(), &RouteTask::solveTaskComplete);
  QSignalSpy error(task.get(), &RouteTask::solveRouteError);
  task->solve(parameters);
  ASSERT_TRUE(wait_for_signals(complete, error, 1));
  // At least one signal has arrived by now, so if there is no completion, the error spy holds the
  // message printed here.
  ASSERT_EQ(complete.count(), 1) << error.front().front().value<ServiceError>().message().toStdString();
  // The signal carries a bare pointer, so the receiver takes ownership; without the unique_ptr the
  // result would leak.
  std::unique_ptr<RoutingResult> result(complete.front().front().value<RoutingResult*>());
  // Thread affinity is checked on the result and on a route graphic inside it, since events and
  // parenting for both depend on the thread they belong to.
  EXPECT_EQ(result->thread(), task->thread());
  EXPECT_EQ(result->routes().front().route()->thread(), task->thread());
  EXPECT_EQ(result->parent(), nullptr);
}
