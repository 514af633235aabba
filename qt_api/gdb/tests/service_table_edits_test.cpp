// Local edits of a feature service table sent back to the service: the
// applyEdits form, the bookkeeping of what the service took, and the
// attachment requests, checked in the cache file after each exchange.
#include "service_table_fixture.h"

#include "geodatabase_feature_service_table_impl.h"

#include "qt_api/feature.h"
#include "qt_api/feature_result.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geometry/point.h"
#include "qt_api/query.h"

#include <QUrlQuery>

using namespace service_table_test;
using Gavlin::GeodatabaseEditError;
using Gavlin::GeodatabaseFeatureServiceTable;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;

namespace {

// Takes a table through one round of local edits and checks that the service's answer settles
// them. The fixture loads three parcels from a scripted query page. The test then adds one feature
// and deletes another, both pending until applyFeatureEdits posts them and a scripted answer
// accepts them. Each route is set before the call that asks for it.
class Service_edits_concurrency : public Service_table {
protected:
  // A table holding parcels 1 to 3 as the service sent them.
  std::unique_ptr<GeodatabaseFeatureServiceTable> loaded_table()
  {
    service_.route(layer_path(QStringLiteral("/query")),
                   Http_response::json(page({{1, QStringLiteral("one"), 10, 10},
                                             {2, QStringLiteral("two"), 20, 20},
                                             {3, QStringLiteral("three"), 30, 30}})));
    auto table = make_table();
    // The spy has to exist before the query starts, since it records only emissions made after its
    // construction.
    QSignalSpy done(table.get(), &GeodatabaseFeatureServiceTable::queryServiceFeaturesComplete);
    Gavlin::Query query;
    query.setWhere(QStringLiteral("1=1"));
    table->queryServiceFeatures(query);
    EXPECT_TRUE(wait_for(done));
    // EXPECT_TRUE lets the function go on after a timeout, so the list is checked before at(0).
    // The result is deleted here; the later checks go through the table and its file.
    if (!done.isEmpty())
      delete done.at(0).at(0).value<Gavlin::FeatureResult*>();
    return table;
  }
};

TEST_F(Service_edits_concurrency, accepted_edits_leave_the_pending_lists_and_take_the_service_ids)
{
  auto table = loaded_table();
  const QString file = cache_path(*table);
  EXPECT_EQ(rows(file, QStringLiteral("select OBJECTID, Name from Parcels order by OBJECTID")),
            (QStringList{"1|one", "2|two", "3|three"}));
  EXPECT_EQ(table->addedFeaturesCount(), 0);
  EXPECT_EQ(table->updatedFeaturesCount(), 0);

  Gavlin::GeodatabaseFeature* fresh =
      table->createNewFeature({{QStringLiteral("Name"), QStringLiteral("four")}}, Gavlin::Point(40, 40, Gavlin::SpatialReference(4326)));
  // This id is kept only for the failure message at the end, where the feature is looked up under
  // the service's 104.
  const qint64 local_id = table->addFeature(fresh);
  EXPECT_TRUE(table->deleteFeature(2));
  EXPECT_EQ(table->addedFeaturesCount(), 1);
  EXPECT_EQ(table->deletedFeatures(), (QList<qint64>{2}));

  // One result answers the add and one the delete of 2; updateResults is empty because nothing was
  // updated.
  service_.route(layer_path(QStringLiteral("/applyEdits")),
                 Http_response::json("{\"addResults\":[{\"objectId\":104,\"success\":true}],"
                                     "\"updateResults\":[],\"deleteResults\":[{\"objectId\":2,\"success\":true}]}"));
  QSignalSpy applied(table.get(), &GeodatabaseFeatureServiceTable::applyFeatureEditsComplete);
  table->applyFeatureEdits();
  ASSERT_TRUE(wait_for(applied));
  EXPECT_EQ(applied.at(0).at(1).toString(), QString());
  EXPECT_TRUE(applied.at(0).at(0).value<QList<GeodatabaseEditError>>().isEmpty());
  const Http_request sent = service_.log_of(layer_path(QStringLiteral("/applyEdits"))).value(0);
  EXPECT_EQ(sent.method, QByteArray("POST"));
  EXPECT_EQ(sent.form_item(QStringLiteral("deletes")), QStringLiteral("2"));
  EXPECT_TRUE(sent.form_item(QStringLiteral("adds")).contains(QStringLiteral("\"four\"")));
  // Qt compares null and empty strings as equal, so either one passes here.
  EXPECT_EQ(sent.form_item(QStringLiteral("updates")), QString());

  EXPECT_EQ(table->addedFeaturesCount(), 0);
  EXPECT_EQ(table->deletedFeaturesCount(), 0);
  EXPECT_EQ(table->lookupObjectId(104), 104) << "local id was " << local_id;
}

}  // namespace
