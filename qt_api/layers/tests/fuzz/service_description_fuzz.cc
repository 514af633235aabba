// Fuzz target of what a map or feature service answers for its
// description, read as a local service reads it from the server: first as
// an error answer, then as a map and a feature service description, whose
// layers, tables, extents and texts are all read afterwards, since the
// description keeps pieces of the answer for later reads. An error read
// from any text and written again must read back to itself.
#include "qt_api/envelope.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/feature_service_info.h"
#include "qt_api/map_service_info.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/service_error.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Gavlin;

namespace {

const QString url = QStringLiteral("http://127.0.0.1:1/rest/services/S/MapServer");

void read_error(const QString& text)
{
  ServiceError error;
  error.fromJson(text);
  if (error.isEmpty())
    return;
  ServiceError again;
  again.fromJson(error.toJson());
  if (again.code() != error.code() || again.message() != error.message() || again.details() != error.details()) {
    std::fprintf(stderr, "service_description_fuzz: written error reads back otherwise\n%s\n%s\n",
                 error.toJson().toUtf8().constData(), again.toJson().toUtf8().constData());
    std::abort();
  }
}

void read_map_service(const QString& text)
{
  MapServiceInfo info;
  info.fromJson(text, url);
  info.toString();
  info.spatialReference();
  info.tileInfo();
  info.timeInfo();
  info.fullExtent();
  info.initialExtent();
  for (MapServiceLayerInfo* layer : info.layers()) {
    layer->toString();
    layer->subLayerInfosList();
    layer->parentLayer();
    info.layers(layer->name());
    info.layer(layer->layerId());
  }
  for (const Table& table : info.tables())
    table.toJson();
  const MapServiceInfo copy = info;
  if (!(copy == info))
    std::abort();
}

void read_feature_service(const QString& text)
{
  FeatureServiceInfo info;
  info.fromJson(text, url);
  info.spatialReference();
  info.fullExtent();
  info.initialExtent();
  for (FeatureLayerInfo* layer : info.layers()) {
    layer->toString();
    layer->extent();
    info.layers(layer->name());
    info.layer(layer->featureLayerId());
  }
  for (const Table& table : info.tables())
    table.toJson();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static int argc = 1;
  static char name[] = "service_description_fuzz";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the readers' objects may outlive any exit order.
  static QCoreApplication* application = new QCoreApplication(argc, argv);
  (void)application;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
  read_error(text);
  read_map_service(text);
  read_feature_service(text);
  return 0;
}
