// The data source read through its factory and always set.
#include "qml_layer_data_source.h"

#include "qml_data_source.h"
#include "qml_data_source_factory.h"

// Wraps a sub-layer's data source setting, either over a source created here as a child of the
// wrapper or over an existing one that is only watched.
QmlLayerDataSource::QmlLayerDataSource(QObject* parent)
    : QmlLayerSource(parent), source_(new Gavlin::LayerDataSource(this))
{
}

QmlLayerDataSource::QmlLayerDataSource(Gavlin::LayerDataSource* source, QObject* parent)
    : QmlLayerSource(parent), source_(source)
{
}

// The cast gives null for another kind, and its result type selects the constructor above, not
// this one again.
QmlLayerDataSource::QmlLayerDataSource(Gavlin::LayerSource* source, QObject* parent)
    : QmlLayerDataSource(qobject_cast<Gavlin::LayerDataSource*>(source), parent)
{
}

QmlDataSource* QmlLayerDataSource::dataSource() const
{
  return source_ ? QmlDataSourceFactory::create(source_->dataSource(), nullptr) : nullptr;
}

void QmlLayerDataSource::setDataSource(QmlDataSource* dataSource)
{
  if (!dataSource)
    setPropertyNullWarning(QStringLiteral("dataSource"));
  // Only the pointer is passed on, so the data source's owner must keep it alive while it is in
  // use.
  if (source_)
    source_->setDataSource(dataSource ? dataSource->rtDataSource() : nullptr);
  emit dataSourceChanged();
}
