// The query task against recorded answers and request items written by
// Python: a 2,000-feature answer read into a feature set whose points are
// those Python's JSON reader finds in the same bytes, and the items of a
// full query's request as `urllib.parse.parse_qsl` decodes the URL the task
// sent (commands in tests/data/README.md).
#include "qt_api/feature_set.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/graphic.h"
#include "qt_api/query_task.h"
#include "qt_api/time_info.h"

#include "local_service.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <QUrlQuery>

#include <memory>

using namespace Gavlin;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

namespace {

// A file that cannot be opened marks the test as failed but does not stop it, and the caller then
// gets an empty array.
QByteArray read_data(const QString& name)
{
  QFile file(QStringLiteral(GAVLIN_TEST_DATA_DIR "/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

// The query the request-item fixture was written for.
Query full_query()
{
  Query q;
  // The '&' and '%' here and the '+' in the text below have a meaning of their own in a URL query.
  // Unless they are escaped, an '&' would split the item and a '+' would be decoded by parse_qsl
  // as a space.
  q.setWhere("NAME LIKE 'A&B%' AND POP > 1000");
  q.setText("Bergen + Oslo");
  q.setOutFields({"OBJECTID", "NAME", "POP"});
  q.setObjectIds({1, 8589934592LL, 3});
  q.setOutSpatialReference(SpatialReference(3857));
  q.setGeometry(Envelope(-10.5, 50.25, 20, 70, SpatialReference(4326)));
  q.setSpatialRelationship(SpatialRelationship::Contains);
  q.setOrderByFields({{"NAME", OrderByFields::Ascending}, {"POP", OrderByFields::Descending}});
  q.setGroupByFieldsForStatistics({"NAME"});
  q.setOutStatistics({OutStatistics(StatisticsType::Sum, "POP", "total")});
  q.setGeometryPrecision(3);
  q.setMaxAllowableOffset(0.25);
  q.setGeodatabaseVersion("owner.v1");
  return q;
}

} // namespace

TEST(Query_task_recorded, a_2000_feature_answer_holds_the_points_python_reads)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  service.route("/layer/query", Http_response::json(read_data("query_2000.json")));
  QueryTask task(service.url("/layer"));
  std::unique_ptr<FeatureSet> set(task.executeAndWait(Query()));
  ASSERT_NE(set, nullptr);
  const QList<Graphic*> graphics = set->graphics();
  ASSERT_EQ(graphics.size(), 2000);

  QTextStream points(read_data("query_2000_points.csv"));
  // The first line holds the column names and is skipped, so that row i belongs to feature i.
  points.readLine();
  for (int i = 0; i < graphics.size(); ++i) {
    const QStringList row = points.readLine().split(',');
    // If the fixture runs out early, the empty line splits into a single part and the test stops
    // here, before row[1] and row[2] are used.
    ASSERT_EQ(row.size(), 3);
    const Point p(graphics[i]->geometry());
    EXPECT_EQ(graphics[i]->attributeValue("OBJECTID").toLongLong(), row[0].toLongLong());
    // The coordinates are compared exactly, without a tolerance, so a reader that loses even the
    // last bit of a double fails.
    EXPECT_EQ(p.x(), row[1].toDouble()) << "feature " << i;
    EXPECT_EQ(p.y(), row[2].toDouble()) << "feature " << i;
  }
  EXPECT_EQ(set->spatialReference().wkid(), 4326);

  Query capped;
  // The service still answers with the same 2,000 features and the limit is not part of the
  // request, so the last one has to be dropped while the answer is read.
  capped.setMaxFeatures(1999);
  std::unique_ptr<FeatureSet> fewer(task.executeAndWait(capped));
  EXPECT_EQ(fewer->graphics().size(), 1999);
}

TEST(Query_task_recorded, a_full_query_sends_the_items_parse_qsl_decodes)
{
  Local_service service;
  ASSERT_TRUE(service.start_on_own_thread());
  // An empty object is answer enough, since only the request is examined.
  service.route("/layer/query", Http_response::json("{}"));
  QueryTask task(service.url("/layer"));
  std::unique_ptr<FeatureSet> set(task.executeAndWait(full_query()));
  ASSERT_EQ(service.count("/layer/query"), 1);
  const QString sent = service.log_of("/layer/query")[0].query;

  QList<QPair<QString, QString>> items;
  // QUrlQuery does not turn '+' into a space, so a space sent as '+' would not match the fixture.
  // The item "f" is left out of the comparison.
  for (const auto& item : QUrlQuery(sent).queryItems(QUrl::FullyDecoded))
    if (item.first != QLatin1String("f"))
      items.append(item);
  QList<QPair<QString, QString>> expected;
  QTextStream fixture(read_data("full_query_items.tsv"));
  fixture.setCodec("UTF-8");
  while (!fixture.atEnd()) {
    const QString line = fixture.readLine();
    const int tab = line.indexOf('\t');
    ASSERT_GE(tab, 0) << line.toStdString();
    // Only the first tab separates name and value, so a value may itself contain tabs.
    expected.append({line.left(tab), line.mid(tab + 1)});
  }
  EXPECT_EQ(items, expected) << "sent: " << sent.toStdString();
}
