// Fixtures shared by table_feature_layer_test.cpp and table_feature_layer_concurrency_test.cpp.
#pragma once

#include "feature_layer_impl.h"
#include "qt_api/internal/feature_table_impl.h"
#include "layers_test_data.h"
#include "table_layer_hits.h"
#include "qt_wait_until.h"
#include "map_window.h"
#include "qt_api/internal/renderer_impl.h"

#include "map_renderer/feature_cache.h"
#include "map_renderer/feature_source_layer.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include "qt_api/feature.h"
#include "qt_api/feature_layer.h"
#include "qt_api/feature_table_iterator.h"
#include "qt_api/geodatabase.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/map.h"
#include "qt_api/query.h"
#include "qt_api/symbols/renderer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace Gavlin;

namespace mr = Wexo_ostrel::Map_renderer;

inline std::string table_layer_text(const QString& name)
{
  return layers_test::read_data(QStringLiteral("table_layer/") + name).toStdString();
}

// Takes its list by value, so the caller's stays as it was. Comparing two lists through it ignores
// their order but still tells duplicates apart: {3, 1, 3} gives {1, 3, 3}, not {1, 3}.
inline QList<qint64> sorted(QList<qint64> ids)
{
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A geodatabase file the feature cache writes: the stops layer with its 18
// rows (ids 1 ... 18, Kind 1 for the even ids and 2 for the odd ones) and
// a table without geometry.
class Stops_geodatabase {
public:
  Stops_geodatabase()
  {
    path_ = QDir(folder_.path()).filePath(QStringLiteral("stops.geodatabase"));
    auto cache = mr::Feature_cache::create(path_.toStdString(), false);
    cache->insert_feature_source(
        std::make_shared<Wexo_ostrel::Common::JSON_object>(table_layer_text(QStringLiteral("stops_layer.json"))), 0,
        nullptr);
    // The id 1 in this description is the one visits() looks the table up by. It gets no rows and
    // has no geometry, which makes it the case of a table that a layer cannot draw.
    cache->insert_data_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(std::string(R"({"id": 1,
      "name": "Visits", "type": "Table", "capabilities": "Query", "objectIdField": "OBJECTID",
      "types": [], "typeIdField": "", "relationships": [], "fields": [
      {"name": "OBJECTID", "type": "wexoFieldTypeOID", "alias": "OBJECTID"},
      {"name": "Note", "type": "wexoFieldTypeString", "alias": "Note", "length": 20}]})")),
                              0);
    Wexo_ostrel::Common::JSON_parser rows(table_layer_text(QStringLiteral("stops_rows.json")));
    // The stops layer is the only feature source inserted, Visits having gone in as a data source,
    // so the rows land in the stops.
    cache->get_feature_sources().at(0)->import_rows(rows, false);
    // Lets go of the writing cache before the same file is opened again below through the public
    // class.
    cache.reset();
    geodatabase_ = std::make_unique<Geodatabase>(path_);
  }

  // Callers do not delete the table: it belongs to the geodatabase and must not be used after this
  // object is gone.
  GeodatabaseFeatureTable* stops() const { return geodatabase_->geodatabaseFeatureTableByLayerId(0); }
  GeodatabaseFeatureTable* visits() const { return geodatabase_->geodatabaseFeatureTableByLayerId(1); }
  // Scripted tables are given this source to finish with, so a layer bound to them has real rows
  // to draw and select.
  std::shared_ptr<Feature_table_impl::Data_source> stops_source() const
  {
    return Feature_table_access::impl(*stops())->data_source();
  }

private:
  // Members are destroyed in reverse order: the geodatabase goes first, and only then does the
  // folder delete itself with the file inside. Declared after the geodatabase, the folder would be
  // removed while the file is still in use.
  QTemporaryDir folder_;
  QString path_;
  std::unique_ptr<Geodatabase> geodatabase_;
};

// The cast is unchecked and relies on a FeatureLayer being built over a Feature_layer_impl.
inline Feature_layer_impl* impl_of(const FeatureLayer& layer)
{
  return static_cast<Feature_layer_impl*>(layer.getImpl());
}

class Table_feature_layer : public testing::Test {
protected:
  // Built anew for each test and destroyed after the test body's locals, so the tables outlive a
  // layer declared there.
  Stops_geodatabase gdb;
};

using layers_test::Hit_case;

using layers_test::hit_cases;

} // namespace
