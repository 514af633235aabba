// The layer information wrappers: label classes read from a drawing info
// edit that drawing info in place, JSON writes signal in order and empty the
// class list's cache, placements keep the numbers and keywords the services
// use; layer infos and their sources show the very records they are given;
// legend swatches are served through the image provider.
#include "quenfel_test_support.h"
#include "signal_recorder.h"

#include <TorvikRuntimeLib/CommonTypes/qml_drawing_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_dynamic_layer_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_labeling_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_legend_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_map_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_source_factory.h>
#include <TorvikRuntimeLib/CommonTypes/qml_layer_time_options.h>
#include <TorvikRuntimeLib/CommonTypes/qml_legend_item_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_table_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_options.h>
#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_image_provider.h>
#include <TorvikRuntimeLib/Layers/qml_layer.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <qt_api/labeling_info.h>
#include <qt_api/layer.h>
#include <qt_api/layer_legend_info.h>
#include <qt_api/layer_source.h>
#include <qt_api/layer_time_options.h>

#include <QMetaEnum>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// A sub-layer's legend entry with two swatches: a 2 x 1 PNG (left pixel
// red, right pixel blue, written by hand with zlib) and one without a
// picture.
const char legend_json[] =
    R"({"layerId":4,"layerName":"Roads","layerType":"Feature Layer","minScale":250000,"maxScale":500,)"
    R"("legend":[{"label":"Highway","url":"a1","contentType":"image/png","values":["H","M"],)"
    R"("imageData":"iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4zwAE/wEHAAH/4iOeWQAAAABJRU5ErkJggg=="},)"
    R"({"label":"Track","url":"a2","contentType":"image/png"}]})";

// A layer whose legend is the one entry above (as a service's "/legend"
// answer lists it), and the least wrapper over it.
class Legend_layer : public Gavlin::Layer {
public:
  // Builds a new collection from the same constant JSON on each call and counts the call, so a
  // test can tell whether a wrapper kept its first answer or came back for more.
  Gavlin::LayerLegendInfoCollection legend() override
  {
    ++reads;
    Gavlin::LayerLegendInfoCollection collection;
    // `legend_json` is a single entry object, not a list, so it is spliced into a "layers" array
    // before parsing. The result is a collection of one entry, whose own "legend" array holds the
    // two swatches.
    collection.fromJson(QStringLiteral("{\"layers\":[") + QString::fromLatin1(legend_json) + QStringLiteral("]}"),
                        QString());
    return collection;
  }
  int reads = 0;
};

// Both overloads return the address of the same member, so whatever the base class asks for
// reaches one record. The member is public because the test reads `layer.layer.reads` to see how
// often that record was asked.
class Legend_layer_wrapper : public QmlLayer {
public:
  const Gavlin::Layer* rtLayer() const override { return &layer; }
  Gavlin::Layer* rtLayer() override { return &layer; }
  Legend_layer layer;
};

QVariantMap map_of(const char* json) { return JsonUtility::toVariantMap(QString::fromLatin1(json)); }

} // namespace

// Googletest builds a new fixture object for each test, so no test sees QML objects of another.
// Tests make wrappers with `declare`, or directly in C++, and look at them from the QML side with
// `eval`, while direct C++ calls check the record underneath.
class Quenfel_layer_info_wrappers : public ::testing::Test {
protected:
  void SetUp() override { load_plugin_with_logging(*engine_); }
  // The debug switches are static and outlive the fixture object, so they are turned off here to
  // keep one test's logging out of the next.
  void TearDown() override { QmlDebug::setAllEnabled(false); }

  // The engine is created with the fixture, before `SetUp` hands it to the plug-in loader.
  // Wrappers held by locals of a test body are destroyed before the fixture's members, so the
  // engine outlives them.
  std::unique_ptr<QQmlEngine> engine_ = make_engine();

