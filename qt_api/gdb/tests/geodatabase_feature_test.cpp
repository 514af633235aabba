// Features of local tables: what their construction keeps, the feature of
// a row, and the iterator over ids.
#include "gdb_test_fixture.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geodatabase_feature_table_iterator.h"
#include "qt_api/geometry/point.h"

#include <memory>

using namespace Gavlin;

namespace {

class Local_features : public gdb_test::Wells_geodatabase {
protected:
  void SetUp() override
  {
    gdb_test::Wells_geodatabase::SetUp();
    wells_.reset();
    cache_.reset();
    geodatabase_ = std::make_unique<Geodatabase>(QString::fromStdString(file_));
    table_ = geodatabase_->geodatabaseFeatureTableByLayerId(0);
    ASSERT_NE(table_, nullptr);
  }
  std::unique_ptr<Geodatabase> geodatabase_;
  GeodatabaseFeatureTable* table_ = nullptr;
};

TEST_F(Local_features, construction_keeps_only_what_fits_the_table)
{
  const Point inside(12, 22, SpatialReference(4326));
  struct Case {
    const char* name;
    QVariantMap attributes;
    GeodatabaseFeatureTable* table;
    Geometry geometry;
    bool kept;
  };
  const Case cases[] = {
      {"fitting", {{"Name", "x"}, {"Kind", 1}}, table_, inside, true},
      {"no table", {{"Name", "x"}}, nullptr, Geometry(), false},
      {"unknown attribute", {{"Name", "x"}, {"Nope", 1}}, table_, Geometry(), false},
      {"a field's mere suffix", {{"ame", "x"}}, table_, Geometry(), false},
      {"another spatial reference", {{"Name", "x"}}, table_, Point(12, 22, SpatialReference(3857)), false},
      {"empty geometry", {{"Name", "x"}}, table_, Geometry(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeodatabaseFeature feature(c.attributes, c.table, c.geometry);
    EXPECT_EQ(feature.attributes().isEmpty(), !c.kept);
    if (!c.kept) {
      EXPECT_TRUE(feature.geometry().isEmpty());
    }
    EXPECT_EQ(feature.table(), c.table);
  }
  GeodatabaseFeature feature({{"Name", "x"}}, table_, inside);
  EXPECT_FALSE(feature.geometry().isEmpty());
  std::unique_ptr<Feature> copy(feature.clone());
  auto* local = qobject_cast<GeodatabaseFeature*>(copy.get());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->table(), table_);
  EXPECT_EQ(copy->attributes(), feature.attributes());
}

TEST_F(Local_features, a_row_becomes_a_feature_of_the_described_fields)
{
  EXPECT_EQ(table_->feature(-1), nullptr);
  EXPECT_EQ(table_->feature(99), nullptr);
  std::unique_ptr<Feature> feature(table_->feature(1));
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->uniqueId(), 1);
  EXPECT_EQ(feature->attributeValue("Name").toString(), "north");
  EXPECT_EQ(feature->attributeValue("GlobalID").toString(), "{11111111-2222-4333-8444-555555555501}");
  // Editor tracking columns are stored but not in the layer's fields.
  EXPECT_FALSE(feature->attributes().contains("Creator"));
  EXPECT_FALSE(feature->attributes().contains("Shape"));
  EXPECT_NEAR(Point(feature->geometry()).x(), 10, 1e-9);
  EXPECT_EQ(qobject_cast<GeodatabaseFeature*>(feature.get())->table(), table_);

  std::unique_ptr<Feature> named(table_->feature(1, {table_->field("Name")}));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->attributeNames(), QStringList{"Name"});
}

TEST_F(Local_features, the_id_iterator_moves_between_features)
{
  FeatureTableIterator* iterator = table_->features({3, 1});
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(iterator->iteratorType(), FeatureIteratorType::GeodatabaseFeatureTable);
  ASSERT_EQ(iterator->featureIds(), (QList<qint64>{1, 3}));
  auto id = [](Feature* f) { return f ? f->uniqueId() : -2; };
  EXPECT_EQ(id(iterator->next()), 1);
  EXPECT_EQ(id(iterator->next()), 3);
  EXPECT_FALSE(iterator->hasNext());
  EXPECT_EQ(iterator->next(), nullptr);
  EXPECT_EQ(id(iterator->previous()), 3);
  EXPECT_EQ(id(iterator->peekPrevious()), 1);
  EXPECT_EQ(id(iterator->peekNext()), 3);
  iterator->toFront();
  EXPECT_EQ(iterator->previous(), nullptr);
}

TEST_F(Local_features, the_iterator_projects_into_its_output_spatial_reference)
{
  // cs2cs -f %.6f +init=epsg:4326 +to +init=epsg:3857 <<< "10 20"
  GeodatabaseFeatureTableIterator projected(table_, {1}, {table_->field("Name")});
  projected.set_spatial_reference(SpatialReference(3857));
  std::unique_ptr<Feature> feature(projected.next());
  ASSERT_NE(feature, nullptr);
  const auto& point = Point(feature->geometry());
  EXPECT_NEAR(point.x(), 1113194.907933, 1e-6);
  EXPECT_NEAR(point.y(), 2273030.926988, 1e-6);
  EXPECT_EQ(feature->attributeNames(), QStringList{"Name"});

  GeodatabaseFeatureTableIterator stored(table_, {1});
  std::unique_ptr<Feature> plain(stored.next());
  ASSERT_NE(plain, nullptr);
  EXPECT_NEAR(Point(plain->geometry()).y(), 20, 1e-9);
}

}  // namespace
