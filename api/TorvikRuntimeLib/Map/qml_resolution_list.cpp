// Index-taking calls are checked here: the public list would step outside
// its storage.
#include "qml_resolution_list.h"

#include <TorvikRuntimeLib/Layers/qml_layer.h>

#include <QJSValue>

QmlResolutionList::QmlResolutionList(QObject* parent) : QmlObject(parent) {}

QmlResolutionList::QmlResolutionList(const Gavlin::ResolutionList& values, QObject* parent)
    : QmlObject(parent), values_(values)
{
}

void QmlResolutionList::addFromLayer(QmlLayer* layer)
{
  if (!layer || !layer->rtLayer())
    return;
  // The signal follows whether or not the layer contributed a value.
  values_.addFromLayer(layer->rtLayer());
  emit valuesChanged();
}

// Unwraps a script value, then tries the list form before the single number. Anything that is
// neither leaves the list unchanged and sends no signal.
void QmlResolutionList::append(const QVariant& given)
{
  // Script arrays arrive as script values.
  const QVariant res = given.userType() == qMetaTypeId<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
  if (!res.isValid() || res.isNull())
    return;
  // Strings and maps are kept out of this branch even where they would convert to a list: the
  // string "2.5" goes on to the number branch, while a map is dropped.
  if (res.userType() == QMetaType::QVariantList || res.userType() == QMetaType::QStringList ||
      (res.canConvert<QVariantList>() && res.userType() != QMetaType::QString &&
       res.userType() != QMetaType::QVariantMap)) {
    QList<double> collected;
    for (const QVariant& value : res.toList()) {
      // Entries that are no numbers are skipped singly, so 10, a map and 5 give 10 and 5.
      if (value.userType() != QMetaType::QVariantMap && value.canConvert<double>())
        collected.append(value.toDouble());
    }
    if (collected.isEmpty())
      return;
    values_.append(collected);
    emit valuesChanged();
    return;
  }
  if (res.userType() != QMetaType::QVariantMap && res.canConvert<double>()) {
    values_.append(res.toDouble());
    emit valuesChanged();
  }
}

// With three values, index -2 becomes 0 and 9 becomes 3, the place after the last one.
void QmlResolutionList::insert(int i, double value)
{
  // Out of range goes to the nearer end rather than outside the list.
  values_.insert(qBound(0, i, values_.size()), value);
  emit valuesChanged();
}

bool QmlResolutionList::removeOne(double res)
{
  if (!values_.removeOne(res))
    return false;
  emit valuesChanged();
  return true;
}

void QmlResolutionList::removeAt(int i)
{
  // Unlike insert, an index outside the list is refused, not moved: with three values only 0 to 2
  // are taken.
  if (i < 0 || i >= values_.size())
    return;
  values_.removeAt(i);
  emit valuesChanged();
}

void QmlResolutionList::removeFirst()
{
  if (values_.isEmpty())
    return;
  values_.removeFirst();
  emit valuesChanged();
}

void QmlResolutionList::removeLast()
{
  if (values_.isEmpty())
    return;
  values_.removeLast();
  emit valuesChanged();
}

void QmlResolutionList::replace(int i, double value)
{
  // Needs an existing entry, so an index equal to the size does nothing and sends no signal.
  if (i < 0 || i >= values_.size())
    return;
  values_.replace(i, value);
  emit valuesChanged();
}

void QmlResolutionList::clear()
{
  // Clearing an empty list changes nothing, so bindings are not woken.
  if (values_.isEmpty())
    return;
  values_.clear();
  emit valuesChanged();
}
