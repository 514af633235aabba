// Local route parameters declared in QML and bound to a LocalRouteTask over
// a stored network: the values written before the network opened reach
// the network's defaults once, each announced once; later writes go
// straight to the defaults; a later network change takes fresh defaults
// and names what it drops; and a declared task and parameters solve.
#include "local_network_fixture.h"

#include "qt_wait_until.h"
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>
#include <TorvikRuntimeLib/TN/qml_local_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_route_task.h>
#include <TorvikRuntimeLib/TN/qml_tn_features.h>
#include <TorvikRuntimeLib/TN/qml_tn_results.h>
#include <TorvikRuntimeLib/TN/qml_route_values.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>

#include <qt_api/local_route_task_parameters.h>

#include <QSignalSpy>

using namespace Quenfel_test;

namespace {

// Adds a QML engine to the stored-network fixture, so that tasks and parameters can be declared as
// a QML document would declare them.
class Quenfel_local_route_parameters : public local_route_test::Local_network_test {
protected:
  void SetUp() override
  {
    Local_network_test::SetUp();
    // The plug-in must be in the engine before the first declare(), whose text imports its module.
    load_plugin_with_logging(*engine_);
  }
  void TearDown() override
  {
    // The debug switch is static and would otherwise stay as it is for the tests that run
    // afterwards.
    QmlDebug::setAllEnabled(false);
    Local_network_test::TearDown();
  }

  // Takes only the element's text and puts the imports in front. The caller owns the result. It is
  // null when creation fails or the element is not a T, so T has to match the declared type.
  template <typename T>
  std::unique_ptr<T> declare(const QString& body)
  {
    QString errors;
    QObject* object =
        create(*engine_, QStringLiteral("import QtQuick 2.15\nimport Torvik.Runtime 10.26\n") + body, &errors);
    EXPECT_TRUE(object) << errors.toStdString();
    return std::unique_ptr<T>(qobject_cast<T*>(object));
  }

  // A test's own locals are destroyed before the fixture's members, so the declared objects go
  // before the engine that made them.
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};

TEST_F(Quenfel_local_route_parameters, values_written_before_the_network_opened_reach_its_defaults_once)
{
  auto task = declare<QmlLocalRouteTask>(QStringLiteral("LocalRouteTask {}"));
  auto parameters = declare<QmlLocalRouteTaskParameters>(
      QStringLiteral("LocalRouteTaskParameters { returnDirections: true; findBestSequence: true; outputLines: "
                     "Enums.TNOutputLineStraight }"));
  auto barriers = declare<QmlTNFeaturesAsFeature>(QStringLiteral("TNFeaturesAsFeature {}"));
  // The barriers are written before a task is bound, so they take the same way through the cache
  // as the values written in QML.
  parameters->setPointBarriers(barriers.get());
  parameters->setTask(task.get());
  // Binding a task does not end the caching; the task also needs an open network.
  ASSERT_TRUE(parameters->tnCachingEnabled()) << "no network yet";

  // The spies start after the declaration's own writes, so each count covers only the moment when
  // the cache is applied.
  QSignalSpy directions(parameters.get(), &QmlRouteTaskParameters::returnDirectionsChanged);
  QSignalSpy sequence(parameters.get(), &QmlRouteTaskParameters::findBestSequenceChanged);
  QSignalSpy lines(parameters.get(), &QmlTNTaskParameters::outputLinesChanged);
  QSignalSpy hierarchy(parameters.get(), &QmlTNTaskParameters::useHierarchyChanged);
  task->setDatabase(database_);
  EXPECT_TRUE(parameters->tnCachingEnabled()) << "a database without a network is not enough";
  task->setNetwork(QStringLiteral("Town_ND"));
  ASSERT_TRUE(task->rtLocalRouteTask()->isValid());
  ASSERT_FALSE(parameters->tnCachingEnabled());

  // This is the object a solve would use. The pointer is kept to show that the cached values
  // arrive in it and that the later write reaches the same object.
  Gavlin::LocalRouteTaskParameters* defaults = parameters->rtLocalRouteTaskParameters();
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->isReturnDirections());
  EXPECT_TRUE(defaults->findBestSequence());
  EXPECT_EQ(defaults->outputLines(), Gavlin::TNOutputLine::Straight);
  // The barriers are passed on as the same public object that the wrapper holds.
  EXPECT_EQ(defaults->pointBarriers(), barriers->rtTNFeatures());
  EXPECT_EQ(directions.count(), 1);
  EXPECT_EQ(sequence.count(), 1);
  EXPECT_EQ(lines.count(), 1);
  EXPECT_EQ(hierarchy.count(), 0) << "only what was written is applied";
  EXPECT_EQ(defaults->directionsLanguage(), QStringLiteral("en")) << "the rest are the network's defaults";
  EXPECT_EQ(parameters->directionsStyleName(), QStringLiteral("TN Desktop"));

  parameters->setReturnDirections(false);
  EXPECT_FALSE(defaults->isReturnDirections()) << "later writes go straight to the defaults";
}

