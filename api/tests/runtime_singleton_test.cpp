// The runtime singleton: one object for every engine, settings that emit
// only on a change, and objects made by type name from script without their
// values ever becoming QML source.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_torvik_runtime.h>
#include <TorvikRuntimeLib/Core/qml_utils.h>

#include <qt_api/torvik_runtime.h>

#include <QQmlContext>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

namespace {

QmlTorvikRuntime* runtime_of(QQmlEngine& engine, std::unique_ptr<QObject>& holder)
{
  holder.reset(create(engine, R"(
import QtQml 2.2
import Torvik.Runtime 10.26
QtObject { property var runtime: TorvikRuntime })"));
  if (!holder)
    return nullptr;
  return qobject_cast<QmlTorvikRuntime*>(holder->property("runtime").value<QObject*>());
}

} // namespace

TEST(Quenfel_runtime, one_singleton_outlives_its_first_engine)
{
  QPointer<QmlTorvikRuntime> first;
  {
    auto engine = make_engine();
    std::unique_ptr<QObject> holder;
    first = runtime_of(*engine, holder);
    ASSERT_TRUE(first);
  }
  // The first engine is gone; the next one gets the same, living object.
  ASSERT_TRUE(first);
  auto engine = make_engine();
  std::unique_ptr<QObject> holder;
  EXPECT_EQ(runtime_of(*engine, holder), first.data());
  EXPECT_EQ(first->version(), "10.2.7.1311");
  // createObject compiles with a living engine, not the first one.
  EXPECT_EQ(first->engine(), engine.get());
  std::unique_ptr<QObject> item(first->createObject("Item"));
  EXPECT_TRUE(item);
}

TEST(Quenfel_runtime, settings_emit_only_on_a_change)
{
  auto engine = make_engine();
  std::unique_ptr<QObject> holder;
  QmlTorvikRuntime* runtime = runtime_of(*engine, holder);
  ASSERT_TRUE(runtime);
  const bool post = Gavlin::TorvikRuntime::doPost();
  QSignalSpy spy(runtime, &QmlTorvikRuntime::doPostChanged);
  runtime->setDoPost(post);
  EXPECT_EQ(spy.count(), 0);
  runtime->setDoPost(!post);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(Gavlin::TorvikRuntime::doPost(), !post);
  runtime->setDoPost(post);

  QSignalSpy dirSpy(runtime, &QmlTorvikRuntime::installDirectoryChanged);
  runtime->setInstallDirectory(runtime->installDirectory());
  EXPECT_EQ(dirSpy.count(), 0);

  QSignalSpy logSpy(runtime, &QmlTorvikRuntime::loggingEnabledChanged);
  runtime->setloggingEnabled(false);
  EXPECT_EQ(logSpy.count(), 0);
  runtime->setloggingEnabled(true);
  runtime->setloggingEnabled(false);
  EXPECT_EQ(logSpy.count(), 2);
}

TEST(Quenfel_runtime, create_object_sets_values_as_data)
{
  auto engine = make_engine();
  std::unique_ptr<QObject> holder;
  QmlTorvikRuntime* runtime = runtime_of(*engine, holder);
  ASSERT_TRUE(runtime);

  const QString hostile = "a\" ; Qt.quit(); \"\\ \n }";
  std::unique_ptr<QObject> item(runtime->createObject("Item", QVariantMap{{"objectName", hostile}, {"width", 5}}));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->objectName(), hostile);
  EXPECT_EQ(item->property("width").toDouble(), 5.0);

  // Values of every number kind reach real properties exactly; other
  // kinds still convert as Qt converts them.
  std::unique_ptr<QObject> typed(runtime->createObject("Item", QVariantMap{{"x", qlonglong(3)},
                                                                           {"y", 2.25f},
                                                                           {"z", 4u},
                                                                           {"height", "7.5"},
                                                                           {"visible", 0},
                                                                           {"rotation", qulonglong(45)}}));
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->property("x").toDouble(), 3.0);
  EXPECT_EQ(typed->property("y").toDouble(), 2.25);
  EXPECT_EQ(typed->property("z").toDouble(), 4.0);
  EXPECT_EQ(typed->property("height").toDouble(), 7.5);
  EXPECT_FALSE(typed->property("visible").toBool());
  EXPECT_EQ(typed->property("rotation").toDouble(), 45.0);

  // Keys that are not properties are passed over; they never reach source.
  std::unique_ptr<QObject> other(
      runtime->createObject("Item", QVariantMap{{"x: 1; Component.onCompleted: console.log('ran') }", 1}}));
  EXPECT_TRUE(other);

  const char* refused[] = {"Item {} Item", "item", "", "Item\n", "Qt.quit()", "NoSuchType"};
  for (const char* name : refused)
    EXPECT_EQ(runtime->createObject(name), nullptr) << name;
}
