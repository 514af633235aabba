// The private record of a map service's description: what the REST page
// said, and the sub-layer objects it made.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <cmath>

#include "qt_api/envelope.h"
#include "qt_api/map_service_info.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/tile_info.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class Map_service_info_impl : public Object_impl {
  Q_OBJECT

public:
  Map_service_info_impl() = default;
  Map_service_info_impl(const Map_service_info_impl& o)
      : Object_impl(nullptr), url(o.url), service_description(o.service_description), map_name(o.map_name),
        description(o.description), copyright_text(o.copyright_text), units(o.units),
        supported_image_format_types(o.supported_image_format_types), capabilities(o.capabilities),
        single_fused_map_cache(o.single_fused_map_cache), supports_dynamic_layers(o.supports_dynamic_layers),
        max_record_count(o.max_record_count), min_scale(o.min_scale), max_scale(o.max_scale),
        export_tiles_allowed(o.export_tiles_allowed), max_export_tiles_count(o.max_export_tiles_count),
        tables(o.tables), spatial_reference(o.spatial_reference), tile_info(o.tile_info), full_extent(o.full_extent),
        initial_extent(o.initial_extent), time_info(o.time_info ? o.time_info->clone(this) : nullptr)
  {
    for (const QPointer<MapServiceLayerInfo>& layer : o.layers) {
      if (layer)
        layers.append(layer->clone(nullptr));
    }
  }
  ~Map_service_info_impl() override { release_layers(); }

  // Deletes the sub-layers this record still owns (nobody gave them a
  // parent) and empties the list.
  void release_layers()
  {
    for (const QPointer<MapServiceLayerInfo>& layer : layers) {
      if (layer && !layer->parent())
        delete layer.data();
    }
    layers.clear();
  }

  QString url;
  QString service_description;
  QString map_name;
  QString description;
  QString copyright_text;
  QString units;
  QString supported_image_format_types;
  QString capabilities;
  bool single_fused_map_cache = false;
  bool supports_dynamic_layers = false;
  int max_record_count = 0;
  double min_scale = std::nan("");
  double max_scale = std::nan("");
  bool export_tiles_allowed = false;
  qint64 max_export_tiles_count = 0;
  // Guarded: a sub-layer the application deleted reads as null.
  QList<QPointer<MapServiceLayerInfo>> layers;
  QList<Table> tables;
  SpatialReference spatial_reference;
  TileInfo tile_info;
  Envelope full_extent;
  Envelope initial_extent;
  // A child of this record; an earlier reading's stays a child until the
  // record dies, so a pointer the application took keeps working.
  TimeInfo* time_info = nullptr;
};

} // namespace Gavlin
