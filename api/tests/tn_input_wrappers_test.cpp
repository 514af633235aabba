// The network-analysis inputs and network description from QML: the
// graphics list of a features input, graphics and inputs whose objects QML
// destroys, the unchanged writes that announce nothing, the null spatial
// filter, a stop's 64-bit time windows and its life after its public stop
// went, and the description's lists.
#include "declaring_test.h"
#include "network_test_data.h"

#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/TN/qml_closest_facility_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_network_description.h>
#include <TorvikRuntimeLib/TN/qml_route_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_service_area_task_parameters.h>
#include <TorvikRuntimeLib/TN/qml_stop_graphic.h>
#include <TorvikRuntimeLib/TN/qml_tn_features.h>
#include <TorvikRuntimeLib/Tasks/qml_spatial_filter.h>

#include <qt_api/geometry/point.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>

using namespace Quenfel_test;

namespace {

class Quenfel_tn_inputs : public Declaring_test {
protected:
  // What QML's destroy() leaves for the event loop.
  static void deleteDestroyed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(Quenfel_tn_inputs, features_list_follows_every_change_of_the_graphics)
{
  auto features = declare<QmlTNFeaturesAsFeature>(QStringLiteral("TNFeaturesAsFeature {}"));
  auto graphic = declare<QmlGraphic>(QStringLiteral("Graphic { geometry: Point { x: 1; y: 2 } }"));
  QSignalSpy changed(features.get(), &QmlTNFeaturesAsFeature::featuresChanged);
  EXPECT_EQ(eval(features.get(), "features.length").toInt(), 0);

  features->addFeature(QVariant::fromValue(graphic.get()));
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(eval(features.get(), "features.length").toInt(), 1);
  EXPECT_EQ(eval(features.get(), "features[0].geometry.x").toDouble(), 1.0);
  EXPECT_EQ(features->rtTNFeaturesAsFeature()->features().value(0), graphic->rtGraphic());

  // A map of graphic JSON becomes a public graphic this input owns.
  eval(features.get(), "addFeature({geometry: {x: 5, y: 6}, attributes: {Name: 'B'}})");
  const QList<Gavlin::Graphic*> held = features->rtTNFeaturesAsFeature()->features();
  ASSERT_EQ(held.size(), 2);
  EXPECT_EQ(held[1]->parent(), features.get());
  EXPECT_EQ(held[1]->attributes().value(QStringLiteral("Name")).toString(), QStringLiteral("B"));
  EXPECT_EQ(eval(features.get(), "features.length").toInt(), 2) << "the list is read again after a change";

  eval(features.get(), "setFeatures([{geometry: {x: 7, y: 8}}])");
  EXPECT_EQ(eval(features.get(), "features.length").toInt(), 1);
  eval(features.get(), "clearFeatures()");
  EXPECT_EQ(eval(features.get(), "features.length").toInt(), 0);
  EXPECT_EQ(changed.count(), 4);
}

// The public input lists graphics by plain pointer: one whose object QML
// destroys leaves the list, where reading or sending the list went through
// the freed graphic.
TEST_F(Quenfel_tn_inputs, a_graphic_whose_object_goes_leaves_the_features)
{
  auto features = declare<QmlTNFeaturesAsFeature>(
      QStringLiteral("TNFeaturesAsFeature { property QtObject holder: QtObject {}; property var kept }"));
  QSignalSpy changed(features.get(), &QmlTNFeaturesAsFeature::featuresChanged);
  eval(features.get(), "(function() {"
                       "  const make = () => Qt.createQmlObject('import Torvik.Runtime 10.26; Graphic {}', holder);"
                       "  const gone = make(); kept = make();"
                       "  addFeature(gone); addFeature(kept); addFeature({geometry: {x: 3, y: 0}}); addFeature(gone);"
                       "  gone.destroy();"
                       "})()");
  ASSERT_EQ(changed.count(), 4);
  ASSERT_EQ(features->rtTNFeaturesAsFeature()->features().size(), 4);
  deleteDestroyed();
  EXPECT_EQ(changed.count(), 5);
  ASSERT_EQ(eval(features.get(), "features.length").toInt(), 2) << "both places of the graphic";
  const QList<Gavlin::Graphic*> left = features->rtTNFeaturesAsFeature()->features();
  ASSERT_EQ(left.size(), 2);
  EXPECT_NE(left[0]->parent(), features.get()) << "the kept graphic, its own object's";
  EXPECT_EQ(eval(features.get(), "features[1].geometry.x").toDouble(), 3.0);
  EXPECT_EQ(eval(features.get(), "json.features.length").toInt(), 2);

  // A graphic no longer listed goes unannounced.
  eval(features.get(), "setFeatures([{geometry: {x: 4, y: 0}}])");
  changed.clear();
  eval(features.get(), "kept.destroy()");
  deleteDestroyed();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(eval(features.get(), "features.length").toInt(), 1);
}

// Parameters name their inputs by plain pointer: an input whose object QML
// destroys is dropped as a null assignment drops it, where reading the
// property or solving went through the freed input. Another input assigned
// since stays.
TEST_F(Quenfel_tn_inputs, parameters_drop_an_input_whose_object_goes)
{
  struct Case {
    const char* parameters;
    const char* input;
  };
  const Case cases[] = {
      {"OnlineRouteTaskParameters", "stops"},
      {"OnlineRouteTaskParameters", "pointBarriers"},
      {"OnlineRouteTaskParameters", "polygonBarriers"},
      {"ClosestFacilityTaskParameters", "facilities"},
      {"ClosestFacilityTaskParameters", "incidents"},
      {"ServiceAreaTaskParameters", "facilities"},
      {"ServiceAreaTaskParameters", "polylineBarriers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameters) + "." + c.input);
    auto parameters = declare<QmlTNTaskParameters>(
        QStringLiteral("%1 { property QtObject holder: QtObject {}; property var first; property var second }")
            .arg(QLatin1String(c.parameters)));
    ASSERT_TRUE(parameters);
    const QMetaProperty property =
        parameters->metaObject()->property(parameters->metaObject()->indexOfProperty(c.input));
    QSignalSpy changed(parameters.get(), property.notifySignal());
    const QByteArray assign = QStringLiteral("(function() {"
                                             "  const make = name => Qt.createQmlObject('import Torvik.Runtime "
                                             "10.26; TNFeaturesAsFeature { url: \"' + name + '\" }', holder);"
                                             "  first = make('first'); second = make('second');"
                                             "  %1 = first; %1 = second;"
                                             "})()")
                                  .arg(QLatin1String(c.input))
                                  .toUtf8();
    eval(parameters.get(), assign.constData());
    eval(parameters.get(), "first.destroy()");
    deleteDestroyed();
    EXPECT_EQ(eval(parameters.get(), (std::string(c.input) + ".url").c_str()).toString(), QStringLiteral("second"));
    EXPECT_EQ(changed.count(), 2) << "the two assignments alone";

    eval(parameters.get(), "second.destroy()");
    deleteDestroyed();
    EXPECT_TRUE(eval(parameters.get(), (std::string(c.input) + " === null").c_str()).toBool());
    EXPECT_EQ(changed.count(), 3);
    eval(parameters.get(), "JSON.stringify(json)");
  }
}

TEST_F(Quenfel_tn_inputs, writes_of_the_value_held_announce_nothing)
{
  struct Case {
    const char* declaration;
    const char* property;
    QVariant value;
  };
  const Case cases[] = {
      {"TNFeaturesAsFeature { url: 'http://h/stops' }", "url", QStringLiteral("http://h/stops")},
      {"TNFeaturesAsFeature { hasZ: true }", "hasZ", true},
      {"TNFeaturesAsFeature { compressedRequest: true }", "compressedRequest", true},
      {"TNFeaturesAsFeature { doNotLocateOnRestrictedElements: true }", "doNotLocateOnRestrictedElements", true},
      {"TNFeaturesAsLayer { layerName: 'Stops' }", "layerName", QStringLiteral("Stops")},
      {"TNFeaturesAsLayer { where: 'ID > 2' }", "where", QStringLiteral("ID > 2")},
      {"TNFeaturesAsLayer { doNotLocateOnRestrictedElements: true }", "doNotLocateOnRestrictedElements", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    auto input = declare<QmlTNFeatures>(QString::fromLatin1(c.declaration));
    ASSERT_TRUE(input);
    const QMetaProperty property = input->metaProperty(QLatin1String(c.property));
    QSignalSpy changed(input.get(), property.notifySignal());
    EXPECT_TRUE(property.write(input.get(), c.value));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(property.write(input.get(), c.value.type() == QVariant::Bool ? QVariant(false) : QVariant("other")));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(property.read(input.get()), c.value);
  }
}

TEST_F(Quenfel_tn_inputs, a_null_spatial_filter_warns_and_leaves_an_empty_one)
{
  auto layer = declare<QmlTNFeaturesAsLayer>(QStringLiteral("TNFeaturesAsLayer {}"));
  QmlSpatialFilter filter(Gavlin::SpatialFilter(Gavlin::Point(1, 2), Gavlin::SpatialRelationship::Intersects), nullptr);
  layer->setSpatialFilter(&filter);
  auto* api = qobject_cast<Gavlin::TNFeaturesAsLayer*>(layer->rtTNFeatures());
  ASSERT_TRUE(api);
  ASSERT_FALSE(api->spatialFilter().isEmpty());
  EXPECT_EQ(eval(layer.get(), "spatialFilter.geometry.y").toDouble(), 2.0);

  QSignalSpy changed(layer.get(), &QmlTNFeaturesAsLayer::spatialFilterChanged);
  Log_capture log;
  eval(layer.get(), "spatialFilter = null");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(
      log.contains(QStringLiteral("Null value assignment : objectType=TNFeaturesAsLayer propertyName=spatialFilter")));
  EXPECT_TRUE(api->spatialFilter().isEmpty());
}

TEST_F(Quenfel_tn_inputs, the_factory_wraps_each_kind_and_nothing_else)
{
  Gavlin::TNFeaturesAsFeature asFeature;
  Gavlin::TNFeaturesAsLayer asLayer;
  Gavlin::TNFeatures plain;
  std::unique_ptr<QmlTNFeatures> features(QmlTNFeaturesFactory::create(&asFeature, nullptr));
  std::unique_ptr<QmlTNFeatures> layer(QmlTNFeaturesFactory::create(&asLayer, nullptr));
  ASSERT_TRUE(qobject_cast<QmlTNFeaturesAsFeature*>(features.get()));
  ASSERT_TRUE(qobject_cast<QmlTNFeaturesAsLayer*>(layer.get()));
  EXPECT_EQ(features->rtTNFeatures(), &asFeature);
  EXPECT_EQ(layer->rtTNFeatures(), &asLayer);
  EXPECT_EQ(QmlTNFeaturesFactory::create(&plain, nullptr), nullptr);
  EXPECT_EQ(QmlTNFeaturesFactory::create(nullptr, nullptr), nullptr);
}

TEST_F(Quenfel_tn_inputs, time_windows_keep_every_digit_and_read_no_number_as_zero)
{
  auto stop = declare<QmlStopGraphic>(QStringLiteral("StopGraphic { name: 'First'; sequence: 2 }"));
  struct Case {
    QString written;
    QString read;
    qint64 held;
  };
  const Case cases[] = {
      {QStringLiteral("4102444800123"), QStringLiteral("4102444800123"), Q_INT64_C(4102444800123)},
      {QStringLiteral("2147483648"), QStringLiteral("2147483648"), Q_INT64_C(2147483648)},
      {QStringLiteral("tomorrow"), QStringLiteral("0"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written.toStdString());
    stop->setTimeWindowStart(c.written);
    stop->setTimeWindowEnd(c.written);
    EXPECT_EQ(stop->timeWindowStart(), c.read);
    EXPECT_EQ(stop->timeWindowEnd(), c.read);
    EXPECT_EQ(stop->rtStopGraphic()->timeWindowStart(), c.held);
  }
  EXPECT_EQ(stop->rtStopGraphic()->name(), QStringLiteral("First"));
  EXPECT_EQ(stop->rtStopGraphic()->sequence(), 2);
}

TEST_F(Quenfel_tn_inputs, a_stop_graphic_clone_is_a_new_wrapper_owning_its_copy)
{
  auto stop = declare<QmlStopGraphic>(QStringLiteral("StopGraphic { name: 'Depot'; routeName: 'A' }"));
  std::unique_ptr<QmlGraphic> clone(stop->clone());
  auto* copy = qobject_cast<QmlStopGraphic*>(clone.get());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->rtStopGraphic(), stop->rtStopGraphic());
  EXPECT_EQ(copy->rtStopGraphic()->parent(), copy);
  EXPECT_EQ(copy->name(), QStringLiteral("Depot"));
  EXPECT_EQ(copy->routeName(), QStringLiteral("A"));
}

TEST_F(Quenfel_tn_inputs, a_stop_graphic_whose_stop_went_reads_empty_and_ignores_writes)
{
  auto* stop = new Gavlin::StopGraphic(Gavlin::Point(3, 4), nullptr);
  stop->setName(QStringLiteral("Gone soon"));
  stop->setSequence(3);
  QmlStopGraphic wrapper(stop, nullptr);
  EXPECT_EQ(wrapper.name(), QStringLiteral("Gone soon"));
  delete stop;

  QSignalSpy named(&wrapper, &QmlStopGraphic::nameChanged);
  QSignalSpy sequenced(&wrapper, &QmlStopGraphic::sequenceChanged);
  EXPECT_TRUE(wrapper.name().isEmpty());
  EXPECT_EQ(wrapper.sequence(), 0);
  EXPECT_TRUE(wrapper.timeWindowStart().isEmpty());
  wrapper.setName(QStringLiteral("again"));
  wrapper.setSequence(4);
  wrapper.setTimeWindowEnd(QStringLiteral("5"));
  EXPECT_EQ(named.count(), 0);
  EXPECT_EQ(sequenced.count(), 0);
  EXPECT_EQ(wrapper.clone(), nullptr);
  EXPECT_EQ(wrapper.rtGraphic(), nullptr);
}

TEST_F(Quenfel_tn_inputs, network_description_lists_its_attributes_and_never_gives_null)
{
  auto description = declare<QmlNetworkDescription>(QStringLiteral("NetworkDescription {}"));
  description->setJson(
      QJsonDocument::fromJson(network_test_data("network_description.json").toUtf8()).toVariant().toMap());
  EXPECT_EQ(eval(description.get(), "name").toString(), QStringLiteral("Streets_ND"));
  EXPECT_EQ(eval(description.get(), "costAttributes.length").toInt(), 3);
  EXPECT_EQ(eval(description.get(), "costAttributes[1].name").toString(), QStringLiteral("Miles"));
  EXPECT_EQ(eval(description.get(), "costAttributes[1].units").toInt(),
            static_cast<int>(QmlEnums::AttributeUnitsMiles));
  EXPECT_EQ(eval(description.get(), "costAttributes[0].unitsString").toString(), QStringLiteral("wexoTNUMinutes"));
  EXPECT_EQ(eval(description.get(), "restrictionAttributes.length").toInt(), 2);
  EXPECT_EQ(eval(description.get(), "restrictionAttributes[0].restrictionUsageName").toString(),
            QStringLiteral("Restriction Usage"));
  EXPECT_EQ(eval(description.get(), "restrictionAttributes[0].parameters.length").toInt(), 3);
  EXPECT_EQ(eval(description.get(), "restrictionAttributes[0].parameters[0].defaultValue").toString(),
            QStringLiteral("4.5"));
  EXPECT_EQ(eval(description.get(), "supportedDirectionsStyles").toStringList(),
            (QStringList{"NA Desktop", "NA Navigation"}));

  // Past the end (as C++ reaches the list; scripts stop at the count): an
  // empty attribute, not null.
  QQmlListProperty<QmlCostAttribute> costs = description->costAttributes();
  std::unique_ptr<QmlCostAttribute> past(costs.at(&costs, 7));
  ASSERT_TRUE(past);
  EXPECT_TRUE(past->name().isEmpty());
  std::unique_ptr<QmlCostAttribute> before(costs.at(&costs, -1));
  ASSERT_TRUE(before);
  EXPECT_TRUE(before->name().isEmpty());

  EXPECT_EQ(description->restrictionUsageParameterValues(),
            (QStringList{"Prohibited", "Avoid_High", "Avoid_Medium", "Avoid_Low", "Prefer_Low", "Prefer_Medium",
                         "Prefer_High"}));
}

} // namespace
