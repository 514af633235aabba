// The wrapper shows the data source it is given: wrapping a new, empty one
// would show QML defaults and a write back would wipe the layer's settings.
#include "qml_data_source_factory.h"

#include "qml_join_table_data_source.h"
#include "qml_query_table_data_source.h"
#include "qml_raster_data_source.h"
#include "qml_table_data_source.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

namespace {

template <typename R, typename W>
QmlDataSource* wrap(Gavlin::DataSource* source, QObject* parent)
{
  return QmlObject::createNewWrapper<R, W>(qobject_cast<R*>(source), parent);
}

} // namespace

QmlDataSource* QmlDataSourceFactory::create(Gavlin::DataSource* dataSource, QObject* parent)
{
  if (!dataSource)
    return nullptr;
  switch (dataSource->dataSourceType()) {
  case Gavlin::DataSourceTypeJoinTable:
    return wrap<Gavlin::JoinTableDataSource, QmlJoinTableDataSource>(dataSource, parent);
  case Gavlin::DataSourceTypeQueryTable:
    return wrap<Gavlin::QueryTableDataSource, QmlQueryTableDataSource>(dataSource, parent);
  case Gavlin::DataSourceTypeRaster:
    return wrap<Gavlin::RasterDataSource, QmlRasterDataSource>(dataSource, parent);
  case Gavlin::DataSourceTypeTable:
    return wrap<Gavlin::TableDataSource, QmlTableDataSource>(dataSource, parent);
  default:
    qCCritical(QML_LAYER) << Q_FUNC_INFO << "Unhandled data source type"
                          << static_cast<int>(dataSource->dataSourceType());
    return nullptr;
  }
}
