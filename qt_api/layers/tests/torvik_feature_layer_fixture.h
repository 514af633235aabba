// Fixtures shared by torvik_feature_layer_test.cpp and torvik_feature_layer_concurrency_test.cpp.
#pragma once

#include "image_answers.h"
#include "qt_wait_until.h"
#include "settled_count.h"

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/json_conversion.h"
#include "qt_api/feature_set.h"
#include "qt_api/layer_source.h"
#include "qt_api/point.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"
#include "layers_test_data.h"
#include "qt_api/query.h"
#include "qt_api/query_task.h"
#include "qt_api/related_record_set.h"
#include "qt_api/time_info.h"
#include "qt_api/torvik_feature_layer.h"
#include "qt_api/user_credentials.h"
#include "local_service.h"
#include "map_window.h"
#include "qt_api/map.h"
#include "qt_api/geometry/geometry_engine.h"
#include "torvik_feature_layer_impl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>

namespace {

using Gavlin::EditCapabilities;

using Gavlin::Graphic;

using Gavlin::TorvikFeatureLayer;

using Gavlin_test::Http_request;

using Gavlin_test::Http_response;

using layers_test::wait_for;

constexpr const char* layer_path = "/svc/rest/services/Parks/FeatureServer/0";

// A point layer with editor tracking and ownership rules.
inline QByteArray point_layer(const QByteArray& capabilities = "Query,Editing", const QByteArray& definition = "",
                              const QByteArray& type = "Feature Layer", bool others_delete = false)
{
  // The arguments are pasted into the JSON text unescaped, so they must not contain quotes or
  // backslashes. Others may update in every variant; the last argument only switches whether they
  // may delete.
  return R"({"id":0,"name":"Parks","type":")" + type + R"(","geometryType":"wexoGeometryPoint",
    "objectIdField":"OBJECTID","displayField":"NAME","capabilities":")" +
         capabilities + R"(",
    "definitionExpression":")" +
         definition + R"(",
    "extent":{"xmin":0,"ymin":0,"xmax":100,"ymax":100,"spatialReference":{"wkid":3857}},
    "fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"},{"name":"NAME","type":"wexoFieldTypeString"},
              {"name":"Creator","type":"wexoFieldTypeString"}],
    "editFieldsInfo":{"creatorField":"Creator","creationDateField":"Created","editorField":"Editor",
                      "editDateField":"Edited"},
    "ownershipBasedAccessControlForFeatures":{"allowOthersToUpdate":true,"allowOthersToDelete":)" +
         QByteArray(others_delete ? "true" : "false") + "}}";
}

// A query answer with one point per object id.
inline QByteArray features(const QList<int>& ids)
{
  // An empty list gives a valid answer with an empty features array, since the text is closed
  // after the loop in either case.
  QByteArray out = R"({"objectIdFieldName":"OBJECTID","geometryType":"wexoGeometryPoint",
    "spatialReference":{"wkid":3857},"fields":[{"name":"OBJECTID","type":"wexoFieldTypeOID"}],"features":[)";
  for (int i = 0; i < ids.size(); ++i) {
    if (i)
      out += ",";
    // The replacement fills all three placeholders at once: id 7 becomes object 7 at the point (7,
    // 7).
    out += QByteArray(R"({"attributes":{"OBJECTID":%1},"geometry":{"x":%1,"y":%1}})")
               .replace("%1", QByteArray::number(ids.at(i)));
  }
  return out + "]}";
}

// Sorted, so tests can compare ids without depending on the order in which the layer or an answer
// lists its graphics. A graphic without the attribute counts as 0.
inline QList<qint64> object_ids(const QList<Graphic*>& graphics)
{
  QList<qint64> ids;
  for (const Graphic* g : graphics)
    ids.append(g->attributeValue("OBJECTID").toLongLong());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Runs the service on a thread of its own, so it can answer even while a test blocks its own
// thread in a synchronous call. Tests set their routes before initialising a layer.
class Feature_layer : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(http.start_on_own_thread()); }

  QString url() const { return http.url(layer_path); }
  // The cast is unchecked; it relies on a feature layer holding the feature layer implementation.
  Gavlin::Torvik_feature_layer_impl* impl_of(TorvikFeatureLayer& layer) const
  {
    return static_cast<Gavlin::Torvik_feature_layer_impl*>(layer.getImpl());
  }
  // Goes through the layer's own graphic ids, which are not the object ids of the service. The
  // pointers remain the layer's and are to be read afresh after a fetch or an edit.
  QList<Graphic*> graphics_of(TorvikFeatureLayer& layer) const
  {
    QList<Graphic*> out;
    for (const qint64 id : layer.graphicIds())
      out.append(layer.graphic(id));
    return out;
  }
  // Initialises a layer over the description and waits for its verdict.
  bool initialise(TorvikFeatureLayer& layer)
  {
    // Both spies must exist before initialize, because some failures are reported before it
    // returns. Either signal ends the wait, so an error gives false at once instead of running
    // into the timeout.
    QSignalSpy done(&layer, &Gavlin::Layer::layerCreateComplete);
    QSignalSpy failed(&layer, &Gavlin::Layer::layerCreateError);
    layer.initialize();
    return wait_for([&] { return done.count() + failed.count() > 0; }) && done.count() == 1;
  }
  QList<Http_request> queries() const { return http.log_of(QString(layer_path) + "/query"); }

  Gavlin_test::Local_service http{false};
};

} // namespace
