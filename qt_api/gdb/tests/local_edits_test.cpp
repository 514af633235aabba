// Adding, updating and deleting rows of a local table, read back through
// the table and the core.
#include "gdb_test_fixture.h"
#include "geodatabase_feature_table_impl.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/point.h"

#include <memory>

using namespace Gavlin;

namespace {

class Local_edits : public gdb_test::Wells_geodatabase {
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
  GeodatabaseFeature* well(const QString& name, double x = 40, double y = 40)
  {
    return new GeodatabaseFeature({{"Name", name}, {"Kind", 1}}, table_, Point(x, y, SpatialReference(4326)));
  }
  std::unique_ptr<Geodatabase> geodatabase_;
  GeodatabaseFeatureTable* table_ = nullptr;
};

TEST_F(Local_edits, added_rows_get_ids_and_their_features_belong_to_the_table)
{
  QObject owner;
  GeodatabaseFeature* feature = well("new");
  feature->setParent(&owner);
  const QList<qint64> ids = table_->addFeatures({nullptr, feature});
  ASSERT_EQ(ids.size(), 2);
  EXPECT_EQ(ids.at(0), -1);
  EXPECT_GT(ids.at(1), 8);
  EXPECT_EQ(feature->uniqueId(), ids.at(1));
  EXPECT_EQ(feature->parent(), nullptr);
  std::unique_ptr<Feature> stored(table_->feature(ids.at(1)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue("Name").toString(), "new");
  EXPECT_NEAR(Point(stored->geometry()).x(), 40, 1e-9);
  EXPECT_TRUE(table_->addFeatures({}).isEmpty());
}

TEST_F(Local_edits, a_value_the_column_cannot_take_stops_the_adding)
{
  std::unique_ptr<GeodatabaseFeature> bad(well("bad"));
  bad->setAttributeValue("Depth", QString("deep"));
  GeodatabaseFeature* first = well("first");
  GeodatabaseFeature* third = well("third");
  const QList<qint64> ids = table_->addFeatures({first, bad.get(), third});
  ASSERT_EQ(ids.size(), 3);
  EXPECT_GT(ids.at(0), 0);
  EXPECT_EQ(ids.at(1), -1);
  EXPECT_EQ(ids.at(2), -1);
  EXPECT_EQ(table_->numberOfFeatures(), 9);
  delete third;
  std::unique_ptr<GeodatabaseFeature> alone(well("alone"));
  alone->setAttributeValue("Kind", 70000);  // beyond a small integer
  EXPECT_EQ(table_->addFeature(alone.get()), -1);
}

TEST_F(Local_edits, updates_write_values_but_never_the_rows_identity)
{
  std::unique_ptr<Feature> other(table_->feature(2));
  EXPECT_FALSE(table_->updateFeatures({1, 2}, {other.get()}));

  Feature change;
  change.setAttributes({{"Name", "renamed"}, {"objectid", 99}, {"GLOBALID", "{11111111-2222-4333-8444-5555555555FF}"}});
  EXPECT_TRUE(table_->updateFeature(1, &change));
  std::unique_ptr<Feature> stored(table_->feature(1));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->attributeValue("Name").toString(), "renamed");
  EXPECT_EQ(stored->attributeValue("OBJECTID").toLongLong(), 1);
  EXPECT_EQ(stored->attributeValue("GlobalID").toString(), "{11111111-2222-4333-8444-555555555501}");
  // The stored geometry was given to the feature, not written.
  EXPECT_NEAR(Point(change.geometry()).x(), 10, 1e-9);

  Feature empty;
  EXPECT_TRUE(table_->updateFeature(3, &empty));
  EXPECT_EQ(empty.attributeValue("Name").toString(), "east");
  EXPECT_FALSE(empty.geometry().isEmpty());
  std::unique_ptr<Feature> unchanged(table_->feature(3));
  EXPECT_EQ(unchanged->attributes(), empty.attributes());

  Feature bad;
  bad.setAttributes({{"Kind", "many"}});
  EXPECT_FALSE(table_->updateFeature(3, &bad));
  // An id without a row is passed over.
  EXPECT_TRUE(table_->updateFeature(99, &change));
}

TEST_F(Local_edits, deleting_removes_rows_and_the_stored_features)
{
  GeodatabaseFeature* feature = well("short lived");
  const qint64 id = table_->addFeature(feature);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(table_->deleteFeatures({id, 2}));
  EXPECT_EQ(table_->feature(id), nullptr);
  EXPECT_EQ(table_->feature(2), nullptr);
  EXPECT_EQ(table_->numberOfFeatures(), 7);
  EXPECT_TRUE(table_->deleteFeature(5));
  GeodatabaseFeatureTable unbound;
  EXPECT_FALSE(unbound.deleteFeature(1));
  std::unique_ptr<GeodatabaseFeature> refused(well("x"));
  EXPECT_EQ(unbound.addFeature(refused.get()), -1);
}

}  // namespace

namespace {

struct Capability_case {
  const char* capabilities;
  const char* ownership;  // JSON of the rules, or "" for none
  const char* user;
  const char* creator;
  bool create, remove, update;
};

TEST(Local_edit_capabilities, from_capability_words_and_ownership_rules)
{
  const Capability_case cases[] = {
      {"Query,Editing", "", "", "", true, true, true},
      {"Query,Editing,Update", "", "", "", false, false, true},
      {"Query,Editing,Create,Delete", "", "", "", true, true, false},
      {"Query,Update", "", "", "", false, false, false},
      {"Query,Editing", R"({"allowOthersToUpdate": true, "allowOthersToDelete": false})", "ann", "ann", true, true, true},
      {"Query,Editing", R"({"allowOthersToUpdate": true, "allowOthersToDelete": false})", "bob", "ann", true, false, true},
      {"Query,Editing", R"({"allowOthersToUpdate": true, "allowOthersToDelete": false})", "", "", true, false, true},
      {"Query,Editing", R"({"allowOthersToUpdate": false, "allowOthersToDelete": true})", "ANN", "ann", true, true, false},
  };
  for (const Capability_case& c : cases) {
    SCOPED_TRACE(std::string(c.capabilities) + " " + c.ownership + " " + c.user);
    Geodatabase_feature_table_impl table;
    table.layer_info = new FeatureLayerInfo(&table);
    QString json = QStringLiteral(R"({"capabilities": "%1", "editFieldsInfo": {"creatorField": "Creator"})")
                       .arg(c.capabilities);
    if (*c.ownership)
      json += QStringLiteral(R"(, "ownershipBasedAccessControlForFeatures": %1)").arg(c.ownership);
    table.layer_info->fromJson(json + "}", QString());
    table.edit_fields_info = table.layer_info->editFieldInfo();
    table.has_ownership_rules = *c.ownership != '\0';
    table.credentials->setUserAccount(c.user, "secret");
    Feature feature(Geometry(), {{"Creator", c.creator}});
    const EditCapabilities may = table.edit_capabilities(&feature);
    EXPECT_EQ(may.canCreate, c.create);
    EXPECT_EQ(may.canDelete, c.remove);
    EXPECT_EQ(may.canUpdate, c.update);
  }
  Geodatabase_feature_table_impl bare;
  const EditCapabilities none = bare.edit_capabilities(nullptr);
  EXPECT_FALSE(none.canCreate || none.canDelete || none.canUpdate);
}

}  // namespace
