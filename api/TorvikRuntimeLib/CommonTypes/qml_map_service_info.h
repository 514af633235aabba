// A map service's description, held by value: texts, scales, extents, the
// tiling scheme, time, its layer tree and tables. The layer and table lists
// are read through caches that every JSON write empties.
#pragma once

#include "qml_map_service_layer_info.h"
#include "qml_table.h"

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/map_service_info.h>

#include <QList>
#include <QQmlListProperty>

// Presents a map service's description to QML as properties that change only together, through a
// JSON write. Plain fields are read straight from the held value, nested ones are wrapped anew on
// each read, and the two lists run through static callbacks onto member caches. A JSON write needs
// a description that already has its URL.
class QmlEnvelope;
class QmlSpatialReference;
class QmlTileInfo;
class QmlTimeInfo;

// One signal serves all the notifying properties, so a single JSON write makes QML read every
// binding on them again. The json property has no signal of its own.
class QmlMapServiceInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url NOTIFY changed)
  Q_PROPERTY(QString capabilities READ capabilities NOTIFY changed)
  Q_PROPERTY(QString copyrightText READ copyrightText NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QString serviceDescription READ serviceDescription NOTIFY changed)
  Q_PROPERTY(QString supportedImageFormatTypes READ supportedImageFormatTypes NOTIFY changed)
  Q_PROPERTY(QString mapName READ mapName NOTIFY changed)
  Q_PROPERTY(int maximumRecordCount READ maximumRecordCount NOTIFY changed)
  Q_PROPERTY(double minScale READ minScale NOTIFY changed)
  Q_PROPERTY(double maxScale READ maxScale NOTIFY changed)
  Q_PROPERTY(bool isDynamicLayersSupported READ isDynamicLayersSupported NOTIFY changed)
  Q_PROPERTY(bool isSingleFusedMapCache READ isSingleFusedMapCache NOTIFY changed)
  Q_PROPERTY(QString units READ units NOTIFY changed)
  Q_PROPERTY(QmlEnvelope* fullExtent READ fullExtent NOTIFY changed)
  Q_PROPERTY(QmlEnvelope* initialExtent READ initialExtent NOTIFY changed)
  Q_PROPERTY(QmlTileInfo* tileInfo READ tileInfo NOTIFY changed)
  Q_PROPERTY(QmlTimeInfo* timeInfo READ timeInfo NOTIFY changed)
  Q_PROPERTY(QQmlListProperty<QmlMapServiceLayerInfo> layers READ layers NOTIFY changed)
  Q_PROPERTY(QQmlListProperty<QmlTable> tables READ tables NOTIFY changed)
  Q_PROPERTY(bool exportTilesAllowed READ exportTilesAllowed NOTIFY changed)
  Q_PROPERTY(int maxExportTilesCount READ maxExportTilesCount NOTIFY changed)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference NOTIFY changed)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  // Starts from a default description; setJson() raises its error for as long as url() is empty.
  explicit QmlMapServiceInfo(QObject* parent = nullptr);
  // A URL in the given value is the one setJson() later passes back in, which lets this object be
  // refreshed from JSON.
  QmlMapServiceInfo(const Gavlin::MapServiceInfo& value, QObject* parent);

  // Refers to the held member: a later JSON write changes what the caller sees, and the reference
  // ends with this object.
  const Gavlin::MapServiceInfo& rtMapServiceInfo() const { return value_; }
  QString toText() const override { return value_.toString(); }
  // Needs the description's URL: without one, the property error.
  void setJson(const QVariantMap& json) override;

  QString url() const { return value_.url(); }
  QString capabilities() const { return value_.capabilities(); }
  QString copyrightText() const { return value_.copyrightText(); }
  QString description() const { return value_.description(); }
  QString serviceDescription() const { return value_.serviceDescription(); }
  QString supportedImageFormatTypes() const { return value_.supportedImageFormatTypes(); }
  QString mapName() const { return value_.mapName(); }
  int maximumRecordCount() const { return value_.maximumRecordCount(); }
  double minScale() const { return value_.minScale(); }
  double maxScale() const { return value_.maxScale(); }
  bool isDynamicLayersSupported() const { return value_.isDynamicLayersSupported(); }
  bool isSingleFusedMapCache() const { return value_.isSingleFusedMapCache(); }
  QString units() const { return value_.units(); }
  // New wrappers owned by the QML engine; values are copies.
  QmlEnvelope* fullExtent() const;
  QmlEnvelope* initialExtent() const;
  QmlTileInfo* tileInfo() const;
  // Null when the service is not time aware.
  QmlTimeInfo* timeInfo() const;
  // The list keeps this object's address as its data, so it must not outlive the object. An index
  // outside the list gives null.
  QQmlListProperty<QmlMapServiceLayerInfo> layers();
  // Works as layers() does, but each element holds a table value, and an index outside the list
  // gives a default table.
  QQmlListProperty<QmlTable> tables();
  bool exportTilesAllowed() const { return value_.exportTilesAllowed(); }
  int maxExportTilesCount() const { return static_cast<int>(value_.maxExportTilesCount()); }
  QmlSpatialReference* spatialReference() const;

signals:
  // Raised once for each JSON write that passes the URL check, after the description has been
  // read; not raised when the URL is missing.
  void changed();

private:
  // QQmlListProperty takes plain function pointers, so the callbacks are static and reach the
  // object through the list's data pointer.
  static int layerCount_(QQmlListProperty<QmlMapServiceLayerInfo>* list);
  static QmlMapServiceLayerInfo* layerAt_(QQmlListProperty<QmlMapServiceLayerInfo>* list, int index);
  static int tableCount_(QQmlListProperty<QmlTable>* list);
  static QmlTable* tableAt_(QQmlListProperty<QmlTable>* list, int index);
  // Fills the cache on first use and returns the member itself; do not hold the reference across a
  // JSON write, which empties it.
  const QList<Gavlin::MapServiceLayerInfo*>& cachedLayers_();
  const QList<Gavlin::Table>& cachedTables_();

  // Holds the layer infos that layers_ points to: code that replaces this value must clear both
  // caches first, as setJson() does.
  Gavlin::MapServiceInfo value_;
  // Borrowed pointers, not deleted here. Empty means either not yet read or no layers.
  QList<Gavlin::MapServiceLayerInfo*> layers_;
  // Table values rather than pointers, so they do not depend on the description's lifetime, but
  // they still go stale when it is read over.
  QList<Gavlin::Table> tables_;
};
