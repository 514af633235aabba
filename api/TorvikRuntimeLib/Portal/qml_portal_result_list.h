// The read-only result lists of the portal operations: the count and the
// elements are read from the operation's current answer at each call, and
// every element read is a new wrapper over a copy, parented to the
// operation's wrapper and owned by the QML engine.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/portal_task.h>

#include <QList>
#include <QQmlListProperty>

#include "qml_portal_task.h"

template <typename Reader>
struct QmlPortalReaderTraits;

template <typename Operation, typename Value>
struct QmlPortalReaderTraits<QList<Value> (Operation::*)() const> {
  using OperationType = Operation;
  using ValueType = Value;
};

template <typename W, auto Read>
class QmlPortalResultList {
  using Operation = typename QmlPortalReaderTraits<decltype(Read)>::OperationType;

public:
  static QQmlListProperty<W> make(QmlPortalTask* owner) { return QQmlListProperty<W>(owner, nullptr, &count, &at); }

private:
  static const Operation* operation(QQmlListProperty<W>* list)
  {
    return static_cast<const Operation*>(static_cast<const QmlPortalTask*>(list->object)->rtPortalTask());
  }
  static int count(QQmlListProperty<W>* list) { return (operation(list)->*Read)().size(); }
  static W* at(QQmlListProperty<W>* list, int index)
  {
    const auto values = (operation(list)->*Read)();
    if (index < 0 || index >= values.size())
      return nullptr;
    return QmlObject::engineOwned(new W(values.at(index), list->object));
  }
};
