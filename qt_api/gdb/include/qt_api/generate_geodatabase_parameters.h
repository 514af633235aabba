// What a "/createReplica" request asks the feature service for: layers,
// per-layer row selections, the extent, spatial reference, attachments
// and sync model, or the registration of data the client already holds.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "qt_api/geometry/geometry.h"
#include "qt_api/layer_query.h"
#include "qt_api/spatial_reference.h"
#include "qt_api/sync_geodatabase_parameters.h"
#include "qt_api/value_record.h"

namespace Gavlin {

class FeatureServiceInfo;

struct Generate_geodatabase_parameters_impl {
  QList<int> layer_ids;
  QList<LayerQuery> layer_queries;
  Geometry extent;
  SpatialReference out_spatial_reference;
  bool return_attachments = false;
  SyncModel sync_model = SyncModel::Geodatabase;
  bool sync_model_set = false;
  QString replica_name;
  QString replica_options;
  bool register_existing = false;
  QString data_format = QStringLiteral("sqlite");

  // Only "sqlite" and "json" are formats the service writes replicas in.
  void set_data_format(const QString& format);
  // Turns the request into the registration of the data that the JSON
  // object describes.
  void set_register_option(const QString& register_json);
};

class GenerateGeodatabaseParameters {
public:
  GenerateGeodatabaseParameters();
  explicit GenerateGeodatabaseParameters(const FeatureServiceInfo& info);
  GenerateGeodatabaseParameters(const FeatureServiceInfo& info, const Geometry& extent);
  GenerateGeodatabaseParameters(const FeatureServiceInfo& info, const Geometry& extent,
                                const QList<LayerQuery>& layerQueries, bool returnAttachments);
  GenerateGeodatabaseParameters(const QList<int>& layerIds, const Geometry& extent, bool returnAttachments,
                                SyncModel syncModel, const SpatialReference& outSpatialReference,
                                const QList<LayerQuery>& layerQueries);
  GenerateGeodatabaseParameters(const GenerateGeodatabaseParameters& other);
  GenerateGeodatabaseParameters(GenerateGeodatabaseParameters&& other) noexcept;
  GenerateGeodatabaseParameters& operator=(const GenerateGeodatabaseParameters& other);
  GenerateGeodatabaseParameters& operator=(GenerateGeodatabaseParameters&& other) noexcept;
  ~GenerateGeodatabaseParameters();

  QList<int> layerIds() const;
  void setLayerIds(const QList<int>& ids);
  QList<LayerQuery> layerQueries() const;
  void setLayerQueries(const QList<LayerQuery>& queries);
  Geometry extent() const;
  void setExtent(const Geometry& extent);
  SpatialReference outSpatialReference() const;
  void setOutSpatialReference(const SpatialReference& sr);
  bool isReturnAttachments() const;
  void setIsReturnAttachments(bool returnAttachments);
  SyncModel syncModel() const;
  void setSyncModel(SyncModel model);

  bool isEmpty() const;
  void clear();

  // The request fields as JSON; "clientTime" is the moment of the call.
  QString toJson() const;
  // Layer ids and queries are read as arrays, so the request's own forms
  // of them (joined text, keyed object) read back empty.
  void fromJson(const QString& json);
  QMap<QString, QVariant> generateRequestParams() const;
  // Over the fields that decide which replica the service makes: equal
  // requests of different moments, formats or output references hash alike.
  uint hashValue() const;

  Generate_geodatabase_parameters_impl& getImpl() { return impl_.write(); }
  const Generate_geodatabase_parameters_impl& getImpl() const { return impl_.read(); }

private:
  Value_record<Generate_geodatabase_parameters_impl> impl_;
};

} // namespace Gavlin
