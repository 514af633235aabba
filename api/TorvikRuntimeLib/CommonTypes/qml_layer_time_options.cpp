// The time options always set.
#include "qml_layer_time_options.h"

// Gives QML access to one time options record. The default constructor makes a record of its own,
// while the other two refer to the record they are given; the one that casts passes null on when
// the record is of another kind. The guarded pointer turns null once the record is destroyed,
// which is why the getter and the setter test it before use.
QmlLayerTimeOptions::QmlLayerTimeOptions(QObject* parent)
    : QmlLayerTimeOptions(new Gavlin::LayerTimeOptions(nullptr), parent)
{
  // The record was made without a parent, so this ties its lifetime to the wrapper's.
  options_->setParent(this);
}

QmlLayerTimeOptions::QmlLayerTimeOptions(Gavlin::LayerTimeOptions* options, QObject* parent)
    : QmlLayerInfo(options, parent), options_(options)
{
}

QmlLayerTimeOptions::QmlLayerTimeOptions(Gavlin::LayerInfo* info, QObject* parent)
    : QmlLayerTimeOptions(qobject_cast<Gavlin::LayerTimeOptions*>(info), parent)
{
}

void QmlLayerTimeOptions::emitAllChanged()
{
  QmlLayerInfo::emitAllChanged();
  emit timeOptionsChanged();
}

QmlTimeOptions* QmlLayerTimeOptions::timeOptions() const
{
  return options_ ? timeOptionsWrapper(options_->timeOptions()) : nullptr;
}

void QmlLayerTimeOptions::setTimeOptions(QmlTimeOptions* options)
{
  Gavlin::TimeOptions* stored = timeOptionsToStore(options);
  if (options_)
    options_->setTimeOptions(stored);
  emit timeOptionsChanged();
}

int QmlLayerTimeOptions::listCount(QQmlListProperty<QmlLayerTimeOptions>* list)
{
  const auto* options = static_cast<const QList<Gavlin::LayerTimeOptions*>*>(list->data);
  return options ? options->size() : 0;
}

QmlLayerTimeOptions* QmlLayerTimeOptions::listAt(QQmlListProperty<QmlLayerTimeOptions>* list, int index)
{
  const auto* options = static_cast<const QList<Gavlin::LayerTimeOptions*>*>(list->data);
  // A null data pointer counts as an empty list; in a list of two, index 2 gives null.
  if (!options || index < 0 || index >= options->size())
    return nullptr;
  return getWrapper<Gavlin::LayerTimeOptions, QmlLayerTimeOptions>(options->at(index), nullptr);
}
