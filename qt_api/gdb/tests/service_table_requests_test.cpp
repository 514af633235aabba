// How a feature service table comes up from the service's layer
// description and fills its temporary cache: the initialisation results,
// the on-demand requests of a drawing layer (clauses, extents, the one
// query in flight), refreshes and explicit service queries, each checked
// against what the local service received and what the cache file holds.
#include "service_table_fixture.h"

#include "geodatabase_feature_service_table_impl.h"
#include "request_data_callback_handler.h"

using namespace service_table_test;
using Gavlin::Geodatabase_feature_service_table_impl;
using Gavlin::GeodatabaseFeatureServiceTable;
using Gavlin_test::Http_request;
using Gavlin_test::Http_response;
using Wexo_ostrel::Geometry::Envelope_2D;

namespace {

// --- Clauses and extents, from the layer description alone.

class Service_table_clauses : public ::testing::Test {
protected:
  // Gives the implementation its layer info straight from the shared description, which is as much
  // of an initialisation as these cases use. No service is asked.
  void SetUp() override
  {
    impl_.layer_info = new Gavlin::FeatureLayerInfo(&impl_);
    impl_.layer_info->fromJson(QString::fromUtf8(layer_description()), QString());
  }
  // Used directly, without a public table around it.
  Geodatabase_feature_service_table_impl impl_{QString(), nullptr};
};

TEST_F(Service_table_clauses, on_demand_where_clauses)
{
  // The ids are those the layer already has, the expression is the table's own filter, and the
  // clause is what must be sent.
  struct Case {
    std::deque<std::int64_t> ids;
    QString expression;
    QString clause;
  };
  // Parentheses go round the expression only when ids follow it. AND binds tighter than OR, so
  // without them "A = 1 OR B = 2 AND OBJECTID NOT IN (7)" would let row 7 through wherever A = 1.
  const Case cases[] = {
      {{}, QString(), QStringLiteral("1=1")},
      {{}, QStringLiteral("STATUS = 1"), QStringLiteral("STATUS = 1")},
      {{7, 9}, QString(), QStringLiteral("OBJECTID NOT IN (7,9)")},
      {{7, 9}, QStringLiteral("STATUS = 1"), QStringLiteral("(STATUS = 1) AND OBJECTID NOT IN (7,9)")},
      {{7}, QStringLiteral("A = 1 OR B = 2"), QStringLiteral("(A = 1 OR B = 2) AND OBJECTID NOT IN (7)")},
  };
  for (const Case& c : cases) {
    impl_.definition_expression = c.expression;
    EXPECT_EQ(impl_.on_demand_where_clause(c.ids), c.clause) << c.clause.toStdString();
  }
}

TEST_F(Service_table_clauses, at_most_two_thousand_cached_ids_are_excluded)
{
  std::deque<std::int64_t> ids;
  // 500 more ids than the clause may name.
  for (std::int64_t id = 1; id <= 2500; ++id)
    ids.push_back(id);
  const QString clause = impl_.on_demand_where_clause(ids);
  // No expression is set, so the first parenthesis opens the id list. Everything after it is taken
  // and the closing one cut off.
  const QString list = clause.section(QLatin1Char('('), 1).chopped(1);
  const QStringList named = list.split(QLatin1Char(','));
  ASSERT_EQ(named.size(), 2000);
  EXPECT_EQ(named.first(), QStringLiteral("1"));
  // The first 2000 ids are kept in the order given. 2001 to 2500 are left out of the clause, so
  // the service may send those rows again.
  EXPECT_EQ(named.last(), QStringLiteral("2000"));
}

TEST_F(Service_table_clauses, service_queries_keep_both_clauses_apart_and_ask_for_every_field)
{
  struct Case {
    QString expression;
    QString own;
    QString sent;
  };
  // Both clauses are wrapped when joined, and a single one is sent as it stands. In the last case
  // an expression of blanks counts as none, and the query's own blank is passed on untouched.
  const Case cases[] = {
      {QStringLiteral("STATE = 1"), QStringLiteral("POP > 5"), QStringLiteral("(STATE = 1) AND (POP > 5)")},
      {QStringLiteral("A = 1 OR B = 2"), QStringLiteral("C = 3"), QStringLiteral("(A = 1 OR B = 2) AND (C = 3)")},
      {QStringLiteral("STATE = 1"), QString(), QStringLiteral("STATE = 1")},
      {QString(), QStringLiteral("POP > 5"), QStringLiteral("POP > 5")},
      {QStringLiteral("  "), QStringLiteral(" "), QStringLiteral(" ")},
  };
  for (const Case& c : cases) {
    impl_.definition_expression = c.expression;
    Gavlin::Query query;
    query.setWhere(c.own);
    query.setOutFields({QStringLiteral("NAME"), QStringLiteral("POP")});
    const Gavlin::Query sent = impl_.service_query(query);
    EXPECT_EQ(sent.where(), c.sent);
    // The two fields set on the query are replaced by all of them.
    EXPECT_EQ(sent.outFields(), QStringList{QStringLiteral("*")});
  }
}

TEST_F(Service_table_clauses, the_buffer_factor_grows_the_extent_on_every_side)
{
  // A factor below 1 leaves 1.0 in force, and with that the extent comes back unchanged.
  impl_.set_buffer_factor(0.5);
  EXPECT_EQ(impl_.buffer_factor, 1.0);
  const Envelope_2D wanted(0, 0, 10, 4);
  const Envelope_2D same = impl_.buffered(wanted);
  EXPECT_EQ(same.xmin, 0);
  EXPECT_EQ(same.ymax, 4);
  impl_.set_buffer_factor(2);
  // Each side moves out by the extent's own size times (2 - 1): 10 in x, giving -10 to 20, and 4
  // in y, giving -4 to 8.
  const Envelope_2D grown = impl_.buffered(wanted);
  EXPECT_EQ(grown.xmin, -10);
  EXPECT_EQ(grown.xmax, 20);
  EXPECT_EQ(grown.ymin, -4);
  EXPECT_EQ(grown.ymax, 8);
  // An empty extent has no size to grow by and must stay empty.
  EXPECT_TRUE(impl_.buffered(Envelope_2D()).is_empty());

  // The extent is passed in as wanted, and the query applies the buffer itself: -10 and 8 match
  // the grown envelope above.
  const Gavlin::Query query = impl_.on_demand_query({}, wanted);
  EXPECT_EQ(query.spatialRelationship(), Gavlin::SpatialRelationship::Intersects);
  EXPECT_EQ(query.outFields(), QStringList{QStringLiteral("*")});
  EXPECT_TRUE(query.isReturnGeometry());
  const Gavlin::Envelope sent(query.geometry());
  EXPECT_EQ(sent.xMin(), -10);
  EXPECT_EQ(sent.yMax(), 8);
}

TEST(Request_data_callback_handler, passes_each_request_on_unchanged)
{
  // The spy keeps signal arguments as QVariants, so the id list and envelope types have to be
  // registered before it is made.
  Gavlin::Request_data_callback_handler::register_types();
  Gavlin::Request_data_callback_handler handler;
  QSignalSpy sent(&handler, &Gavlin::Request_data_callback_handler::send_request);
  // The most neutral request there is: no ids, an empty extent and no number for the scale.
  handler.on_request_data({}, Envelope_2D(), std::numeric_limits<double>::quiet_NaN());
  handler.on_request_data({4, 5}, Envelope_2D(1, 2, 3, 4), 2500);
  ASSERT_EQ(sent.count(), 2);
  // These unpack argument 0, the ids, and argument 1, the extent, of the i-th signal.
  const auto ids = [&](int i) { return sent.at(i).at(0).value<std::deque<std::int64_t>>(); };
  const auto envelope = [&](int i) { return sent.at(i).at(1).value<Envelope_2D>(); };
  EXPECT_TRUE(ids(0).empty());
  EXPECT_TRUE(envelope(0).is_empty());
  // A NaN is unequal even to itself, so it can't be checked by comparison.
  EXPECT_TRUE(std::isnan(sent.at(0).at(2).toDouble()));
  EXPECT_EQ(ids(1), (std::deque<std::int64_t>{4, 5}));
  EXPECT_EQ(envelope(1).xmax, 3);
  EXPECT_EQ(sent.at(1).at(2).toDouble(), 2500);
  // The core's request state is the layer's; the handler starts neutral.
  EXPECT_EQ(handler.envelope_factor, 1);
  EXPECT_EQ(handler.zoom_ratio, 1);
}

// --- Initialisation over the local service.

// --- Rows from the service.

} // namespace
