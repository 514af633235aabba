// The record behind a feature service description. It owns the layer
// descriptions it made: those nobody re-parented die with it or with its
// next reading; a copy holds clones of its own.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <limits>

#include "qt_api/editor_tracking_info.h"
#include "qt_api/envelope.h"
#include "qt_api/feature_layer_info.h"
#include "qt_api/map_service_info.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/sync_capabilities.h"

namespace Gavlin {

class Feature_service_info_impl {
public:
  Feature_service_info_impl() = default;
  Feature_service_info_impl(const Feature_service_info_impl& other);
  Feature_service_info_impl& operator=(const Feature_service_info_impl& other) = delete;
  ~Feature_service_info_impl() { release_layers(); }

  // Deletes the layer descriptions without a parent and empties the list.
  void release_layers();
  // Deletes every layer description of the old list, parented or not, and
  // takes the new one: the caller hands over ownership of what it replaces.
  void set_layers(const QList<FeatureLayerInfo*>& layers);

  QString service_description;
  QString description;
  QString copyright_text;
  // Guarded: a layer description the application deleted reads as null.
  QList<QPointer<FeatureLayerInfo>> layers;
  QList<Table> tables;
  SpatialReference spatial_reference;
  Envelope initial_extent;
  Envelope full_extent;
  QString units;
  QString url;
  QString capabilities;
  int max_record_count = 0;
  bool has_versioned_data = false;
  QString version;
  bool disconnected_editing_supported = false;
  bool has_static_data = false;
  QString supported_query_formats;
  bool allow_geometry_updates = false;
  bool sync_enabled = false;
  double default_z = std::numeric_limits<double>::quiet_NaN();
  bool default_z_enabled = false;
  SyncCapabilities sync_capabilities;
  EditorTrackingInfo editor_tracking_info;
};

} // namespace Gavlin
