// One local geodatabase file, opened through the core feature cache: its
// tables (one per layer or table of the file, made once and kept), and the
// replica information synchronisation needs.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/generate_geodatabase_parameters.h"
#include "qt_api/object.h"
#include "qt_api/sync_geodatabase_parameters.h"

namespace Gavlin {

class GeodatabaseFeatureTable;
class Geodatabase_impl;

class Geodatabase : public Object {
  Q_OBJECT
public:
  // No file: never valid.
  explicit Geodatabase(QObject* parent = nullptr);
  Geodatabase(const QString& path, QObject* parent = nullptr);
  Geodatabase(const QString& path, bool useAdvancedSymbology, QObject* parent = nullptr);
  // Adopts impl as a Qt child.
  Geodatabase(Geodatabase_impl* impl, QObject* parent);
  ~Geodatabase() override;

  bool isValid() const;
  // Empty when the path named no file.
  QString path() const;
  bool isUseAdvancedSymbology() const;

  // The folder of the database engine's temporary files for the whole
  // process. Start-up only: set it before any geodatabase is opened.
  // Throws Exception for a folder that is no writable directory.
  static void setTempFolder(const QString& folder);
  static QString tempFolder();

  // Feature layers first, then plain tables, each in the file's order;
  // the same objects on every call, owned by the geodatabase.
  QList<GeodatabaseFeatureTable*> geodatabaseFeatureTables() const;
  GeodatabaseFeatureTable* geodatabaseFeatureTableByLayerId(int layerId) const;
  // Without regard to case.
  GeodatabaseFeatureTable* geodatabaseFeatureTableByLayerName(const QString& layerName) const;

  // False when not open or when the edits cannot be read.
  bool hasLocalEdits() const;
  // A replica has a replica id other than all zeros.
  bool isSyncEnabled() const;
  // Empty when not open. A failing read of the file reaches the caller.
  QString serviceUrl() const;
  // The replica's id, generations, direction and layers, ready for a sync;
  // the defaults when not open. A failing read reaches the caller.
  SyncGeodatabaseParameters syncGeodatabaseParameters() const;
  // The request that registers this replica's data with the service again.
  GenerateGeodatabaseParameters registerParameters() const;

  Geodatabase_impl* getImpl() const { return impl_; }

private:
  Geodatabase_impl* impl_;
};

} // namespace Gavlin
