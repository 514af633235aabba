// A feature service's description, held by value: texts, extents, limits,
// flags, its layers and tables. The layer and table lists are read through
// caches that every JSON write empties, so they never point into a
// description that was replaced.
#pragma once

#include "qml_feature_layer_info.h"
#include "qml_table.h"

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/feature_service_info.h>

#include <QList>
#include <QQmlListProperty>

// Presents a feature service's description to QML as properties that can be read one by one but
// written only as a whole, through json. Plain getters forward to the held value, so they need no
// state of their own. The extents, spatial reference, sync capabilities and editor tracking are
// built anew on each read, and the two lists are served by static callbacks over lazily filled
// caches. One shared signal, changed, tells bindings on all of these that a JSON write has
// replaced the description.
class QmlEditorTrackingInfo;
class QmlEnvelope;
class QmlSpatialReference;
class QmlSyncCapabilities;

class QmlFeatureServiceInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url NOTIFY changed)
  Q_PROPERTY(QString version READ version NOTIFY changed)
  Q_PROPERTY(QString copyrightText READ copyrightText NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QString serviceDescription READ serviceDescription NOTIFY changed)
  Q_PROPERTY(QString capabilities READ capabilities NOTIFY changed)
  Q_PROPERTY(QString supportedQueryFormats READ supportedQueryFormats NOTIFY changed)
  Q_PROPERTY(QQmlListProperty<QmlFeatureLayerInfo> layers READ layers NOTIFY changed)
  Q_PROPERTY(QQmlListProperty<QmlTable> tables READ tables NOTIFY changed)
  Q_PROPERTY(int maximumRecordCount READ maximumRecordCount NOTIFY changed)
  Q_PROPERTY(QmlSpatialReference* spatialReference READ spatialReference NOTIFY changed)
  Q_PROPERTY(QString units READ units NOTIFY changed)
  Q_PROPERTY(QmlEnvelope* fullExtent READ fullExtent NOTIFY changed)
  Q_PROPERTY(QmlEnvelope* initialExtent READ initialExtent NOTIFY changed)
  Q_PROPERTY(bool hasVersionedData READ hasVersionedData NOTIFY changed)
  Q_PROPERTY(bool isDisconnectedEditingSupported READ isDisconnectedEditingSupported NOTIFY changed)
  Q_PROPERTY(bool hasStaticData READ hasStaticData NOTIFY changed)
  Q_PROPERTY(bool allowGeometryUpdates READ allowGeometryUpdates NOTIFY changed)
  Q_PROPERTY(bool isSyncEnabled READ isSyncEnabled NOTIFY changed)
  Q_PROPERTY(double defaultZ READ defaultZ NOTIFY changed)
  Q_PROPERTY(bool isDefaultZEnabled READ isDefaultZEnabled NOTIFY changed)
  Q_PROPERTY(QmlSyncCapabilities* syncCapabilities READ syncCapabilities NOTIFY changed)
  Q_PROPERTY(QmlEditorTrackingInfo* editorTrackingInfo READ editorTrackingInfo NOTIFY changed)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlFeatureServiceInfo(QObject* parent = nullptr);
  // Copies the description, so the caller's value need not outlive this object. Both caches start
  // empty and are filled by the first list read.
  QmlFeatureServiceInfo(const Gavlin::FeatureServiceInfo& value, QObject* parent);

  // The reference is to the held value itself, so its content changes with the next successful
  // setJson; copy it to keep a snapshot.
  const Gavlin::FeatureServiceInfo& rtFeatureServiceInfo() const { return value_; }
  // Needs the description's URL: without one, the property error.
  void setJson(const QVariantMap& json) override;

  QString url() const { return value_.url(); }
  QString version() const { return value_.version(); }
  QString copyrightText() const { return value_.copyrightText(); }
  QString description() const { return value_.description(); }
  QString serviceDescription() const { return value_.serviceDescription(); }
  QString capabilities() const { return value_.capabilities(); }
  QString supportedQueryFormats() const { return value_.supportedQueryFormats(); }
  // Not const, since the list property takes this object as its owner and its callbacks may fill
  // the cache. With only count and at callbacks given, QML can read the list but not append to it
  // or clear it.
  QQmlListProperty<QmlFeatureLayerInfo> layers();
  QQmlListProperty<QmlTable> tables();
  int maximumRecordCount() const { return value_.maximumRecordCount(); }
  // New values owned by the QML engine, copies of the description's.
  QmlSpatialReference* spatialReference() const;
  QString units() const { return value_.units(); }
  QmlEnvelope* fullExtent() const;
  QmlEnvelope* initialExtent() const;
  bool hasVersionedData() const { return value_.hasVersionedData(); }
  bool isDisconnectedEditingSupported() const { return value_.isDisconnectedEditingSupported(); }
  bool hasStaticData() const { return value_.hasStaticData(); }
  bool allowGeometryUpdates() const { return value_.allowGeometryUpdates(); }
  bool isSyncEnabled() const { return value_.isSyncEnabled(); }
  double defaultZ() const { return value_.defaultZ(); }
  bool isDefaultZEnabled() const { return value_.isDefaultZEnabled(); }
  QmlSyncCapabilities* syncCapabilities() const;
  QmlEditorTrackingInfo* editorTrackingInfo() const;

signals:
  // Emitted once per successful JSON write, whichever fields differ. The json property names no
  // notify signal, so a binding on json itself is not re-evaluated by it.
  void changed();

private:
  // The list property takes plain function pointers, so these four are static and find their
  // object through list->data, which layers() and tables() set to this.
  static int layerCount_(QQmlListProperty<QmlFeatureLayerInfo>* list);
  static QmlFeatureLayerInfo* layerAt_(QQmlListProperty<QmlFeatureLayerInfo>* list, int index);
  static int tableCount_(QQmlListProperty<QmlTable>* list);
  static QmlTable* tableAt_(QQmlListProperty<QmlTable>* list, int index);
  // Both return a reference to the member list, which setJson empties; do not hold it across a
  // JSON write.
  const QList<Gavlin::FeatureLayerInfo*>& cachedLayers_();
  const QList<Gavlin::Table>& cachedTables_();

  Gavlin::FeatureServiceInfo value_;
  // Pointers to layer descriptions that value_ owns. They must be dropped before value_ is read
  // over, or they could dangle.
  QList<Gavlin::FeatureLayerInfo*> layers_;
  // Tables are held by value, so an old entry could not dangle, but it would be out of date; it is
  // therefore emptied together with layers_.
  QList<Gavlin::Table> tables_;
};
