// Fixtures shared by feature_layer_wrapper_test.cpp and feature_layer_wrapper_concurrency_test.cpp.
#pragma once

#include "gdb_test_fixture.h"
#include "map_test_view.h"
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_labeling_info.h>
#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_table.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase.h>
#include <TorvikRuntimeLib/Geodatabase/qml_geodatabase_feature_table.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Layers/qml_feature_layer.h>
#include <TorvikRuntimeLib/Layers/qml_layer_factory.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer.h>

#include <qt_api/feature_layer.h>
#include <qt_api/geodatabase.h>
#include <qt_api/geodatabase_feature_table.h>
#include <qt_api/labeling_info.h>
#include <qt_api/map.h>
#include <qt_api/symbols/renderer.h>

#include <QCoreApplication>
#include <QQmlListReference>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using namespace Quenfel_test;

namespace {

// The wells as QML declares them: a red square of 14 pixels for each row.
inline QString wells_layer(const QString& path, const QString& extra = QString())
{
  // The two-argument `arg` fills %1 and %2 in a single pass, so a percent sign within the path is
  // not taken for a placeholder. `extra` lands inside the FeatureLayer after the table, so it must
  // be members of that layer.
  return QStringLiteral("FeatureLayer { objectName: \"wells\"\n"
                        "  renderer: SimpleRenderer { SimpleMarkerSymbol { color: \"red\"; size: 14\n"
                        "    style: Enums.SimpleMarkerSymbolStyleSquare } }\n"
                        "  featureTable: GeodatabaseFeatureTable { featureServiceLayerId: 0\n"
                        "    geodatabase: Geodatabase { path: \"%1\" } }\n%2 }\n")
      .arg(path, extra);
}

// Takes a copy, leaving the caller's list as it was. The order is that of text, so "10" would come
// before "2".
inline QStringList sorted(QStringList ids)
{
  std::sort(ids.begin(), ids.end());
  return ids;
}

class Quenfel_feature_layer : public Map_view_over<gdb_test::Wells_geodatabase> {
protected:
  void SetUp() override
  {
    Map_view_over::SetUp();
    // The rows are in the file; the QML geodatabase opens it on its own.
    wells_.reset();
    cache_.reset();
    path_ = QString::fromStdString(file_);
  }
  void TearDown() override
  {
    // The base's teardown may leave objects waiting for deferred deletion, and no event loop runs
    // afterwards to carry it out, so those events are sent by hand.
    Map_view_over::TearDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A map of the wells alone, ready; the layer is found by objectName.
  QmlFeatureLayer* load_wells(const QString& extra = QString())
  {
    map_ = load(QStringLiteral("Map { wexoLogoVisible: false\n") + wells_layer(path_, extra) + QStringLiteral("}"));
    if (!map_ || !wait_ready(map_)) {
      // ADD_FAILURE records the failure but does not leave the function, and the ASSERT macros
      // cannot be used in one that returns a value. Callers therefore get null and must assert on
      // it.
      ADD_FAILURE() << "the map never became ready";
      return nullptr;
    }
    return map_->findChild<QmlFeatureLayer*>(QStringLiteral("wells"));
  }

  QPointF pixel_of(double x, double y)
  {
    QmlPoint point;
    point.setXY(x, y);
    // The point lives on the stack and is only lent for this call; the variant carries it as a
    // plain QObject pointer.
    return map_->toScreenPoint(QVariant::fromValue(static_cast<QObject*>(&point)));
  }

  QString path_;
  // Null until a test loads a map, and `pixel_of` uses it unchecked, so a successful load must
  // come first.
  QmlMap* map_ = nullptr;
};

} // namespace
