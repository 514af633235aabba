// The layer information wrappers: label classes read from a drawing info
// edit that drawing info in place, JSON writes signal in order and empty the
// class list's cache, and placements keep the numbers and keywords the
// services use.
#include "quenfel_test_support.h"
#include "signal_recorder.h"

#include <TorvikRuntimeLib/CommonTypes/qml_drawing_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_labeling_info.h>
#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/labeling_info.h>

#include <QMetaEnum>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Quenfel_test;

namespace {

// Two label classes as a map service sends them in a sub-layer's drawing info.
const char drawing_json[] =
    R"({"renderer":{"type":"simple","symbol":{"type":"wexoSMS","color":[0,0,255,255],"size":4}},)"
    R"("scaleSymbols":true,"showLabels":true,"transparency":25,"labelingInfo":[)"
    R"({"labelPlacement":"wexoServerPointLabelPlacementAboveRight","labelExpression":"[NAME]",)"
    R"("useCodedValues":false,"minScale":50000,"maxScale":0,"where":"POP > 1000",)"
    R"("symbol":{"type":"wexoSMS","color":[255,0,0,255],"size":3}},)"
    R"({"labelPlacement":"wexoServerLinePlacementCenterAlong","labelExpression":"[ROAD]",)"
    R"("useCodedValues":true,"minScale":0,"maxScale":0}]})";

QVariantMap map_of(const char* json) { return JsonUtility::toVariantMap(QString::fromLatin1(json)); }

}  // namespace

class Quenfel_layer_info_wrappers : public ::testing::Test {
protected:
  void SetUp() override { load_plugin_with_logging(*engine_); }
  void TearDown() override { QmlDebug::setAllEnabled(false); }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();

