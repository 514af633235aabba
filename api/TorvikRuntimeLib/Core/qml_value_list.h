// The list callbacks of value wrappers: a QML list property over a
// QList<T> held in the list's data, whose element is a new wrapper of a copy
// owned by the QML engine (a default value outside the list).
#pragma once

#include <QList>
#include <QQmlEngine>
#include <QQmlListProperty>

template <typename W, typename T>
int qml_value_list_count(QQmlListProperty<W>* list) {
  const auto* values = static_cast<const QList<T>*>(list->data);
  return values ? values->size() : 0;
}

template <typename W, typename T>
W* qml_value_list_at(QQmlListProperty<W>* list, int index) {
  const auto* values = static_cast<const QList<T>*>(list->data);
  const bool inside = values && index >= 0 && index < values->size();
  auto* wrapper = new W(inside ? values->at(index) : T(), nullptr);
  QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::JavaScriptOwnership);
  return wrapper;
}
