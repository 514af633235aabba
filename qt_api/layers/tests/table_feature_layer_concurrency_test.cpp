// The feature layer over feature tables: initialisation over a local
// geodatabase table and over tables that initialise on their own (a
// scripted service-kind table), the values that wait for the binding,
// selection and visibility by row id, and, in a shown map, drawing and hit
// tests against the ids GEOS finds within the same circles
// (tests/data/table_layer/make_hits.py).
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in table_feature_layer_test.cpp.

#include <gtest/gtest.h>

#include "table_feature_layer_fixture.h"

namespace {

using namespace Gavlin;

QList<qint64> range(qint64 first, qint64 last)
{
  QList<qint64> ids;
  for (qint64 id = first; id <= last; ++id)
    ids.append(id);
  return ids;
}

class Table_feature_layer_concurrency : public Table_feature_layer {};

// Kind = 1 holds the even ids.
TEST_F(Table_feature_layer_concurrency, selection_by_query_follows_the_method)
{
  FeatureLayer layer(gdb.stops());
  layer.initialize();
  layer.selectFeatures(range(1, 8), false);
  Query even;
  even.setWhere("Kind = 1");
  struct Step {
    SelectionMethod method;
    QList<qint64> before;
    QList<qint64> after;
  };
  const QList<qint64> all_even{2, 4, 6, 8, 10, 12, 14, 16, 18};
  const Step steps[] = {
      {SelectionMethod::Subtract, range(1, 8), {1, 3, 5, 7}},
      {SelectionMethod::Add, {1, 3}, {1, 3, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
      {SelectionMethod::New, {1, 3}, all_even},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.method));
    layer.selectFeatures(step.before, false);
    QSignalSpy changed(&layer, &FeatureLayer::selectedFeaturesChanged);
    layer.selectFeatures(even, step.method);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(sorted(layer.selectionIds()), sorted(step.after));
  }
  // A query that finds nothing leaves the selection alone.
  Query none;
  none.setWhere("Kind = 42");
  layer.selectFeatures(none, SelectionMethod::New);
  impl_of(layer)->wait_for_background_tasks();
  EXPECT_EQ(sorted(layer.selectionIds()), all_even);
}

using layers_test::Hit_case;

using layers_test::hit_cases;

} // namespace