  template <typename T>
  std::unique_ptr<T> declare(const QString& body) {
    QString errors;
    QObject* object =
        create(*engine_, QStringLiteral("import QtQuick 2.15\nimport Torvik.Runtime 10.26\n") + body, &errors);
    EXPECT_TRUE(object) << errors.toStdString();
    return std::unique_ptr<T>(qobject_cast<T*>(object));
  }
  QVariant eval(QObject* scope, const char* script) {
    QString error;
    const QVariant value = evaluate(*engine_, scope, QString::fromLatin1(script), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return value;
  }
};

TEST_F(Quenfel_layer_info_wrappers, label_classes_of_a_drawing_info_are_read_and_edited_in_place) {
  auto info = declare<QmlDrawingInfo>(QStringLiteral("DrawingInfo {}"));
  ASSERT_TRUE(info);
  EXPECT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 0);
  info->setJson(map_of(drawing_json));
  // The empty list read before the write is not what QML sees after it.
  EXPECT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 2);
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].labelExpression + labelingInfo[1].labelExpression").toString(),
            QStringLiteral("[NAME][ROAD]"));
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].labelPlacement").toInt(), 2);
  EXPECT_EQ(eval(info.get(), "labelingInfo[1].labelPlacement").toInt(), 20);
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].where").toString(), QStringLiteral("POP > 1000"));
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].minScale").toDouble(), 50000.0);
  EXPECT_EQ(eval(info.get(), "labelingInfo[1].useCodedValues").toBool(), true);
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].symbol.color.toString()").toString(), QStringLiteral("#ff0000"));

  // An item is the drawing info's own class: an edit through it is in the
  // drawing info's JSON.
  eval(info.get(), "labelingInfo[1].labelExpression = '[STREET]'; labelingInfo[1].labelPlacement = 13");
  const QVariantList classes = info->json().value(QStringLiteral("labelingInfo")).toList();
  ASSERT_EQ(classes.size(), 2);
  EXPECT_EQ(classes.at(1).toMap().value(QStringLiteral("labelExpression")).toString(), QStringLiteral("[STREET]"));
  EXPECT_EQ(classes.at(1).toMap().value(QStringLiteral("labelPlacement")).toString(),
            QStringLiteral("wexoServerLinePlacementAboveEnd"));

  // Items are new, parentless and the engine's; past the end is null.
  QQmlListProperty<QmlLabelingInfo> list = info->labelingInfo();
  std::unique_ptr<QmlLabelingInfo> first(list.at(&list, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(first->rtLabelingInfo(), info->rtDrawingInfo()->labelingInfo().at(0));
  EXPECT_EQ(list.at(&list, 2), nullptr);
  EXPECT_EQ(list.at(&list, -1), nullptr);
}

TEST_F(Quenfel_layer_info_wrappers, an_item_outliving_its_drawing_info_answers_neutrally) {
  auto info = declare<QmlDrawingInfo>(QStringLiteral("DrawingInfo {}"));
  ASSERT_TRUE(info);
  info->setJson(map_of(drawing_json));
  QQmlListProperty<QmlLabelingInfo> list = info->labelingInfo();
  std::unique_ptr<QmlLabelingInfo> item(list.at(&list, 0));
  ASSERT_TRUE(item);
  info.reset();
  EXPECT_EQ(item->rtLabelingInfo(), nullptr);
  EXPECT_TRUE(item->labelExpression().isEmpty());
  EXPECT_EQ(item->labelPlacement(), QmlEnums::LabelPlacementUnknown);
  item->setWhere(QStringLiteral("x = 1"));
  item->setJson(QVariantMap{{QStringLiteral("labelExpression"), QStringLiteral("[A]")}});
  EXPECT_TRUE(item->where().isEmpty());
  EXPECT_EQ(item->symbol(), nullptr);
}

TEST_F(Quenfel_layer_info_wrappers, label_class_json_write_signals_seven_times_in_order_and_round_trips) {
  auto label = declare<QmlLabelingInfo>(QStringLiteral("LabelingInfo {}"));
  ASSERT_TRUE(label);
  const QVariantMap written = map_of(drawing_json).value(QStringLiteral("labelingInfo")).toList().at(0).toMap();
  Signal_recorder recorder(label.get());
  label->setJson(written);
  EXPECT_EQ(recorder.names, (QStringList{"labelPlacementChanged", "labelExpressionChanged", "useCodedValuesChanged",
                                         "symbolChanged", "minScaleChanged", "maxScaleChanged", "whereChanged"}));
  const QVariantMap read = label->json();
  for (const char* key : {"labelPlacement", "labelExpression", "useCodedValues", "minScale", "maxScale", "where"})
    EXPECT_EQ(read.value(QLatin1String(key)), written.value(QLatin1String(key))) << key;
  EXPECT_EQ(read.value(QStringLiteral("symbol")).toMap().value(QStringLiteral("size")).toDouble(), 3.0);
}

TEST_F(Quenfel_layer_info_wrappers, label_class_settings_signal_only_on_a_change) {
  auto label = declare<QmlLabelingInfo>(QStringLiteral(
      "LabelingInfo { labelExpression: '[A]'; where: 'B = 1'; useCodedValues: true; minScale: 1000; "
      "symbol: SimpleMarkerSymbol { color: 'green'; size: 5 } }"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->labelExpression(), QStringLiteral("[A]"));
  EXPECT_EQ(label->where(), QStringLiteral("B = 1"));
  EXPECT_TRUE(label->useCodedValues());
  EXPECT_EQ(label->minScale(), 1000.0);
  // A scale the service never sent reads NaN, and writing NaN again is no change.
  EXPECT_TRUE(std::isnan(label->maxScale()));
  Signal_recorder recorder(label.get());
  label->setMaxScale(std::numeric_limits<double>::quiet_NaN());
  label->setLabelExpression(QStringLiteral("[A]"));
  label->setWhere(QStringLiteral("B = 1"));
  label->setUseCodedValues(true);
  label->setMinScale(1000.0);
  EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(',').toStdString();
  label->setMinScale(2000.0);
  label->setMaxScale(10.0);
  label->setMaxScale(10.0);
  EXPECT_EQ(recorder.names, (QStringList{"minScaleChanged", "maxScaleChanged"}));
  EXPECT_EQ(eval(label.get(), "symbol.color.toString()").toString(), QStringLiteral("#008000"));
}

TEST_F(Quenfel_layer_info_wrappers, a_null_symbol_warns_and_stores_an_empty_symbol) {
  auto label = declare<QmlLabelingInfo>(
      QStringLiteral("LabelingInfo { symbol: SimpleMarkerSymbol { color: 'green'; size: 5 } }"));
  ASSERT_TRUE(label);
  ASSERT_FALSE(label->rtLabelingInfo()->symbol().isNull());
  Log_capture log;
  QSignalSpy changed(label.get(), &QmlLabelingInfo::symbolChanged);
  label->setSymbol(nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("propertyName=symbol"))) << log.messages().join('\n').toStdString();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(label->rtLabelingInfo()->symbol().isNull());
  EXPECT_TRUE(label->json().value(QStringLiteral("symbol")).isNull());
}

TEST_F(Quenfel_layer_info_wrappers, placements_keep_their_numbers_and_service_keywords) {
  const QMetaEnum placements = QMetaEnum::fromType<QmlEnums::LabelPlacement>();
  ASSERT_EQ(placements.keyCount(), 26);
  struct Case {
    const char* name;
    int value;
    const char* keyword;
  };
  const Case cases[] = {
      {"LabelPlacementPointAboveCenter", 0, "wexoServerPointLabelPlacementAboveCenter"},
      {"LabelPlacementPointCenterRight", 8, "wexoServerPointLabelPlacementCenterRight"},
      {"LabelPlacementLineAboveAfter", 9, "wexoServerLinePlacementAboveAfter"},
      {"LabelPlacementLineBelowEnd", 18, "wexoServerLinePlacementBelowEnd"},
      {"LabelPlacementLineCenterEnd", 23, "wexoServerLinePlacementCenterEnd"},
      {"LabelPlacementPolygonAboveCenter", 24, "wexoServerPolygonPlacementAlwaysHorizontal"},
      {"LabelPlacementUnknown", 25, "default"},
  };
  auto label = declare<QmlLabelingInfo>(QStringLiteral("LabelingInfo {}"));
  ASSERT_TRUE(label);
  // Both read-outs notify through the one signal.
  QSignalSpy changed(label.get(), &QmlLabelingInfo::labelPlacementChanged);
  int expected_signals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placements.keyToValue(c.name), c.value);
    const bool differs = label->labelPlacement() != c.value;
    label->setLabelPlacement(static_cast<QmlEnums::LabelPlacement>(c.value));
    expected_signals += differs ? 1 : 0;
    EXPECT_EQ(changed.count(), expected_signals);
    EXPECT_EQ(label->labelPlacementString(), QLatin1String(c.keyword));
    EXPECT_EQ(label->json().value(QStringLiteral("labelPlacement")).toString(), QLatin1String(c.keyword));
  }
  // Every numbered placement is one the record stores and reads back.
  for (int i = 0; i < placements.keyCount(); ++i) {
    label->setLabelPlacement(static_cast<QmlEnums::LabelPlacement>(placements.value(i)));
    EXPECT_EQ(label->labelPlacement(), placements.value(i)) << placements.key(i);
    EXPECT_EQ(placements.value(i), i) << placements.key(i);
  }
}
