// Visibility under the change rule; time options and drawing info always set.
#include "qml_dynamic_layer_info.h"

#include "qml_drawing_info.h"

// The same record is held twice, by the common base and by info_ here with its fuller type, and
// both constructors taking a record hand it to both. Setters write to the record and then signal;
// visibility does so just on a real change.
QmlDynamicLayerInfo::QmlDynamicLayerInfo(QObject* parent)
    : QmlDynamicLayerInfo(new Gavlin::DynamicLayerInfo(nullptr), parent)
{
  // The record is created without a parent because the QObject base is not yet constructed when
  // the delegating call evaluates its arguments; from here on it is deleted with the wrapper.
  info_->setParent(this);
}

QmlDynamicLayerInfo::QmlDynamicLayerInfo(Gavlin::DynamicLayerInfo* info, QObject* parent)
    : QmlLayerInfo(info, parent), info_(info)
{
}

QmlDynamicLayerInfo::QmlDynamicLayerInfo(Gavlin::LayerInfo* info, QObject* parent)
    : QmlDynamicLayerInfo(qobject_cast<Gavlin::DynamicLayerInfo*>(info), parent)
{
}

void QmlDynamicLayerInfo::emitAllChanged()
{
  QmlLayerInfo::emitAllChanged();
  emit timeOptionsChanged();
  emit drawingInfoChanged();
}

QmlTimeOptions* QmlDynamicLayerInfo::timeOptions() const
{
  return info_ ? timeOptionsWrapper(info_->timeOptions()) : nullptr;
}

void QmlDynamicLayerInfo::setTimeOptions(QmlTimeOptions* options)
{
  // This runs before the record is tested, so a null argument is handled the same way with or
  // without a record.
  Gavlin::TimeOptions* stored = timeOptionsToStore(options);
  if (info_)
    info_->setTimeOptions(stored);
  emit timeOptionsChanged();
}

QmlDrawingInfo* QmlDynamicLayerInfo::drawingInfo() const
{
  return info_ ? createNewWrapper<Gavlin::DrawingInfo, QmlDrawingInfo>(info_->drawingInfo(), nullptr) : nullptr;
}

void QmlDynamicLayerInfo::setDrawingInfo(QmlDrawingInfo* info)
{
  if (!info)
    setPropertyNullWarning(QStringLiteral("drawingInfo"));
  if (info_)
    info_->setDrawingInfo(info ? info->rtDrawingInfo() : nullptr);
  emit drawingInfoChanged();
}

void QmlDynamicLayerInfo::setVisible(bool visible)
{
  if (!info_ || this->visible() == visible)
    return;
  info_->setVisible(visible);
  emit visibleChanged();
}

void QmlDynamicLayerInfo::resetToDefault()
{
  if (info_)
    info_->resetToDefault();
}