  template <typename T>
  std::unique_ptr<T> declare(const QString& body)
  {
    QString errors;
    QObject* object =
        create(*engine_, QStringLiteral("import QtQuick 2.15\nimport Torvik.Runtime 10.26\n") + body, &errors);
    EXPECT_TRUE(object) << errors.toStdString();
    return std::unique_ptr<T>(qobject_cast<T*>(object));
  }
  // Runs the script with `scope` as its context object, so a test can write `labelingInfo.length`
  // without naming the wrapper. A script error is recorded as a test failure but does not end the
  // test. That check matters where the expected result is 0, false or null: an invalid QVariant
  // converts to the same values, and a broken script would otherwise look like a right answer.
  QVariant eval(QObject* scope, const char* script)
  {
    QString error;
    const QVariant value = evaluate(*engine_, scope, QString::fromLatin1(script), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return value;
  }
};

TEST_F(Quenfel_layer_info_wrappers, label_classes_of_a_drawing_info_are_read_and_edited_in_place)
{
  auto info = declare<QmlDrawingInfo>(QStringLiteral("DrawingInfo {}"));
  ASSERT_TRUE(info);
  EXPECT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 0);
  info->setJson(map_of(drawing_json));
  // The empty list read before the write is not what QML sees after it.
  EXPECT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 2);
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].labelExpression + labelingInfo[1].labelExpression").toString(),
            QStringLiteral("[NAME][ROAD]"));
  // The service sends placements as keywords, and QML reads them as enum numbers. Here
  // `wexoServerPointLabelPlacementAboveRight` reads as 2 and `wexoServerLinePlacementCenterAlong`
  // as 20.
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].labelPlacement").toInt(), 2);
  EXPECT_EQ(eval(info.get(), "labelingInfo[1].labelPlacement").toInt(), 20);
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].where").toString(), QStringLiteral("POP > 1000"));
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].minScale").toDouble(), 50000.0);
  EXPECT_EQ(eval(info.get(), "labelingInfo[1].useCodedValues").toBool(), true);
  // The JSON colour [255,0,0,255] is fully opaque, and a QML colour's text form leaves out an
  // alpha of 255. That is why the string has six hex digits and not eight.
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].symbol.color.toString()").toString(), QStringLiteral("#ff0000"));

  // An item is the drawing info's own class: an edit through it is in the
  // drawing info's JSON.
  eval(info.get(), "labelingInfo[1].labelExpression = '[STREET]'; labelingInfo[1].labelPlacement = 13");
  // The check goes through the JSON of the drawing info and not through another list read, because
  // a fresh item showing the new text would not prove that the edit reached what is written out.
  // The number 13 set above has to come back as its keyword.
  const QVariantList classes = info->json().value(QStringLiteral("labelingInfo")).toList();
  ASSERT_EQ(classes.size(), 2);
  EXPECT_EQ(classes.at(1).toMap().value(QStringLiteral("labelExpression")).toString(), QStringLiteral("[STREET]"));
  EXPECT_EQ(classes.at(1).toMap().value(QStringLiteral("labelPlacement")).toString(),
            QStringLiteral("wexoServerLinePlacementAboveEnd"));

  // Items are new, parentless and the engine's; past the end is null.
  QQmlListProperty<QmlLabelingInfo> list = info->labelingInfo();
  // Calling `at` from C++ never hands the item to the JavaScript engine, so no garbage collector
  // will free it. Being parentless, it needs an owner here, hence the `unique_ptr`.
  std::unique_ptr<QmlLabelingInfo> first(list.at(&list, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);
  // Comparing addresses shows that the item refers to the drawing info's own class and not to an
  // equal copy, which is what makes editing in place work.
  EXPECT_EQ(first->rtLabelingInfo(), info->rtDrawingInfo()->labelingInfo().at(0));
  EXPECT_EQ(list.at(&list, 2), nullptr);
  EXPECT_EQ(list.at(&list, -1), nullptr);
}

