// Where a redefined sub-layer of a map service takes its features from:
// an existing layer of the service ("mapLayer") or a data set of its
// registered workspaces ("dataLayer": a table, a raster, a query table or a
// join of two sources). The base kinds write and read nothing. Pointers
// handed to setters are guarded, not owned.
#pragma once

#include <QString>
#include <QVariantMap>

#include <QPointer>

#include "qt_api/geometry.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

enum LayerSourceType {
  LayerSourceTypeNone = 0,
  LayerSourceTypeDataLayer = 1,
  LayerSourceTypeMapLayer = 2
};

class LayerSource : public Object {
  Q_OBJECT
public:
  explicit LayerSource(QObject* parent = nullptr) : Object(parent) {}

  virtual LayerSource* clone(QObject* parent) const;
  virtual LayerSourceType type() const { return layerSourceType(); }
  virtual LayerSourceType layerSourceType() const { return LayerSourceTypeNone; }
  virtual QString toJson() const { return QStringLiteral(""); }
  virtual void fromJson(const QString&) {}
  // The JSON object as a value map (empty for the base kind).
  virtual QVariantMap toVariantMap() const { return QVariantMap(); }
  virtual void fromVariantMap(const QVariantMap&) {}
};

class LayerMapSource : public LayerSource {
  Q_OBJECT
public:
  explicit LayerMapSource(QObject* parent = nullptr) : LayerSource(parent) {}
  LayerMapSource(int layer_id, QObject* parent) : LayerSource(parent), layer_id_(layer_id) {}

  LayerSource* clone(QObject* parent) const override;
  LayerSourceType layerSourceType() const override { return LayerSourceTypeMapLayer; }
  QString toJson() const override;
  void fromJson(const QString& json) override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  int layerId() const { return layer_id_; }
  void setLayerId(int id) { layer_id_ = id; }
  QString versionName() const { return version_name_; }
  void setVersionName(const QString& name) { version_name_ = name; }

private:
  int layer_id_ = -1;
  QString version_name_;
};

enum DataSourceType {
  DataSourceTypeNoType = 0,
  DataSourceTypeJoinTable = 1,
  DataSourceTypeQueryTable = 2,
  DataSourceTypeRaster = 3,
  DataSourceTypeTable = 4
};

enum class JoinTableDataSourceJoinType {
  JoinTableDataSourceJoinTypeLeftInner = 0,
  JoinTableDataSourceJoinTypeLeftOuter = 1
};

class DataSource : public Object {
  Q_OBJECT
public:
  explicit DataSource(QObject* parent = nullptr) : Object(parent) {}

  virtual DataSource* clone(QObject* parent) const;
  virtual DataSourceType type() const { return dataSourceType(); }
  virtual DataSourceType dataSourceType() const { return DataSourceTypeNoType; }
  // The JSON text; a null text for the base kind.
  virtual QString toJson() const;
  virtual void fromJson(const QString& json);
  virtual QVariantMap toVariantMap() const { return QVariantMap(); }
  virtual void fromVariantMap(const QVariantMap&) {}
};

class TableDataSource : public DataSource {
  Q_OBJECT
public:
  explicit TableDataSource(QObject* parent = nullptr) : DataSource(parent) {}
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override { return DataSourceTypeTable; }
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  QString dataSourceName() const { return data_source_name_; }
  void setDataSourceName(const QString& name) { data_source_name_ = name; }
  QString version() const { return version_; }
  void setVersion(const QString& version) { version_ = version; }
  QString workspaceId() const { return workspace_id_; }
  void setWorkspaceId(const QString& id) { workspace_id_ = id; }

private:
  QString data_source_name_;
  QString version_;
  QString workspace_id_;
};

class RasterDataSource : public DataSource {
  Q_OBJECT
public:
  explicit RasterDataSource(QObject* parent = nullptr) : DataSource(parent) {}
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override { return DataSourceTypeRaster; }
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  QString dataSourceName() const { return data_source_name_; }
  void setDataSourceName(const QString& name) { data_source_name_ = name; }
  QString workspaceId() const { return workspace_id_; }
  void setWorkspaceId(const QString& id) { workspace_id_ = id; }

private:
  QString data_source_name_;
  QString workspace_id_;
};

class QueryTableDataSource : public DataSource {
  Q_OBJECT
public:
  explicit QueryTableDataSource(QObject* parent = nullptr) : DataSource(parent) {}
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override { return DataSourceTypeQueryTable; }
  // The spatial reference is written as the object the reader takes.
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  QString workspaceId() const { return workspace_id_; }
  void setWorkspaceId(const QString& id) { workspace_id_ = id; }
  QString query() const { return query_; }
  void setQuery(const QString& query) { query_ = query; }
  QString oidFields() const { return oid_fields_; }
  void setOidFields(const QString& fields) { oid_fields_ = fields; }
  GeometryType geometryType() const { return geometry_type_; }
  void setGeometryType(const GeometryType& type) { geometry_type_ = type; }
  SpatialReference spatialRef() const { return spatial_ref_; }
  void setSpatialRef(const SpatialReference& sr) { spatial_ref_ = sr; }

private:
  QString workspace_id_;
  QString query_;
  QString oid_fields_;
  GeometryType geometry_type_ = static_cast<GeometryType>(0);
  SpatialReference spatial_ref_;
};

class JoinTableDataSource : public DataSource {
  Q_OBJECT
public:
  explicit JoinTableDataSource(QObject* parent = nullptr) : DataSource(parent) {}
  // The two table sources are shared, not cloned.
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override { return DataSourceTypeJoinTable; }
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  LayerSource* leftTableSource() const { return left_; }
  void setLeftTableSource(LayerSource* source) { left_ = source; }
  LayerSource* rightTableSource() const { return right_; }
  void setRightTableSource(LayerSource* source) { right_ = source; }
  QString leftTableKey() const { return left_key_; }
  void setLeftTableKey(const QString& key) { left_key_ = key; }
  QString rightTableKey() const { return right_key_; }
  void setRightTableKey(const QString& key) { right_key_ = key; }
  JoinTableDataSourceJoinType joinType() const { return join_type_; }
  void setJoinType(const JoinTableDataSourceJoinType& type) { join_type_ = type; }

private:
  QPointer<LayerSource> left_;
  QPointer<LayerSource> right_;
  QString left_key_;
  QString right_key_;
  JoinTableDataSourceJoinType join_type_ =
      JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftInner;
};

class LayerDataSource : public LayerSource {
  Q_OBJECT
public:
  explicit LayerDataSource(QObject* parent = nullptr) : LayerSource(parent) {}
  LayerSource* clone(QObject* parent) const override;
  LayerSourceType layerSourceType() const override { return LayerSourceTypeDataLayer; }
  QString toJson() const override;
  void fromJson(const QString& json) override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  DataSource* dataSource() const { return data_source_; }
  void setDataSource(DataSource* source) { data_source_ = source; }

private:
  QPointer<DataSource> data_source_;
};

// Reads a "source" object into a new source of its kind, a child of
// parent; null for a kind this side does not know. Kind names compare
// exactly, or ignoring letter case when asked.
LayerSource* layer_source_from_map(const QVariantMap& map, QObject* parent, bool ignore_case);

} // namespace Gavlin
