// The read-only result lists of the portal operations: the count and the
// elements come from the operation's current answer, read once per answer
// (the wrapper keeps it until it announces new results), and every element
// read is a new wrapper over a copy, parented to the operation's wrapper
// and owned by the QML engine.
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
  using Value = typename QmlPortalReaderTraits<decltype(Read)>::ValueType;

public:
  static QQmlListProperty<W> make(QmlPortalTask* owner) { return QQmlListProperty<W>(owner, nullptr, &count, &at); }

private:
  static const QmlPortalTask* owner(QQmlListProperty<W>* list)
  {
    return static_cast<const QmlPortalTask*>(list->object);
  }
  static const QList<Value>& values(QQmlListProperty<W>* list)
  {
    const QmlPortalTask* task = owner(list);
    const auto* operation = static_cast<const Operation*>(task->rtPortalTask());
    // One key per list: the static of each instantiation.
    static const char key = 0;
    return task->cachedList<QList<Value>>(&key, [operation] { return (operation->*Read)(); });
  }
  static int count(QQmlListProperty<W>* list) { return values(list).size(); }
  static W* at(QQmlListProperty<W>* list, int index)
  {
    const QList<Value>& all = values(list);
    if (index < 0 || index >= all.size())
      return nullptr;
    return QmlObject::engineOwned(new W(all.at(index), list->object));
  }
};
