// JSON goes through the data source's own reader and writer; a wrapper over
// nothing answers empty and changes nothing.
#include "qml_data_source.h"

#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

QString QmlDataSource::toJsonString() const
{
  const Gavlin::DataSource* source = rtDataSource();
  return source ? source->toJson() : QString();
}

QVariantMap QmlDataSource::json() const { return rtDataSource() ? QmlObject::json() : QVariantMap(); }

void QmlDataSource::setJson(const QVariantMap& json)
{
  if (Gavlin::DataSource* source = rtDataSource())
    source->fromJson(JsonUtility::toString(json));
}

QmlEnums::DataSourceType QmlDataSource::dataSourceType() const
{
  const Gavlin::DataSource* source = rtDataSource();
  return source ? static_cast<QmlEnums::DataSourceType>(source->dataSourceType()) : QmlEnums::DataSourceTypeNoType;
}
