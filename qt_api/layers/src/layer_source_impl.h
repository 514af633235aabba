// The private objects behind the layer and data sources: plain records,
// each a Qt child of its public object. Sources read from JSON are Qt
// children of the private object that read them.
#pragma once

#include <QPointer>
#include <QString>

#include "qt_api/geometry.h"
#include "qt_api/layer_source.h"
#include "qt_api/object.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

class Layer_source_impl : public Object_impl {
  Q_OBJECT
};

class Data_source_impl : public Object_impl {
  Q_OBJECT
};

class Layer_map_source_impl : public Layer_source_impl {
  Q_OBJECT
public:
  int layer_id = -1;
  QString version_name;
};

class Table_data_source_impl : public Data_source_impl {
  Q_OBJECT
public:
  QString data_source_name;
  QString version;
  QString workspace_id;
};

class Raster_data_source_impl : public Data_source_impl {
  Q_OBJECT
public:
  QString data_source_name;
  QString workspace_id;
};

class Query_table_data_source_impl : public Data_source_impl {
  Q_OBJECT
public:
  QString workspace_id;
  QString query;
  QString oid_fields;
  GeometryType geometry_type = static_cast<GeometryType>(0);
  SpatialReference spatial_ref;
};

class Join_table_data_source_impl : public Data_source_impl {
  Q_OBJECT
public:
  QPointer<LayerSource> left;
  QPointer<LayerSource> right;
  QString left_key;
  QString right_key;
  JoinTableDataSourceJoinType join_type = JoinTableDataSourceJoinType::JoinTableDataSourceJoinTypeLeftInner;
};

class Layer_data_source_impl : public Layer_source_impl {
  Q_OBJECT
public:
  QPointer<DataSource> data_source;
};

} // namespace Gavlin
