// A feature service's description as its REST endpoint answers it: texts,
// extents, spatial reference, limits and flags, its layers and tables, and
// what replica synchronisation and editor tracking it offers. Copies are
// deep (layer descriptions cloned); a value moved from is empty.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include "qt_api/editor_tracking_info.h"
#include "qt_api/envelope.h"
#include "qt_api/map_service_info.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/sync_capabilities.h"
#include "qt_api/value_record.h"

namespace Gavlin {

class FeatureLayerInfo;
class Feature_service_info_impl;

class FeatureServiceInfo {
public:
  FeatureServiceInfo();
  FeatureServiceInfo(const FeatureServiceInfo& other);
  FeatureServiceInfo(FeatureServiceInfo&& other) noexcept;
  FeatureServiceInfo& operator=(const FeatureServiceInfo& other);
  FeatureServiceInfo& operator=(FeatureServiceInfo&& other) noexcept;
  ~FeatureServiceInfo();

  // An empty url keeps the one set before. Flags absent from the text keep
  // their values.
  void fromJson(const QString& json, const QString& url);
  // The same reading from the JSON already taken apart into a map, as QML
  // hands it over, without going through text.
  void fromVariantMap(const QVariantMap& map, const QString& url);

  QString url() const;
  QString serviceDescription() const;
  QString description() const;
  QString copyrightText() const;
  // The service's text, kept whole.
  QString capabilities() const;
  QString supportedQueryFormats() const;
  QString units() const;
  // "currentVersion" as text.
  QString version() const;
  // Owned by this value unless someone gave them a parent.
  QList<FeatureLayerInfo*> layers() const;
  // Case-sensitive, in list order.
  QList<FeatureLayerInfo*> layers(const QString& name) const;
  // The first with that id; null when none.
  FeatureLayerInfo* layer(int id) const;
  QList<Table> tables() const;
  int maximumRecordCount() const;
  SpatialReference spatialReference() const;
  Envelope fullExtent() const;
  // Projected to the service's (or else the full extent's) spatial
  // reference when it is in another one.
  Envelope initialExtent() const;
  bool hasVersionedData() const;
  bool isDisconnectedEditingSupported() const;
  bool hasStaticData() const;
  bool allowGeometryUpdates() const;
  bool isSyncEnabled() const;
  // NaN unless the service gives "zDefault".
  double defaultZ() const;
  bool isDefaultZEnabled() const;
  SyncCapabilities syncCapabilities() const;
  EditorTrackingInfo editorTrackingInfo() const;

  // By the URL alone.
  bool isEmpty() const;
  // Empties the URL only.
  void clear();

  // For the service-information task, which replaces the layer list.
  // Defined where the record is complete, so that the header compiles alone.
  Feature_service_info_impl& getImpl();

private:
  Value_record<Feature_service_info_impl> impl_;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::FeatureServiceInfo)
