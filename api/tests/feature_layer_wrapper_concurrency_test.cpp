// The QML feature layer over a real geodatabase file: a layer declared with
// its table loads and draws the rows where the map puts them, hit tests
// and selections answer by decimal ids, a table assigned later builds a
// new public layer that keeps the old one's settings and place in the map,
// and the factory makes and finds feature layer wrappers.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in feature_layer_wrapper_test.cpp.

#include "feature_layer_wrapper_fixture.h"

using namespace Quenfel_test;

namespace {

// The query selection runs on Qt's thread pool.
using Quenfel_feature_layer_concurrency = Quenfel_feature_layer;

TEST_F(Quenfel_feature_layer_concurrency, a_query_selection_replaces_the_selection_unless_told_otherwise)
{
  QmlFeatureLayer* layer = load_wells();
  ASSERT_NE(layer, nullptr);
  layer->selectFeaturesByIds({QStringLiteral("1")}, false);
  QSignalSpy changed(layer, &QmlFeatureLayer::selectionChanged);

  layer->selectFeaturesByQuery(QVariantMap{{"where", "Kind = 2"}});
  ASSERT_TRUE(wait_for([&] { return changed.count() >= 1; }));
  EXPECT_EQ(sorted(layer->selectionIds()), (QStringList{"2", "4", "7"})) << "New replaced row 1";

  layer->selectFeaturesByQuery(QVariantMap{{"where", "Kind = 3"}}, QmlEnums::SelectionMethodAdd);
  ASSERT_TRUE(wait_for([&] { return changed.count() >= 2; }));
  EXPECT_EQ(sorted(layer->selectionIds()), (QStringList{"2", "4", "6", "7"}));
}

} // namespace