TEST_F(Quenfel_layer_info_wrappers, label_classes_replaced_from_cpp_are_what_qml_lists_next)
{
  auto info = declare<QmlDrawingInfo>(QStringLiteral("DrawingInfo {}"));
  ASSERT_TRUE(info);
  info->setJson(map_of(drawing_json));
  ASSERT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 2);
  // This pointer is borrowed from the wrapper and is used while `info` is alive. Changes made
  // through it bypass the wrapper's setters, so the following list reads have to notice them by
  // themselves.
  Gavlin::DrawingInfo* record = info->rtDrawingInfo();

  // The application replaces the classes behind the wrapper's back.
  auto* only = new Gavlin::LabelingInfo(record);
  only->setLabelExpression(QStringLiteral("[ONLY]"));
  record->setLabelingInfo({only});
  // The two classes from the JSON are replaced by one, so a list remembered from the read before
  // would still answer 2 here.
  EXPECT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 1);
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].labelExpression").toString(), QStringLiteral("[ONLY]"));

  // ... or reads new JSON into the record itself.
  record->fromJson(QStringLiteral(R"({"labelingInfo":[{"labelExpression":"[A]"},{"labelExpression":"[B]"},)"
                                  R"({"labelExpression":"[C]"}]})"));
  EXPECT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 3);
  EXPECT_EQ(eval(info.get(), "labelingInfo[2].labelExpression").toString(), QStringLiteral("[C]"));

  // A class the application deletes leaves the list without a gap.
  delete record->labelingInfo().at(1);
  // The deleted class was the middle one of three. Had the last been deleted, a list that merely
  // shortened itself would pass as well; with [B] gone, index 1 has to move on to [C].
  EXPECT_EQ(eval(info.get(), "labelingInfo.length").toInt(), 2);
  EXPECT_EQ(eval(info.get(), "labelingInfo[0].labelExpression + labelingInfo[1].labelExpression").toString(),
            QStringLiteral("[A][C]"));
}

TEST_F(Quenfel_layer_info_wrappers, an_item_outliving_its_drawing_info_answers_neutrally)
{
  auto info = declare<QmlDrawingInfo>(QStringLiteral("DrawingInfo {}"));
  ASSERT_TRUE(info);
  info->setJson(map_of(drawing_json));
  QQmlListProperty<QmlLabelingInfo> list = info->labelingInfo();
  std::unique_ptr<QmlLabelingInfo> item(list.at(&list, 0));
  ASSERT_TRUE(item);
  // Destroying the wrapper takes the label class away while `item` is still held, as a script
  // might hold it in a variable. From here on, getters have to return defaults and setters have to
  // do nothing. The empty `where` after both writes shows that neither was stored.
  info.reset();
  EXPECT_EQ(item->rtLabelingInfo(), nullptr);
  EXPECT_TRUE(item->labelExpression().isEmpty());
  EXPECT_EQ(item->labelPlacement(), QmlEnums::LabelPlacementUnknown);
  item->setWhere(QStringLiteral("x = 1"));
  item->setJson(QVariantMap{{QStringLiteral("labelExpression"), QStringLiteral("[A]")}});
  EXPECT_TRUE(item->where().isEmpty());
  EXPECT_EQ(item->symbol(), nullptr);
}

TEST_F(Quenfel_layer_info_wrappers, label_class_json_write_signals_seven_times_in_order_and_round_trips)
{
  auto label = declare<QmlLabelingInfo>(QStringLiteral("LabelingInfo {}"));
  ASSERT_TRUE(label);
  // The first class is used because it carries all seven properties; the second has neither a
  // symbol nor a where clause.
  const QVariantMap written = map_of(drawing_json).value(QStringLiteral("labelingInfo")).toList().at(0).toMap();
  Signal_recorder recorder(label.get());
  label->setJson(written);
  // The order belongs to the wrapper and not to the JSON: the symbol stands last in the text of
  // the label class but is signalled fourth. QML handlers that read several properties at once can
  // depend on this order.
  EXPECT_EQ(recorder.names, (QStringList{"labelPlacementChanged", "labelExpressionChanged", "useCodedValuesChanged",
                                         "symbolChanged", "minScaleChanged", "maxScaleChanged", "whereChanged"}));
  const QVariantMap read = label->json();
  for (const char* key : {"labelPlacement", "labelExpression", "useCodedValues", "minScale", "maxScale", "where"})
    EXPECT_EQ(read.value(QLatin1String(key)), written.value(QLatin1String(key))) << key;
  EXPECT_EQ(read.value(QStringLiteral("symbol")).toMap().value(QStringLiteral("size")).toDouble(), 3.0);
}

