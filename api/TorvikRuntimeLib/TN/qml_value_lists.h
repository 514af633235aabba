// The read-only list properties of the network-analysis wrappers: a list
// of API values cached in the wrapper, each element read as a new wrapper
// W(value, nullptr) owned by the QML engine, and an empty value's wrapper
// for an index out of range (never null, so scripts need no check).
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <QList>
#include <QQmlListProperty>

namespace QmlValueLists {

// Fills the cache from the API on a read that finds it empty: an empty API
// list is asked again each time.
template <typename V, typename Fetch>
QList<V>& cached(QList<V>& cache, Fetch fetch)
{
  if (cache.isEmpty())
    cache = fetch();
  return cache;
}

template <typename W, typename V>
int count(QQmlListProperty<W>* list)
{
  return static_cast<const QList<V>*>(list->data)->size();
}

template <typename W, typename V>
W* at(QQmlListProperty<W>* list, int index)
{
  const auto* values = static_cast<const QList<V>*>(list->data);
  return QmlObject::engineOwned(new W(index >= 0 && index < values->size() ? values->at(index) : V(), nullptr));
}

template <typename W, typename V>
QQmlListProperty<W> over(QObject* owner, QList<V>& values)
{
  return QQmlListProperty<W>(owner, &values, &count<W, V>, &at<W, V>);
}

} // namespace QmlValueLists