TEST_F(Quenfel_local_route_parameters, a_later_network_change_takes_fresh_defaults_and_names_what_it_drops)
{
  auto task = declare<QmlLocalRouteTask>(QStringLiteral("LocalRouteTask {}"));
  auto parameters =
      declare<QmlLocalRouteTaskParameters>(QStringLiteral("LocalRouteTaskParameters { returnStops: true }"));
  parameters->setTask(task.get());
  // The network is named before the database is given, the reverse of the test above; the defaults
  // arrive once both are set.
  task->setNetwork(QStringLiteral("Town_ND"));
  task->setDatabase(database_);
  Gavlin::LocalRouteTaskParameters* first = parameters->rtLocalRouteTaskParameters();
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->isReturnStops());

  // The defaults are already taken, so these two writes go into the first object and are not kept
  // for the next one. That is why the change below has to name them.
  parameters->setFindBestSequence(true);
  parameters->setImpedanceAttributeName(QStringLiteral("Scaled"));
  Log_capture log;
  // An empty name makes the task invalid. The parameters keep their first defaults until a valid
  // network returns.
  task->setNetwork(QString());
  EXPECT_EQ(parameters->rtLocalRouteTaskParameters(), first) << "an invalid task gives no defaults";
  task->setNetwork(QStringLiteral("Town_ND"));
  Gavlin::LocalRouteTaskParameters* second = parameters->rtLocalRouteTaskParameters();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // returnStops was in the cache, which was used up on the first defaults, so the second object
  // has the network's own false.
  EXPECT_FALSE(second->isReturnStops()) << "the cache is applied once";
  EXPECT_FALSE(second->findBestSequence());
  EXPECT_EQ(log.count(QStringLiteral("findBestSequence was set after the parameters took their network's defaults")),
            1);
  EXPECT_EQ(
      log.count(QStringLiteral("impedanceAttributeName was set after the parameters took their network's defaults")),
      1);
  EXPECT_EQ(log.count(QStringLiteral("returnStops was set after")), 0) << "the flushed values are the defaults' own";
}

TEST_F(Quenfel_local_route_parameters, default_parameters_are_new_children_of_the_task_per_read)
{
  auto task = declare<QmlLocalRouteTask>(QStringLiteral("LocalRouteTask {}"));
  // With neither a database nor a network there is nothing to take defaults from, so the read
  // gives null.
  EXPECT_EQ(task->defaultParameters(), nullptr);
  task->setDatabase(database_);
  task->setNetwork(QStringLiteral("Town_ND"));
  // The task owns what each read returns, so plain pointers are enough here and the test must not
  // delete them.
  QmlLocalRouteTaskParameters* first = task->defaultParameters();
  QmlLocalRouteTaskParameters* second = task->defaultParameters();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->parent(), task.get());
  EXPECT_EQ(second->parent(), task.get());
  // The public objects differ too, so a change to one set of parameters does not reach the other.
  EXPECT_NE(first->rtRouteTaskParameters(), second->rtRouteTaskParameters());
  EXPECT_FALSE(first->tnCachingEnabled()) << "they read their own values";
  EXPECT_EQ(first->directionsStyleName(), QStringLiteral("TN Desktop"));
  // Unlike the parameters, this wrapper belongs to the caller.
  std::unique_ptr<QmlSpatialReference> reference(first->outSpatialReference());
  EXPECT_EQ(reference->wkid(), 3857) << "the network's own reference";
}

TEST_F(Quenfel_local_route_parameters, a_declared_task_and_parameters_solve_on_the_device)
{
  // The network is named in QML, but the task cannot open it until the database is set from C++
  // below.
  auto task = declare<QmlLocalRouteTask>(QStringLiteral("LocalRouteTask { network: 'Town_ND' }"));
  auto parameters = declare<QmlLocalRouteTaskParameters>(
      QStringLiteral("LocalRouteTaskParameters { impedanceAttributeName: 'Minutes'; returnStops: true }"));
  auto stops = declare<QmlTNFeaturesAsFeature>(QStringLiteral("TNFeaturesAsFeature {}"));
  // Parent of the two stop graphics; it keeps them alive through the solve and deletes them at the
  // end.
  QObject owner;
  stops->rtTNFeaturesAsFeature()->setFeatures(QList<Gavlin::Graphic*>{
      new Gavlin::StopGraphic(at_junction(1, 2), &owner), new Gavlin::StopGraphic(at_junction(4, 6), &owner)});
  parameters->setStops(stops.get());
  parameters->setTask(task.get());
  task->setDatabase(database_);
  // Without the network's defaults the solve would have nothing to work with, so the test stops
  // here if they did not arrive.
  ASSERT_FALSE(parameters->tnCachingEnabled());

  // The spy is set up before solve() so that it catches both status changes, the start and the
  // end.
  QSignalSpy status(task.get(), &QmlRouteTask::solveStatusChanged);
  task->solve(parameters.get());
  ASSERT_TRUE(gavlin_test::wait_for_signals(status, 2, "the local solve answered"));
  ASSERT_EQ(task->solveStatus(), QmlEnums::SolveStatusCompleted);
  std::unique_ptr<QmlRoutingResult> result(task->solveResult());
  ASSERT_TRUE(result);
  QQmlListProperty<QmlRoute> routes = result->routes();
  // The list property's functions are called directly and take the property itself as their first
  // argument.
  ASSERT_EQ(routes.count(&routes), 1);
  std::unique_ptr<QmlRoute> route(routes.at(&routes, 0));
  EXPECT_GT(route->totalMinutes(), 0.0);
  std::unique_ptr<QmlFeatureSet> solved(result->stops());
  ASSERT_TRUE(solved);
  // Two stops went in and returnStops is true, so the result has to carry two stops back.
  EXPECT_EQ(solved->rtFeatureSet()->graphics().size(), 2);
}

} // namespace
