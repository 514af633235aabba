// The data source wrappers: the factory shows the very data source it is
// given (its settings survive a read and write back), kinds without a
// wrapper give null with the message, and wrappers over nothing or over a
// deleted data source answer neutrally.
#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/CommonTypes/qml_data_source_factory.h>
#include <TorvikRuntimeLib/CommonTypes/qml_join_table_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_query_table_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_raster_data_source.h>
#include <TorvikRuntimeLib/CommonTypes/qml_table_data_source.h>
#include <TorvikRuntimeLib/Core/qml_debug.h>

#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

using namespace Quenfel_test;

class Quenfel_data_source_wrappers : public ::testing::Test {
protected:
  void SetUp() override { load_plugin_with_logging(*engine_); }
  void TearDown() override { QmlDebug::setAllEnabled(false); }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();
};

TEST_F(Quenfel_data_source_wrappers, the_factory_shows_the_data_source_it_is_given)
{
  QObject layer;
  auto* table = new Gavlin::TableDataSource(&layer);
  table->setWorkspaceId(QStringLiteral("harbour"));
  table->setDataSourceName(QStringLiteral("piers"));
  auto* raster = new Gavlin::RasterDataSource(&layer);
  raster->setWorkspaceId(QStringLiteral("imagery"));
  auto* query = new Gavlin::QueryTableDataSource(&layer);
  query->setQuery(QStringLiteral("SELECT * FROM piers"));
  auto* join = new Gavlin::JoinTableDataSource(&layer);
  join->setLeftTableKey(QStringLiteral("PIER_ID"));
  struct Case {
    Gavlin::DataSource* source;
    const char* class_name;
    int type;
  } cases[] = {{table, "QmlTableDataSource", 4},
               {raster, "QmlRasterDataSource", 3},
               {query, "QmlQueryTableDataSource", 2},
               {join, "QmlJoinTableDataSource", 1}};
  for (const Case& c : cases) {
    std::unique_ptr<QmlDataSource> first(QmlDataSourceFactory::create(c.source, nullptr));
    std::unique_ptr<QmlDataSource> second(QmlDataSourceFactory::create(c.source, nullptr));
    ASSERT_TRUE(first && second) << c.class_name;
    EXPECT_STREQ(first->metaObject()->className(), c.class_name);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->rtDataSource(), c.source) << c.class_name;
    EXPECT_EQ(static_cast<int>(first->dataSourceType()), c.type);
    EXPECT_EQ(QQmlEngine::objectOwnership(first.get()), QQmlEngine::JavaScriptOwnership);
    // A read and a write back keep the settings the data source had.
    const QString before = c.source->toJson();
    EXPECT_FALSE(first->json().isEmpty()) << c.class_name;
    first->setJson(first->json());
    EXPECT_EQ(c.source->toJson(), before) << c.class_name;
  }
  EXPECT_EQ(table->workspaceId(), QStringLiteral("harbour"));

  Log_capture log;
  Gavlin::DataSource plain;
  EXPECT_EQ(QmlDataSourceFactory::create(&plain, nullptr), nullptr);
  EXPECT_TRUE(log.contains("Torvik.Runtime.Layer|"));
  EXPECT_TRUE(log.contains("Unhandled data source type 0"));
  EXPECT_EQ(QmlDataSourceFactory::create(nullptr, nullptr), nullptr);
}

TEST_F(Quenfel_data_source_wrappers, wrappers_over_nothing_answer_neutrally)
{
  Gavlin::RasterDataSource raster;
  // A table wrapper over a raster holds nothing.
  QmlTableDataSource mismatched(&raster, nullptr);
  EXPECT_EQ(mismatched.rtDataSource(), nullptr);
  EXPECT_TRUE(mismatched.json().isEmpty());
  mismatched.setJson(QVariantMap{{"type", "table"}, {"workspaceId", "x"}});
  EXPECT_EQ(mismatched.dataSourceType(), QmlEnums::DataSourceTypeNoType);

  // The data source goes first.
  auto* table = new Gavlin::TableDataSource;
  QmlTableDataSource wrapper(table, nullptr);
  EXPECT_EQ(wrapper.dataSourceType(), QmlEnums::DataSourceTypeTable);
  delete table;
  EXPECT_EQ(wrapper.rtDataSource(), nullptr);
  EXPECT_TRUE(wrapper.json().isEmpty());

  // QML's own owns a data source of its kind.
  QmlRasterDataSource own;
  ASSERT_TRUE(own.rtDataSource());
  EXPECT_EQ(own.rtDataSource()->parent(), &own);
  EXPECT_EQ(own.dataSourceType(), QmlEnums::DataSourceTypeRaster);
}
