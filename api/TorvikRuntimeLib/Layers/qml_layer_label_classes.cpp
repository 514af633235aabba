// A QML layer's label classes, handed to its public layer; see the header.
#include "qml_layer_label_classes.h"

#include <TorvikRuntimeLib/CommonTypes/qml_labeling_info.h>

#include <QMetaMethod>

QmlLayerLabelClasses::QmlLayerLabelClasses(Apply apply, QObject* parent) : QObject(parent), apply_(std::move(apply)) {}

QQmlListProperty<QmlLabelingInfo> QmlLayerLabelClasses::property(QObject* owner)
{
  // The list carries this object as its data pointer, and the static callbacks cast that pointer
  // back to find their instance.
  return QQmlListProperty<QmlLabelingInfo>(owner, this, &QmlLayerLabelClasses::append, &QmlLayerLabelClasses::count,
                                           &QmlLayerLabelClasses::at, &QmlLayerLabelClasses::clear);
}

void QmlLayerLabelClasses::applyNow()
{
  // The flag drops before apply_ runs, so a change signalled during the handover queues another
  // pass instead of being swallowed by schedule().
  scheduled_ = false;
  if (!assigned_ || !apply_)
    return;
  // Destroyed classes and those without a public object are skipped, the rest keep their order. An
  // assigned but empty list is handed over as empty.
  QList<Gavlin::LabelingInfo*> classes;
  for (const QPointer<QmlLabelingInfo>& item : items_)
    if (item && item->rtLabelingInfo())
      classes.append(item->rtLabelingInfo());
  apply_(classes);
}

void QmlLayerLabelClasses::applyAgain()
{
  if (assigned_)
    schedule();
}

void QmlLayerLabelClasses::schedule()
{
  assigned_ = true;
  // A class appended and then given three bindings that each signal calls this four times, yet one
  // applyNow() is queued.
  if (scheduled_)
    return;
  scheduled_ = true;
  QMetaObject::invokeMethod(
      this, [this] { applyNow(); }, Qt::QueuedConnection);
}

void QmlLayerLabelClasses::append(QQmlListProperty<QmlLabelingInfo>* list, QmlLabelingInfo* item)
{
  auto* self = static_cast<QmlLayerLabelClasses*>(list->data);
  if (item) {
    self->items_.append(item);
    // Any change of the class hands the list over again.
    const QMetaObject* meta = item->metaObject();
    // The slot is looked up by its text, so schedule() must remain a slot under exactly this name.
    const QMetaMethod again = self->metaObject()->method(self->metaObject()->indexOfSlot("schedule()"));
    // Starting at methodOffset() leaves out inherited signals. A class appended twice is listed
    // twice but connected once.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
      const QMetaMethod method = meta->method(i);
      if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
        connect(item, method, self, again, Qt::UniqueConnection);
    }
    connect(item, &QObject::destroyed, self, &QmlLayerLabelClasses::schedule, Qt::UniqueConnection);
  }
  self->schedule();
  emit self->changed();
}

int QmlLayerLabelClasses::count(QQmlListProperty<QmlLabelingInfo>* list)
{
  return static_cast<QmlLayerLabelClasses*>(list->data)->items_.size();
}

QmlLabelingInfo* QmlLayerLabelClasses::at(QQmlListProperty<QmlLabelingInfo>* list, int index)
{
  const auto* self = static_cast<QmlLayerLabelClasses*>(list->data);
  // A destroyed class still counts in count() and reads as null here.
  return index >= 0 && index < self->items_.size() ? self->items_.at(index).data() : nullptr;
}

void QmlLayerLabelClasses::clear(QQmlListProperty<QmlLabelingInfo>* list)
{
  auto* self = static_cast<QmlLayerLabelClasses*>(list->data);
  // Without this, a class taken off the list would go on scheduling handovers.
  for (const QPointer<QmlLabelingInfo>& item : self->items_)
    if (item)
      disconnect(item, nullptr, self, nullptr);
  self->items_.clear();
  self->schedule();
  emit self->changed();
}
