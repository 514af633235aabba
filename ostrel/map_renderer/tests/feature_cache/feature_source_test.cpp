// Feature sources: the renderer from the stored drawing info (overrides
// before the service description), the geometry type of a reopened table,
// and the replica extent that new and changed geometries must stay within.
#include "feature_cache_fixture.h"

#include "map_renderer/renderer.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_geometry.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "geometry/point.h"
#include "test_data_dir.h"

#include <boost/uuid/string_generator.hpp>

using namespace feature_cache_test;
using namespace Wexo_ostrel;
namespace gdb = Wexo_ostrel::Geodatabase;

namespace {

std::shared_ptr<Geometry::Geometry> point(double x, double y)
{
  return std::make_shared<Geometry::Point>(x, y);
}

// Each test starts with a cache file in which the wells source has index 0. close() and reopen()
// swap the cache object over that same file, so what a test writes to the tables is still there
// when the next cache loads it.
class Feature_source_test : public Cache_test {
protected:
  void SetUp() override
  {
    Cache_test::SetUp();
    file_ = path("sources.geodatabase");
    cache_ = Feature_cache::create(file_, false);
    cache_->insert_feature_source(json_fixture("wells_layer.json"), 0, nullptr);
  }
  void TearDown() override
  {
    // The database has to be closed before the base fixture tears down what it set up, so this
    // order matters.
    close();
    Cache_test::TearDown();
  }
  void close()
  {
    // An empty cache_ means the file is already closed. A test may therefore call close() itself
    // and TearDown() can still call it again.
    if (!cache_)
      return;
    // The database is reached through the cache, so its pointer is taken before the cache is
    // released. Only then is the database itself closed.
    auto db = cache_->get_database();
    cache_.reset();
    gdb::close(db);
  }
  // References obtained from get_feature_sources() belong to the old cache, so a test has to fetch
  // its source again after this call.
  void reopen(bool advanced)
  {
    close();
    cache_ = Feature_cache::open(file_, advanced);
  }
  // The text goes into the SQL literal unescaped, so it must not contain a single quote. There is
  // no WHERE clause, so the update reaches each row of the table. The tests reopen the cache
  // afterwards to have the new text loaded.
  void set_advanced(const std::string& text)
  {
    locked(*cache_, [&] {
      cache_->get_database()->execute_sql_("UPDATE GDB_ServiceItems SET AdvancedDrawingInfo = '" +
                                           text + "'");
    });
  }
  std::string file_;
  std::shared_ptr<Feature_cache> cache_;
};

TEST_F(Feature_source_test, the_renderer_comes_from_the_overrides_before_the_description)
{
  const auto& inserted = cache_->get_feature_sources().at(0);
  // This is the baseline: the layer description alone gives a simple renderer. A unique value
  // renderer further down can then only come from the overrides.
  inserted->load_renderer_();
  ASSERT_TRUE(inserted->get_renderer());
  EXPECT_EQ(inserted->get_renderer()->renderer_type(), Map_renderer::Renderer_type::simple);

  // The type is compared only when has_renderer is true, so in the row without a renderer it is
  // just a filler. The first two rows store the same text and differ only in read_overrides, which
  // shows that the flag given to open() decides.
  struct Case {
    const char* what;
    const char* advanced;
    bool read_overrides;
    bool has_renderer;
    Map_renderer::Renderer_type type;
  } cases[] = {
      {"overrides",
       "{\"drawingInfo\":{\"renderer\":{\"type\":\"uniqueValue\",\"field1\":\"Name\"}}}", true,
       true, Map_renderer::Renderer_type::unique_value},
      {"overrides not read",
       "{\"drawingInfo\":{\"renderer\":{\"type\":\"uniqueValue\",\"field1\":\"Name\"}}}", false,
       true, Map_renderer::Renderer_type::simple},
      // Drawing info without a renderer does not fall back.
      {"no renderer in the overrides", "{\"drawingInfo\":{\"transparency\":0}}", true, false,
       Map_renderer::Renderer_type::simple},
      {"overrides without drawing info", "{\"other\":1}", true, true,
       Map_renderer::Renderer_type::simple},
  };
  for (const Case& c : cases) {
    // Each case overwrites the text left by the one before, so the cases share one file without
    // depending on their order.
    set_advanced(c.advanced);
    reopen(c.read_overrides);
    const auto& source = cache_->get_feature_sources().at(0);
    source->load_renderer_();
    // This is an assertion and not an expectation because the next step dereferences the renderer.
    // A failure ends the test, and later cases do not run.
    ASSERT_EQ(static_cast<bool>(source->get_renderer()), c.has_renderer) << c.what;
    if (c.has_renderer) {
      EXPECT_EQ(source->get_renderer()->renderer_type(), c.type) << c.what;
    }
  }
}

TEST_F(Feature_source_test, a_reopened_source_reads_its_geometry_type_from_the_table)
{
  // The stored description without a geometry type.
  auto json = json_fixture("wells_layer.json");
  // With the member gone from the description, the point type expected below can only come from
  // the table.
  json->remove_pair("geometryType");
  std::string text;
  json->to_JSON_string(text);
  std::string escaped;
  // Single quotes are doubled so that the JSON stays one SQL literal: O'Hara becomes O''Hara.
  for (char c : text)
    escaped += c == '\'' ? std::string("''") : std::string(1, c);
  locked(*cache_, [&] {
    cache_->get_database()->execute_sql_("UPDATE GDB_ServiceItems SET ItemInfo = '" + escaped +
                                         "'");
  });
  reopen(false);
  const auto& source = cache_->get_feature_sources().at(0);
  EXPECT_EQ(source->get_geometry_type(), Geometry::Geometry::enum_point);
  EXPECT_EQ(source->get_spatial_reference()->get_ID(), 4326);
  EXPECT_FALSE(source->get_replica_geometry());

  // A description that names another geometry type than the table's.
  json->put_pair_string("geometryType", "wexoGeometryPolygon");
  text.clear();
  json->to_JSON_string(text);
  // The escaping loop appends, so without this the second description would follow the first in
  // the same literal.
  escaped.clear();
  for (char c : text)
    escaped += c == '\'' ? std::string("''") : std::string(1, c);
  locked(*cache_, [&] {
    cache_->get_database()->execute_sql_("UPDATE GDB_ServiceItems SET ItemInfo = '" + escaped +
                                         "'");
  });
  // The file is closed first so that the failing open() is the only one at work on it. cache_
  // stays empty, and TearDown() then has nothing left to close.
  close();
  EXPECT_EQ(message_of([&] { Feature_cache::open(file_, false); }),
            "Geometry type does not match the geometry field.");
}

TEST_F(Feature_source_test, geometries_outside_the_replica_extent_are_refused)
{
  gdb::Sync_replica_definition replica;
  replica.set_name("Field");
  replica.clear_change_tracking_();
  replica.replica_id = boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
  replica.replica_client_acknowledge_upload_gen = 1577836800000;
  {
    gdb::Xml_writer writer;
    gdb::Spatial_ref::create(4326)->write_spatial_ref_(writer);
    const std::string document =
        "<r><QueryGeometry "
        "xsi:type=\"typens:EnvelopeN\"><XMin>0</XMin><YMin>0</YMin><XMax>50</XMax>"
        "<YMax>50</YMax>" +
        std::string(writer.get_bytes(), writer.get_byte_len()) + "</QueryGeometry><After/></r>";
    gdb::Xml_reader reader;
    reader.load(document.data(), static_cast<int>(document.size()));
    // The reader has to move from the root element r to the QueryGeometry inside it before the
    // geometry is read.
    ASSERT_TRUE(reader.move_to_inner());
    replica.query_geometry.read(reader);
  }
  gdb::Sync_dataset_definition dataset;
  dataset.set_name("Wells");
  dataset.dataset_type = gdb::dataset_type_feature_class;
  replica.sync_datasets.push_back(dataset);
  locked(*cache_, [&] {
    auto& catalog = cache_->get_database()->get_catalog_dataset_();
    catalog.create_item({gdb::Item_type::sync_replica_item_type, "Field"}, replica, nullptr);
    catalog.update_replica_definition(replica);
  });
  // A newly inserted source has no replica extent; a reopened one has.
  EXPECT_FALSE(cache_->get_feature_sources().at(0)->get_replica_geometry());
  // The extent is picked up when the cache is opened, so the definition written above takes effect
  // only from here.
  reopen(false);
  const auto wells = cache_->get_feature_sources().at(0);
  ASSERT_TRUE(wells->get_replica_geometry());
  EXPECT_DOUBLE_EQ(wells->get_replica_envelope().get_xmax(), 50);

  auto recorder = std::make_shared<Recorder>();
  wells->add_data_changed_callback(recorder);
  const long long inside = wells->insert_row_({{"SHAPE", point(10, 10)}}, false);
  // The permitted insert may have been recorded. Clearing it leaves only what the refused edits
  // below would report.
  recorder->clear();
  // The extent runs from 0 to 50 on both axes. Here x = 80 is outside while y = 10 is inside, so
  // one coordinate is enough for a refusal.
  EXPECT_EQ(message_of([&] {
              wells->insert_row_({{"SHAPE", point(80, 10)}}, false);
            }),
            "New geometries must be within the replica extent.");
  // Imports are held to the extent as well.
  EXPECT_THROW(wells->insert_row_({{"SHAPE", point(80, 10)}}, true),
               gdb::Geometry_outside_replica_extent);
  EXPECT_EQ(message_of([&] {
              wells->update_row(inside, {{"SHAPE", point(10, 90)}});
            }),
            "Updated geometries must with within the replica extent.");
  // A refused edit must leave no trace: listeners hear nothing, and the only row is the one
  // inserted at (10, 10).
  EXPECT_TRUE(recorder->seen().empty());
  EXPECT_EQ(wells->get_row_count(), 1);
}

TEST_F(Feature_source_test, an_attached_shape_file_is_a_source_without_description)
{
  const std::string set = std::string(GAVLIN_FEATURE_CACHE_SHAPE_DATA) + "/polygons.shp";
  // With one source present, a new one can go before it at 0 or after it at 1, so index 2 is past
  // the end.
  EXPECT_EQ(message_of([&] { cache_->insert_shapefile(set, 2); }), "Invalid feature source index.");
  cache_->insert_shapefile(set, 0);
  ASSERT_EQ(cache_->get_feature_sources().size(), 2u);
  const auto& shapes = cache_->get_feature_sources().at(0);
  EXPECT_EQ(shapes->get_geometry_type(), Geometry::Geometry::enum_polygon);
  EXPECT_TRUE(shapes->get_spatial_reference());
  // No service item stands behind a shape file, hence the id of -1, no schema info, and a renderer
  // that stays null after loading without an error.
  EXPECT_EQ(shapes->get_service_item_id(), -1);
  std::string info, advanced;
  EXPECT_FALSE(shapes->query_schema_info(info, advanced));
  shapes->load_renderer_();
  EXPECT_FALSE(shapes->get_renderer());
  gdb::Query_filter filter;
  // The connection lock is declared before the cursor, so it is held for as long as the cursor
  // lives and is released after it.
  const auto connection = shapes->lock_connection();
  gdb::Cursor cursor = shapes->query(filter);
  EXPECT_TRUE(cursor.next());
}

} // namespace