TEST_F(Quenfel_layer_info_wrappers, label_class_settings_signal_only_on_a_change)
{
  auto label = declare<QmlLabelingInfo>(
      QStringLiteral("LabelingInfo { labelExpression: '[A]'; where: 'B = 1'; useCodedValues: true; minScale: 1000; "
                     "symbol: SimpleMarkerSymbol { color: 'green'; size: 5 } }"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->labelExpression(), QStringLiteral("[A]"));
  EXPECT_EQ(label->where(), QStringLiteral("B = 1"));
  EXPECT_TRUE(label->useCodedValues());
  EXPECT_EQ(label->minScale(), 1000.0);
  // A scale the service never sent reads NaN, and writing NaN again is no change.
  EXPECT_TRUE(std::isnan(label->maxScale()));
  // The recorder is attached after the declaration, so the signals from the initial property
  // values are not in its list.
  Signal_recorder recorder(label.get());
  // NaN compares unequal to itself, so a setter with a plain inequality test would signal on this
  // write although nothing changed.
  label->setMaxScale(std::numeric_limits<double>::quiet_NaN());
  label->setLabelExpression(QStringLiteral("[A]"));
  label->setWhere(QStringLiteral("B = 1"));
  label->setUseCodedValues(true);
  label->setMinScale(1000.0);
  EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(',').toStdString();
  label->setMinScale(2000.0);
  label->setMaxScale(10.0);
  label->setMaxScale(10.0);
  // The three writes above give two signals: 1000 to 2000 is a change, NaN to 10 is a change, and
  // writing 10 a second time is none.
  EXPECT_EQ(recorder.names, (QStringList{"minScaleChanged", "maxScaleChanged"}));
  EXPECT_EQ(eval(label.get(), "symbol.color.toString()").toString(), QStringLiteral("#008000"));
}

TEST_F(Quenfel_layer_info_wrappers, a_null_symbol_warns_and_stores_an_empty_symbol)
{
  auto label = declare<QmlLabelingInfo>(
      QStringLiteral("LabelingInfo { symbol: SimpleMarkerSymbol { color: 'green'; size: 5 } }"));
  ASSERT_TRUE(label);
  // The symbol has to be there first; otherwise the checks after the null write would hold even if
  // `setSymbol` did nothing.
  ASSERT_FALSE(label->rtLabelingInfo()->symbol().isNull());
  Log_capture log;
  QSignalSpy changed(label.get(), &QmlLabelingInfo::symbolChanged);
  label->setSymbol(nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("propertyName=symbol"))) << log.messages().join('\n').toStdString();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(label->rtLabelingInfo()->symbol().isNull());
  // A map answers a missing key with an invalid QVariant, which also counts as null. This line
  // therefore accepts both a null "symbol" entry and none at all.
  EXPECT_TRUE(label->json().value(QStringLiteral("symbol")).isNull());
}

