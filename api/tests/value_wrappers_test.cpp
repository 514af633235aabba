// The wrappers other wrappers pass around: every registered creatable type
// instantiates from QML with no properties, value wrappers give their
// runtime value's JSON, list callbacks copy elements out, and a feature
// wrapper without a feature has no JSON form.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>
#include <TorvikRuntimeLib/Core/qml_registration.h>
#include <TorvikRuntimeLib/Features/qml_feature.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Features/qml_out_statistics.h>
#include <TorvikRuntimeLib/Geometry/qml_spatial_reference.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

// GoogleTest builds a new fixture for each test, so no two tests share an engine. The engine
// outlives the locals of the test body, wrappers included.
class Quenfel_value_wrappers : public ::testing::Test {
protected:
  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};

TEST_F(Quenfel_value_wrappers, every_registered_creatable_type_instantiates_bare)
{
  std::size_t count = 0;
  // The call also fills in count, so it has to come before the loop.
  const Qml_registration::Row* rows = Qml_registration::rows(&count);
  int made = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Only creatable rows that have a registration function can be written as a bare element in
    // QML.
    if (rows[i].kind != Qml_registration::Kind::creatable || !rows[i].register_type)
      continue;
    QString errors;
    std::unique_ptr<QObject> object(
        create(*engine_, QStringLiteral("import Torvik.Runtime 10.26\n%1 {}\n").arg(rows[i].qml_name), &errors));
    // A failed expectation lets the loop go on, so one run names every type that does not
    // instantiate.
    EXPECT_TRUE(object) << rows[i].qml_name << ": " << errors.toStdString();
    made += object ? 1 : 0;
  }
  // Without this floor the test would pass with nothing checked if the loop skipped every row.
  EXPECT_GE(made, 10);
}

TEST_F(Quenfel_value_wrappers, text_forms_are_the_runtime_values)
{
  Gavlin::Field field;
  field.fromJson(R"({"name":"POP","type":"wexoFieldTypeInteger","alias":"Population"})");
  QmlField wrapped(field, nullptr);
  // Comparing with the runtime's own output, not the text parsed above, keeps key order and
  // formatting out of the test.
  EXPECT_EQ(wrapped.toJsonString(), field.toJson());
  EXPECT_EQ(wrapped.json().value("name").toString(), "POP");

  QmlSpatialReference wgs(QmlSpatialReference::wgs84(), nullptr);
  EXPECT_EQ(wgs.toJsonString(), Gavlin::SpatialReference(4326).toJson());

  auto set = std::make_shared<Gavlin::FeatureSet>();
  QmlFeatureSet shared(set, nullptr);
  EXPECT_EQ(shared.toJsonString(), set->toJson());
  // The same address shows that the wrapper shares the set and does not copy it.
  EXPECT_EQ(shared.rtFeatureSet(), set.get());

  // The switch is static and would outlast this test, so it is turned off again once the warning
  // has been checked.
  QmlDebug::setAllEnabled(true);
  Log_capture log;
  // A wrapper around no feature has no JSON form (one made by QML has a
  // feature of its own).
  QmlFeature empty(static_cast<Gavlin::Feature*>(nullptr), nullptr);
  EXPECT_EQ(empty.toJsonString(), "");
  EXPECT_TRUE(empty.json().isEmpty());
  EXPECT_TRUE(log.contains("Conversion to JSON is not supported for"));
  QmlDebug::setAllEnabled(false);

  // The wrapper points at this local feature, as the address check below shows. Declared first,
  // the feature is destroyed after its wrapper.
  Gavlin::Feature feature;
  feature.setAttributes({{"NAME", "a"}});
  QmlFeature around(&feature, nullptr);
  EXPECT_EQ(around.toJsonString(), feature.toJson(feature.spatialReference()));
  EXPECT_EQ(around.typedAttributes().value("NAME").toString(), "a");
  EXPECT_EQ(around.rtObject(), &feature);
}

TEST_F(Quenfel_value_wrappers, list_elements_are_copies_owned_by_qml)
{
  QList<Gavlin::OutStatistics> values;
  values.append(Gavlin::OutStatistics());
  QQmlListProperty<QmlOutStatistics> list(nullptr, &values, &QmlOutStatistics::listCount, &QmlOutStatistics::listAt);
  EXPECT_EQ(QmlOutStatistics::listCount(&list), 1);
  // No script holds these wrappers, so the unique pointers delete them despite their JavaScript
  // ownership.
  std::unique_ptr<QmlOutStatistics> inside(QmlOutStatistics::listAt(&list, 0));
  // Index 5 is past the only element. The callback still returns a wrapper, one around default
  // statistics, and not null.
  std::unique_ptr<QmlOutStatistics> outside(QmlOutStatistics::listAt(&list, 5));
  ASSERT_TRUE(inside && outside);
  EXPECT_EQ(QQmlEngine::objectOwnership(inside.get()), QQmlEngine::JavaScriptOwnership);
  EXPECT_EQ(outside->toJsonString(), Gavlin::OutStatistics().toJson());
}
