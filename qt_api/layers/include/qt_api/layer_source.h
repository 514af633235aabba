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

class Layer_source_impl;
class Layer_map_source_impl;
class Layer_data_source_impl;
class Data_source_impl;
class Table_data_source_impl;
class Raster_data_source_impl;
class Query_table_data_source_impl;
class Join_table_data_source_impl;

enum LayerSourceType { LayerSourceTypeNone = 0, LayerSourceTypeDataLayer = 1, LayerSourceTypeMapLayer = 2 };

class LayerSource : public Object {
  Q_OBJECT
public:
  explicit LayerSource(QObject* parent = nullptr);
  // Adopts the private object as a Qt child.
  LayerSource(Layer_source_impl* impl, QObject* parent);

  Layer_source_impl* getImpl() const { return impl_; }

  virtual LayerSource* clone(QObject* parent) const;
  virtual LayerSourceType type() const { return layerSourceType(); }
  virtual LayerSourceType layerSourceType() const { return LayerSourceTypeNone; }
  virtual QString toJson() const { return QStringLiteral(""); }
  virtual void fromJson(const QString&) {}
  // The JSON object as a value map (empty for the base kind).
  virtual QVariantMap toVariantMap() const { return QVariantMap(); }
  virtual void fromVariantMap(const QVariantMap&) {}

protected:
  Layer_source_impl* impl_;
};

class LayerMapSource : public LayerSource {
  Q_OBJECT
public:
  explicit LayerMapSource(QObject* parent = nullptr);
  LayerMapSource(Layer_map_source_impl* impl, QObject* parent);
  LayerMapSource(int layer_id, QObject* parent);

  LayerSource* clone(QObject* parent) const override;
  LayerSourceType layerSourceType() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  int layerId() const;
  void setLayerId(int id);
  QString versionName() const;
  void setVersionName(const QString& name);

private:
  Layer_map_source_impl* d() const;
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
  explicit DataSource(QObject* parent = nullptr);
  // Adopts the private object as a Qt child.
  DataSource(Data_source_impl* impl, QObject* parent);

  Data_source_impl* getImpl() const { return impl_; }

  virtual DataSource* clone(QObject* parent) const;
  virtual DataSourceType type() const { return dataSourceType(); }
  virtual DataSourceType dataSourceType() const { return DataSourceTypeNoType; }
  // The JSON text; a null text for the base kind.
  virtual QString toJson() const;
  virtual void fromJson(const QString& json);
  virtual QVariantMap toVariantMap() const { return QVariantMap(); }
  virtual void fromVariantMap(const QVariantMap&) {}

protected:
  Data_source_impl* impl_;
};

class TableDataSource : public DataSource {
  Q_OBJECT
public:
  explicit TableDataSource(QObject* parent = nullptr);
  TableDataSource(Table_data_source_impl* impl, QObject* parent);
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  QString dataSourceName() const;
  void setDataSourceName(const QString& name);
  QString version() const;
  void setVersion(const QString& version);
  QString workspaceId() const;
  void setWorkspaceId(const QString& id);

private:
  Table_data_source_impl* d() const;
};

class RasterDataSource : public DataSource {
  Q_OBJECT
public:
  explicit RasterDataSource(QObject* parent = nullptr);
  RasterDataSource(Raster_data_source_impl* impl, QObject* parent);
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  QString dataSourceName() const;
  void setDataSourceName(const QString& name);
  QString workspaceId() const;
  void setWorkspaceId(const QString& id);

private:
  Raster_data_source_impl* d() const;
};

class QueryTableDataSource : public DataSource {
  Q_OBJECT
public:
  explicit QueryTableDataSource(QObject* parent = nullptr);
  QueryTableDataSource(Query_table_data_source_impl* impl, QObject* parent);
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override;
  // The spatial reference is written as the object the reader takes.
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  QString workspaceId() const;
  void setWorkspaceId(const QString& id);
  QString query() const;
  void setQuery(const QString& query);
  QString oidFields() const;
  void setOidFields(const QString& fields);
  GeometryType geometryType() const;
  void setGeometryType(const GeometryType& type);
  SpatialReference spatialRef() const;
  void setSpatialRef(const SpatialReference& sr);

private:
  Query_table_data_source_impl* d() const;
};

class JoinTableDataSource : public DataSource {
  Q_OBJECT
public:
  explicit JoinTableDataSource(QObject* parent = nullptr);
  JoinTableDataSource(Join_table_data_source_impl* impl, QObject* parent);
  // The two table sources are shared, not cloned.
  DataSource* clone(QObject* parent) const override;
  DataSourceType dataSourceType() const override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  LayerSource* leftTableSource() const;
  void setLeftTableSource(LayerSource* source);
  LayerSource* rightTableSource() const;
  void setRightTableSource(LayerSource* source);
  QString leftTableKey() const;
  void setLeftTableKey(const QString& key);
  QString rightTableKey() const;
  void setRightTableKey(const QString& key);
  JoinTableDataSourceJoinType joinType() const;
  void setJoinType(const JoinTableDataSourceJoinType& type);

private:
  Join_table_data_source_impl* d() const;
};

class LayerDataSource : public LayerSource {
  Q_OBJECT
public:
  explicit LayerDataSource(QObject* parent = nullptr);
  LayerDataSource(Layer_data_source_impl* impl, QObject* parent);
  LayerSource* clone(QObject* parent) const override;
  LayerSourceType layerSourceType() const override;
  QString toJson() const override;
  void fromJson(const QString& json) override;
  QVariantMap toVariantMap() const override;
  void fromVariantMap(const QVariantMap& map) override;

  DataSource* dataSource() const;
  void setDataSource(DataSource* source);

private:
  Layer_data_source_impl* d() const;
};

// Reads a "source" object into a new source of its kind, a child of
// parent; null for a kind this side does not know. Kind names compare
// exactly, or ignoring letter case when asked.
LayerSource* layer_source_from_map(const QVariantMap& map, QObject* parent, bool ignore_case);

} // namespace Gavlin
