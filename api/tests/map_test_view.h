// A shown Qt Quick view that loads a QML text importing the plug-in from
// the build tree, for the map element's tests: the element it declares,
// frames grabbed from the window, and waiting on conditions.
#pragma once

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Map/qml_map.h>

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "qt_wait_until.h"
#include "test_data_dir.h"

#include <cmath>
#include <functional>
#include <memory>

namespace Quenfel_test {

inline testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  return gavlin_test::wait_with_events("the test's condition", done);
}

inline bool near_colour(const QColor& got, const QColor& want, int tolerance = 2)
{
  return std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
         std::abs(got.blue() - want.blue()) <= tolerance;
}

// Base is the test fixture the view is added to (one with data files of
// its own, for instance).
template <typename Base = testing::Test>
class Map_view_over : public Base {
protected:
  // body is the QML after the imports; its root is a Map or holds one.
  QmlMap* load(const QString& body, const QSize& size = QSize(512, 512))
  {
    QFile file(dir.filePath(QStringLiteral("main.qml")));
    if (!file.open(QIODevice::WriteOnly))
      return nullptr;
    file.write("import QtQuick 2.15\nimport Torvik.Runtime 10.26\n");
    file.write(body.toUtf8());
    file.close();
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral(GAVLIN_QML_IMPORT_DIR));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setSource(QUrl::fromLocalFile(file.fileName()));
    // The engine starts with the plug-in's logging off; the tests read it.
    QmlDebug::setAllEnabled(true);
    for (const QQmlError& e : view->errors())
      ADD_FAILURE() << e.toString().toStdString();
    QObject* root = view->rootObject();
    if (!root)
      return nullptr;
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    if (auto* map = qobject_cast<QmlMap*>(root))
      return map;
    return root->findChild<QmlMap*>();
  }

  void TearDown() override
  {
    view.reset();
    QmlDebug::setAllEnabled(false);
    Base::TearDown();
  }

  bool wait_ready(QmlMap* map)
  {
    return wait_for([map] { return map->status() == QmlEnums::MapStatusReady; });
  }

  QImage frame(int wait_ms = 50)
  {
    QTest::qWait(wait_ms);
    return view->grabWindow();
  }

  QTemporaryDir dir;
  std::unique_ptr<QQuickView> view;
};

using Map_view = Map_view_over<>;

} // namespace Quenfel_test
