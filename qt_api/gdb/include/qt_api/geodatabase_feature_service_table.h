// A feature table over one layer (or table) of a feature service, cached
// in a temporary local geodatabase. Reads, queries and local edits are the
// local table's; this class fills the cache from the service (on demand
// for the extent a feature layer draws, by explicit queries and by
// refreshes) and sends the local edits and attachment edits back.
#pragma once

#include <QList>
#include <QString>

#include "qt_api/feature_result.h"
#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geometry/envelope.h"
#include "qt_api/query.h"
#include "qt_api/service_error.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/user_credentials.h"

namespace Gavlin {

class Geodatabase_feature_service_table_impl;

class GeodatabaseFeatureServiceTable : public GeodatabaseFeatureTable {
  Q_OBJECT
public:
  explicit GeodatabaseFeatureServiceTable(QObject* parent = nullptr);
  GeodatabaseFeatureServiceTable(const QString& url, QObject* parent = nullptr);
  // The credentials are not owned and may be null.
  GeodatabaseFeatureServiceTable(const QString& url, UserCredentials* credentials, QObject* parent = nullptr);
  // Waits for every running worker, then removes the cache file.
  ~GeodatabaseFeatureServiceTable() override;

  FeatureTableType featureTableType() const override;
  Envelope extent() const override;

  // Reads the layer description and creates the cache on Qt's global
  // thread pool; the answer comes by initializeComplete (empty on
  // success). The spatial reference form sets it first, unless the table
  // is already initialised.
  void initialize();
  void initialize(const SpatialReference& spatialReference);
  // The same on the caller's thread; returns what initializeComplete says.
  QString initializeAndWait();
  QString initializeAndWait(const SpatialReference& spatialReference);

  // These setters do nothing once the table is initialised.
  QString url() const;
  void setUrl(const QString& url);
  UserCredentials* credentials() const;
  void setCredentials(UserCredentials* credentials);
  void setSpatialReference(const SpatialReference& spatialReference);
  bool isUseAdvancedSymbology() const;
  void setUseAdvancedSymbology(bool useAdvancedSymbology);

  // Applied to every request for features; on an initialised table a new
  // expression refetches the last extent, keeping local edits.
  QString definitionExpression() const;
  void setDefinitionExpression(const QString& expression);
  // The requested extent is the needed one grown on each side by
  // (factor - 1) times its size; below 1.0 counts as 1.0.
  double bufferFactor() const;
  void setBufferFactor(const double& factor);

  // The cached row's id for the object id, -1 when there is none.
  qint64 lookupObjectId(const qint64& objectId) const;

  // Asks the service on Qt's global thread pool and adds what it returns
  // to the cache; the receiver owns the result.
  void queryServiceFeatures(const Query& query);
  // Empties the cache (keeping locally edited rows when asked) and asks
  // again for the last extent requested.
  void refreshFeatures(bool preserveEdits);

  // Send the local edits since the last upload to the service; the error
  // text is empty when the service was reached, and the list holds one
  // entry per edit it rejected.
  void applyFeatureEdits();
  void applyAttachmentEdits();

  // Answered from the cache, and from the service when the cache cannot.
  void queryAttachmentInfos(const qint64& objectId);
  void retrieveAttachment(const qint64& objectId, const qint64& attachmentId);

signals:
  void queryServiceFeaturesComplete(Gavlin::FeatureResult* result);
  void queryServiceFeaturesError(const Gavlin::ServiceError& error);
  void applyFeatureEditsComplete(const QList<Gavlin::GeodatabaseEditError>& result, const QString& error);
  void applyAttachmentEditsComplete(const QList<Gavlin::GeodatabaseEditError>& result, const QString& error);

private:
  void initConnections();
  Geodatabase_feature_service_table_impl* service_impl_() const;
};

} // namespace Gavlin
