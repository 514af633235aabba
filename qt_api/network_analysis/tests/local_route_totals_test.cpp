// On-device solves on the located town against networkx's least routes
// over the network writer's description (data/local_route_totals.csv): the
// stops lie part-way along streets and avenues, so a total is right only
// when each stop lands at its fraction of the right edge and the partial
// edges are costed both ways as the one-way streets allow (a soft
// restriction scaling what the search orders by, not the totals); with the
// best sequence, the visiting order is checked too.
#include "local_network_fixture.h"

#include "qt_api/feature_set.h"
#include "qt_api/graphic.h"
#include "qt_api/route.h"
#include "qt_api/routing_result.h"
#include "qt_api/service_error.h"

#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace Gavlin;
using local_route_test::Local_network_test;

namespace {

// Checks on-device route solves against a table of totals worked out elsewhere. Each usable row of
// the CSV becomes an Expected_route, and the single test walks those rows with one shared task,
// building fresh parameters and stops for each. A row's solve must return one route whose totals
// agree within a relative tolerance and whose stops carry the listed sequence numbers. The rows
// are checked for number and variety before the first solve, so a missing or thinned table fails
// instead of passing with nothing compared.
struct Expected_route {
  QString name;
  QStringList restrictions;
  bool best_sequence = false;
  bool preserve_first = false;
  bool preserve_last = false;
  QList<QPointF> stops;
  double minutes = 0.0;
  // Negative where the oracle's least paths disagree on it.
  double scaled = -1.0;
  QStringList sequence;
};

// Gives an empty list when the file can't be opened; the row count check in the test turns that
// into a failure.
QList<Expected_route> expected_routes()
{
  QFile file(QStringLiteral(NETWORK_ANALYSIS_TEST_DATA "/local_route_totals.csv"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QList<Expected_route> routes;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(','));
    // Only rows of exactly nine comma-separated fields count. This also drops the empty piece that
    // split leaves after a final newline.
    if (fields.size() != 9)
      continue;
    Expected_route route;
    route.name = fields[0];
    route.restrictions = fields[1].split(QLatin1Char(' '));
    route.best_sequence = fields[2] == QLatin1String("1");
    route.preserve_first = fields[3] == QLatin1String("1");
    route.preserve_last = fields[4] == QLatin1String("1");
    // Stops are x:y pairs parted by spaces, so "1000:5000 1100:5000" gives two points. A missing
    // part reads as 0, since value() gives an empty string past the end.
    for (const QString& pair : fields[5].split(QLatin1Char(' '))) {
      const QStringList xy = pair.split(QLatin1Char(':'));
      route.stops.append(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
    }
    route.minutes = fields[6].toDouble();
    // An empty field leaves the negative default in place, which makes the test skip the scaled
    // total for this row.
    if (!fields[7].isEmpty())
      route.scaled = fields[7].toDouble();
    route.sequence = fields[8].split(QLatin1Char(' '));
    routes.append(route);
  }
  return routes;
}

// The tolerance is a millionth of the expected value but never below 1e-6: an expected 250 allows
// 0.00025 either way, an expected 0.2 allows 0.000001.
void expect_relatively_near(double actual, double expected, const QString& what)
{
  EXPECT_NEAR(actual, expected, 1e-6 * std::max(1.0, std::abs(expected))) << what.toStdString();
}

using Local_route_totals_test = Local_network_test;

} // namespace

TEST_F(Local_route_totals_test, totals_and_orders_match_the_least_routes_through_stops_along_edges)
{
  const QList<Expected_route> routes = expected_routes();
  ASSERT_GE(routes.size(), 10);
  // The table must hold at least one row that reorders its stops and one that names three or more
  // restrictions, or those paths would go untested.
  ASSERT_TRUE(std::any_of(routes.begin(), routes.end(), [](const Expected_route& r) { return r.best_sequence; }));
  ASSERT_TRUE(
      std::any_of(routes.begin(), routes.end(), [](const Expected_route& r) { return r.restrictions.size() > 2; }));
  auto task = open_task();
  ASSERT_TRUE(task->isValid());
  for (const Expected_route& expected : routes) {
    RouteTaskParameters* parameters = task->defaultParameters();
    ASSERT_NE(parameters, nullptr);
    parameters->setImpedanceAttributeName(QStringLiteral("Minutes"));
    // Accumulating Scaled makes the solve report a Total_Scaled, although only Minutes decides
    // which route is least.
    parameters->setAccumulateAttributeNames({QStringLiteral("Scaled")});
    parameters->setRestrictionAttributeNames(expected.restrictions);
    // With the hierarchy off, the search is a plain least-cost one, which is what the expected
    // totals stand for.
    parameters->setUseHierarchy(false);
    parameters->setFindBestSequence(expected.best_sequence);
    parameters->setPreserveFirstStop(expected.preserve_first);
    parameters->setPreserveLastStop(expected.preserve_last);
    parameters->setReturnStops(true);
    // Declared inside the loop and destroyed after the parameters are deleted at the end of the
    // body, so the parameters never hold a pointer to dead stops.
    TNFeaturesAsFeature stops;
    for (const QPointF& xy : expected.stops)
      stops.addFeature(new StopGraphic(Point(xy.x(), xy.y(), mercator_sr()), &stops));
    parameters->setStops(&stops);

    // The spy has to be connected before the solve starts, as it records only later signals. Its
    // first argument supplies the failure text when no result comes back.
    QSignalSpy error(task.get(), &RouteTask::solveRouteError);
    std::unique_ptr<RoutingResult> result(task->solveAndWait(parameters));
    const QString label = expected.name;
    ASSERT_NE(result, nullptr) << label.toStdString() << ": "
                               << (error.isEmpty()
                                       ? std::string()
                                       : error.front().front().value<ServiceError>().message().toStdString());
    ASSERT_EQ(result->routes().size(), 1) << label.toStdString();
    const Route route = result->routes().front();
    const Graphic* shape = route.route();
    expect_relatively_near(shape->attributeValue(QStringLiteral("Total_Minutes")).toDouble(), expected.minutes,
                           label + QStringLiteral(" minutes"));
    if (expected.scaled >= 0.0)
      expect_relatively_near(shape->attributeValue(QStringLiteral("Total_Scaled")).toDouble(), expected.scaled,
                             label + QStringLiteral(" scaled"));
    ASSERT_NE(result->stops(), nullptr) << label.toStdString();
    QStringList sequence;
    // Sequence numbers are collected in the order the stops are returned, not in visiting order:
    // "1 3 2" means the second returned stop is visited third.
    for (const Graphic* stop : result->stops()->graphics())
      sequence.append(stop->attributeValue(QStringLiteral("Sequence")).toString());
    EXPECT_EQ(sequence, expected.sequence) << label.toStdString();
    delete parameters;
  }
}