TEST_F(Quenfel_layer_info_wrappers, placements_keep_their_numbers_and_service_keywords)
{
  const QMetaEnum placements = QMetaEnum::fromType<QmlEnums::LabelPlacement>();
  // The count guards the numbering: a placement added to the enum fails here, and the loop at the
  // end then requires the values to run from 0 to 25 without a gap.
  ASSERT_EQ(placements.keyCount(), 26);
  struct Case {
    const char* name;
    int value;
    const char* keyword;
  };
  // The samples span point (0 and 8), line (9, 18 and 23), polygon (24) and the unknown value
  // (25). Keywords cannot be derived from the enum names: `LabelPlacementPolygonAboveCenter` is
  // written as `wexoServerPolygonPlacementAlwaysHorizontal`, and the unknown placement as
  // "default".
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
    // This has to be read before the write. The first sample, 0, may equal the placement a new
    // label starts with, and then no signal is due. The later samples differ from their
    // predecessors, so the total ends at 7, or at 6 if the start value was already 0.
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

TEST_F(Quenfel_layer_info_wrappers, the_source_factory_wraps_the_given_source_itself)
{
  // A sub-layer drawn from a table of the service's workspace.
  Gavlin::LayerDataSource layer_source;
  // The table is allocated with the layer source as its parent and then set as its data source.
  // The factory's wrappers are declared after the records they wrap, so they are destroyed before
  // them.
  auto* table = new Gavlin::TableDataSource(&layer_source);
  table->fromVariantMap(QVariantMap{{QStringLiteral("type"), QStringLiteral("table")},
                                    {QStringLiteral("workspaceId"), QStringLiteral("ws1")},
                                    {QStringLiteral("dataSourceName"), QStringLiteral("roads")}});
  layer_source.setDataSource(table);
  const QString before = layer_source.toJson();

  std::unique_ptr<QmlLayerSource> wrapper(QmlLayerSourceFactory::create(&layer_source, nullptr));
  ASSERT_TRUE(qobject_cast<QmlLayerDataSource*>(wrapper.get()));
  // The wrapper must point at the given object itself. A copy would show the same values but lose
  // later edits, such as `setLayerId(9)` on the map source below, which has to be visible in
  // `map_source`.
  EXPECT_EQ(wrapper->rtLayerSource(), &layer_source);
  EXPECT_EQ(wrapper->layerSourceType(), QmlEnums::LayerSourceTypeDataLayer);
  EXPECT_EQ(QQmlEngine::objectOwnership(wrapper.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(eval(wrapper.get(), "dataSource.json.dataSourceName + '@' + dataSource.json.workspaceId").toString(),
            QStringLiteral("roads@ws1"));
  // Writing back what QML read keeps the settings.
  wrapper->setJson(wrapper->json());
  // Comparing the whole JSON text with the snapshot taken before wrapping also catches settings
  // that a read followed by a write would drop or add.
  EXPECT_EQ(layer_source.toJson(), before);

  Gavlin::LayerMapSource map_source(7, nullptr);
  map_source.setVersionName(QStringLiteral("sde.edit"));
  std::unique_ptr<QmlLayerSource> map_wrapper(QmlLayerSourceFactory::create(&map_source, nullptr));
  auto* typed = qobject_cast<QmlLayerMapSource*>(map_wrapper.get());
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->layerId(), 7);
  EXPECT_EQ(typed->versionName(), QStringLiteral("sde.edit"));
  typed->setLayerId(9);
  EXPECT_EQ(map_source.layerId(), 9);

  EXPECT_EQ(QmlLayerSourceFactory::create(nullptr, nullptr), nullptr);
  Log_capture log;
  // An object of the plain base class has no concrete kind, so the factory returns null and logs
  // its type number, 0. A null source, by contrast, is checked just above for its null result
  // alone.
  Gavlin::LayerSource untyped;
  EXPECT_EQ(QmlLayerSourceFactory::create(&untyped, nullptr), nullptr);
  EXPECT_TRUE(log.contains(QStringLiteral("Unhandled layer source type 0"))) << log.messages().join('\n').toStdString();
}

TEST_F(Quenfel_layer_info_wrappers, a_declared_dynamic_layer_info_writes_the_service_json)
{
  auto info = declare<QmlDynamicLayerInfo>(QStringLiteral(R"(
DynamicLayerInfo {
  layerId: 3
  definitionExpression: "POP > 5"
  visible: false
  layerSource: LayerDataSource { dataSource: TableDataSource { json: {"type": "table", "workspaceId": "ws1", "dataSourceName": "towns"} } }
  drawingInfo: DrawingInfo { opacity: 0.5; showLabels: true }
  timeOptions: TimeOptions { useTime: true; timeOffset: 2 }
})"));
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->visible());
  const QVariantMap json = info->json();
  // Several JSON keys differ from the property names: `layerId` is written as "id", `layerSource`
  // as "source" and `timeOptions` as "layerTimeOptions". Visibility is set in QML but has no part
  // in the checks on the JSON.
  EXPECT_EQ(json.value(QStringLiteral("id")).toInt(), 3);
  EXPECT_EQ(json.value(QStringLiteral("definitionExpression")).toString(), QStringLiteral("POP > 5"));
  const QVariantMap source = json.value(QStringLiteral("source")).toMap();
  EXPECT_EQ(source.value(QStringLiteral("type")).toString(), QStringLiteral("dataLayer"));
  EXPECT_EQ(source.value(QStringLiteral("dataSource")).toMap().value(QStringLiteral("dataSourceName")).toString(),
            QStringLiteral("towns"));
  EXPECT_EQ(json.value(QStringLiteral("drawingInfo")).toMap().value(QStringLiteral("showLabels")).toBool(), true);
  EXPECT_EQ(json.value(QStringLiteral("layerTimeOptions")).toMap().value(QStringLiteral("timeOffset")).toInt(), 2);

  // Reads are new wrappers over the record's own objects.
  EXPECT_EQ(eval(info.get(), "layerSource.layerSourceType").toInt(), 1);
  EXPECT_EQ(eval(info.get(), "drawingInfo.opacity").toDouble(), 0.5);
  EXPECT_EQ(eval(info.get(), "timeOptions.useTime").toBool(), true);
  // The script edits a wrapper it has just read and then drops it. The change survives because it
  // was made in the record's drawing info, which the next line reads directly.
  eval(info.get(), "drawingInfo.showLabels = false");
  EXPECT_FALSE(info->rtDynamicLayerInfo()->drawingInfo()->showLabels());

  // A JSON write signals the common part first and leaves visibility silent.
  Signal_recorder recorder(info.get());
  info->setJson(json);
  // The JSON written is the one just read, so the values are the same, yet all five signals come:
  // a JSON write does not compare first, unlike the single setters of a label class. The first
  // four are the same signals, in the same order, that a `LayerTimeOptions` gives for its JSON
  // write.
  EXPECT_EQ(recorder.names, (QStringList{"layerIdChanged", "layerSourceChanged", "definitionExpressionChanged",
                                         "timeOptionsChanged", "drawingInfoChanged"}));
  EXPECT_EQ(info->layerId(), 3);

  info->resetToDefault();
  EXPECT_EQ(info->rtDynamicLayerInfo()->drawingInfo(), nullptr);
  // After the reset, the layer source is of type 2, with a layer id equal to the info's own id, 3,
  // in place of the declared data source of type 1. The drawing info is gone altogether.
  EXPECT_EQ(eval(info.get(), "layerSource.layerSourceType").toInt(), 2);
  EXPECT_EQ(eval(info.get(), "layerSource.layerId").toInt(), 3);
}

TEST_F(Quenfel_layer_info_wrappers, null_objects_warn_and_clear_the_record)
{
  auto info = declare<QmlDynamicLayerInfo>(QStringLiteral(
      "DynamicLayerInfo {\n layerId: 1\n layerSource: LayerMapSource { layerId: 4 }\n drawingInfo: DrawingInfo {}\n"
      " timeOptions: TimeOptions {}\n}"));
  auto source = declare<QmlLayerDataSource>(
      QStringLiteral("LayerDataSource { dataSource: TableDataSource { json: {\"type\": \"table\"} } }"));
  ASSERT_TRUE(info);
  ASSERT_TRUE(source);
  ASSERT_TRUE(source->rtLayerSource());
  struct Case {
    const char* property;
    QObject* object;
    std::function<bool()> cleared;
  };
  Gavlin::DynamicLayerInfo* record = info->rtDynamicLayerInfo();
  auto* data_source = static_cast<Gavlin::LayerDataSource*>(source->rtLayerSource());
  // Each case pairs a property with the object that has it and a test on the record underneath.
  // The lambdas capture the raw record pointers by reference, so `info` and `source` have to stay
  // alive through the loop.
  const Case cases[] = {
      {"layerSource", info.get(), [&] { return record->layerSource() == nullptr; }},
      {"drawingInfo", info.get(), [&] { return record->drawingInfo() == nullptr; }},
      {"timeOptions", info.get(), [&] { return record->timeOptions() == nullptr; }},
      {"dataSource", source.get(), [&] { return data_source->dataSource() == nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // Each property must hold an object at first, or the null write would have nothing to clear
    // and the check after it would prove nothing.
    ASSERT_FALSE(c.cleared());
    // A new capture for each case keeps the warning about one property from satisfying the check
    // for the next.
    Log_capture log;
    // QSignalSpy takes the string that the SIGNAL macro would make, which is the signature with a
    // leading "2". The name is known only at run time, so the string is put together by hand, for
    // example "2drawingInfoChanged()".
    QSignalSpy changed(c.object, QByteArray("2") + c.property + "Changed()");
    EXPECT_TRUE(c.object->setProperty(c.property, QVariant::fromValue<QObject*>(nullptr)));
    EXPECT_TRUE(c.cleared());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("propertyName=") + QLatin1String(c.property)))
        << log.messages().join('\n').toStdString();
  }
  EXPECT_EQ(eval(info.get(), "layerSource").value<QObject*>(), nullptr);
  EXPECT_EQ(eval(source.get(), "dataSource").value<QObject*>(), nullptr);
}

TEST_F(Quenfel_layer_info_wrappers, layer_time_options_round_trip_their_json_keyed_by_sub_layer)
{
  auto options = declare<QmlLayerTimeOptions>(QStringLiteral("LayerTimeOptions {}"));
  ASSERT_TRUE(options);
  // Without time options the record writes nothing.
  EXPECT_TRUE(options->toJsonString().isEmpty());
  // The sub-layer's id is not a field of this JSON but its outer key: "12" becomes layer id 12,
  // and the object under it becomes the time options.
  const QVariantMap written = JsonUtility::toVariantMap(QStringLiteral(
      R"({"12":{"useTime":true,"timeDataCumulative":true,"timeOffset":4,"timeOffsetUnits":"wexoTimeUnitsMonths"}})"));
  Signal_recorder recorder(options.get());
  options->setJson(written);
  EXPECT_EQ(recorder.names,
            (QStringList{"layerIdChanged", "layerSourceChanged", "definitionExpressionChanged", "timeOptionsChanged"}));
  EXPECT_EQ(options->layerId(), 12);
  EXPECT_EQ(options->json(), written);
  EXPECT_EQ(eval(options.get(), "timeOptions.timeOffset").toInt(), 4);
  eval(options.get(), "timeOptions.timeOffset = 6");
  EXPECT_EQ(options->rtLayerTimeOptions()->timeOptions()->timeOffset(), 6);

  // A wrapper over a record of another kind holds nothing and answers neutrally.
  Gavlin::LayerInfo plain;
  // The record is a plain `LayerInfo` and not the kind this wrapper needs, so the wrapper does not
  // keep it. Writing 5 must therefore go nowhere: the wrapper still answers -1, and so does the
  // record, which shows that it was not touched.
  QmlLayerTimeOptions mismatched(&plain, nullptr);
  EXPECT_EQ(mismatched.rtLayerInfo(), nullptr);
  EXPECT_EQ(mismatched.timeOptions(), nullptr);
  mismatched.setLayerId(5);
  EXPECT_EQ(mismatched.layerId(), -1);
  EXPECT_EQ(plain.layerId(), -1);
}

TEST_F(Quenfel_layer_info_wrappers, objects_collected_by_qml_leave_the_layer_info_without_them)
{
  auto info = declare<QmlDynamicLayerInfo>(QStringLiteral("DynamicLayerInfo { layerId: 2 }"));
  ASSERT_TRUE(info);
  // These `unique_ptr`s stand in for the garbage collector. The setters get raw pointers and take
  // no ownership, so resetting the pointers below deletes the objects while the layer info still
  // refers to them.
  auto drawing = std::make_unique<QmlDrawingInfo>();
  auto source = std::make_unique<QmlLayerMapSource>();
  source->setLayerId(8);
  info->setDrawingInfo(drawing.get());
  info->setLayerSource(source.get());
  ASSERT_TRUE(info->json().contains(QStringLiteral("drawingInfo")));
  drawing.reset();
  source.reset();
  EXPECT_EQ(info->drawingInfo(), nullptr);
  EXPECT_EQ(info->layerSource(), nullptr);
  const QVariantMap json = info->json();
  // The keys have to be missing, not merely null, while the layer's own settings, such as id 2,
  // stay in the JSON.
  EXPECT_FALSE(json.contains(QStringLiteral("drawingInfo")));
  EXPECT_FALSE(json.contains(QStringLiteral("source")));
  EXPECT_EQ(json.value(QStringLiteral("id")).toInt(), 2);
}

TEST_F(Quenfel_layer_info_wrappers, legend_swatches_are_served_through_the_provider_of_their_entry)
{
  // The provider is declared before the legend and so is destroyed after it. The legend is built
  // in C++ without a QML context, so it is given its provider explicitly before the swatches are
  // read.
  QmlImageProvider provider;
  Gavlin::LayerLegendInfo entry;
  entry.fromJson(QString::fromLatin1(legend_json), QString());
  QmlLayerLegendInfo legend(entry, nullptr);
  legend.setImageProvider(&provider);
  EXPECT_EQ(legend.layerId(), 4);
  EXPECT_EQ(legend.layerName(), QStringLiteral("Roads"));
  EXPECT_EQ(legend.layerType(), QStringLiteral("Feature Layer"));
  EXPECT_EQ(legend.minScale(), 250000.0);
  EXPECT_EQ(legend.maxScale(), 500.0);

  QQmlListProperty<QmlLegendItemInfo> items = legend.legendItems();
  ASSERT_EQ(items.count(&items), 2);
  std::unique_ptr<QmlLegendItemInfo> highway(items.at(&items, 0));
  ASSERT_TRUE(highway);
  EXPECT_EQ(highway->parent(), nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(highway.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(highway->label(), QStringLiteral("Highway"));
  EXPECT_EQ(highway->contentType(), QStringLiteral("image/png"));
  EXPECT_EQ(highway->values(), (QStringList{"H", "M"}));

  // The image URL leads through the entry's provider to the swatch's picture.
  const QUrl url = highway->image();
  // (URL hosts are case-insensitive: the engine asks for the provider in lower case.)
  ASSERT_TRUE(url.toString().startsWith(QStringLiteral("image://TorvikRuntimeImageProvider/"), Qt::CaseInsensitive))
      << url.toString().toStdString();
  // The prefix is removed by its length, not by matching its text, so it does not matter if the
  // URL class has turned the host to lower case. What remains is the source id, a slash and the
  // image name.
  const QString request = url.toString().mid(QStringLiteral("image://TorvikRuntimeImageProvider/").size());
  QSize size;
  // An invalid requested size asks for no scaling, so the picture comes back at its own 2 x 1
  // pixels, and the two colours can be checked one pixel each.
  const QImage picture = provider.requestImage(request, &size, QSize());
  ASSERT_EQ(size, QSize(2, 1));
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(1, 0), QColor(0, 0, 255));
  // Another name, or the name in another case, gets the default image.
  QString id = request.section('/', 0, 0);
  EXPECT_NE(provider.requestImage(id + QStringLiteral("/LegendItem"), &size, QSize()), picture);

  // Outside the list: a default swatch, not null.
  std::unique_ptr<QmlLegendItemInfo> past(items.at(&items, 5));
  // This list differs from the label classes and the layer's legend entries, where an index past
  // the end gives null. Code that loops until null would not stop here, so use the count.
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->label().isEmpty());
}

TEST_F(Quenfel_layer_info_wrappers, a_legend_json_write_refreshes_its_swatches)
{
  QmlLayerLegendInfo legend;
  QQmlListProperty<QmlLegendItemInfo> items = legend.legendItems();
  EXPECT_EQ(items.count(&items), 0);
  QSignalSpy changed(&legend, &QmlLayerLegendInfo::legendItemsChanged);
  legend.setJson(map_of(legend_json));
  EXPECT_EQ(changed.count(), 1);
  // The list property is fetched again after the write, and the count goes from 0 to 2.
  items = legend.legendItems();
  ASSERT_EQ(items.count(&items), 2);
  std::unique_ptr<QmlLegendItemInfo> track(items.at(&items, 1));
  EXPECT_EQ(track->label(), QStringLiteral("Track"));
  EXPECT_EQ(legend.layerName(), QStringLiteral("Roads"));
  EXPECT_EQ(legend.json().value(QStringLiteral("legend")).toList().size(), 2);

  // A swatch's own JSON write changes that copy, not the entry.
  track->setJson(QVariantMap{{QStringLiteral("label"), QStringLiteral("Path")}});
  // Each call of `at` gives a separate swatch object. The one changed here reads "Path", while a
  // second one for the same index still reads "Track", so editing a swatch is no way to edit the
  // legend.
  EXPECT_EQ(track->label(), QStringLiteral("Path"));
  std::unique_ptr<QmlLegendItemInfo> again(items.at(&items, 1));
  EXPECT_EQ(again->label(), QStringLiteral("Track"));
}

TEST_F(Quenfel_layer_info_wrappers, a_layer_hands_out_its_legend_with_its_own_image_provider)
{
  QmlImageProvider provider;
  Legend_layer_wrapper layer;
  layer.setImageProvider(&provider);
  QQmlListProperty<QmlLayerLegendInfo> entries = layer.legend();
  ASSERT_EQ(entries.count(&entries), 1);
  std::unique_ptr<QmlLayerLegendInfo> entry(entries.at(&entries, 0));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->parent(), nullptr);
  EXPECT_EQ(QQmlEngine::objectOwnership(entry.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(entry->layerName(), QStringLiteral("Roads"));
  EXPECT_EQ(entries.at(&entries, 1), nullptr);
  EXPECT_EQ(layer.layer.reads, 1); // the layer is asked once, however often QML reads

  // The swatch's URL is answered by the layer's provider.
  QQmlListProperty<QmlLegendItemInfo> items = entry->legendItems();
  std::unique_ptr<QmlLegendItemInfo> item(items.at(&items, 0));
  const QString request = item->image().toString().section('/', 3); // behind "image://<provider>/"
  QSize size;
  provider.requestImage(request, &size, QSize());
  // The returned image is ignored because the reported size is enough: 2 x 1 is the size of the
  // Highway picture, so the request got from the layer's provider to the right swatch.
  EXPECT_EQ(size, QSize(2, 1)) << request.toStdString();
}
