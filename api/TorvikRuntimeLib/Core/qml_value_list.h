// The list callbacks of value wrappers: a QML list property over a
// QList<T> held in the list's data, whose element is a new wrapper of a copy
// owned by the QML engine (a default value outside the list).
#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QQmlListProperty>

#include <functional>

// A new wrapper W of a copy of the item, or of a default value outside the
// list, owned by the QML engine.
template <typename W, typename T>
W* qml_value_at(const QList<T>* values, int index)
{
  const bool inside = values && index >= 0 && index < values->size();
  auto* wrapper = new W(inside ? values->at(index) : T(), nullptr);
  QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::JavaScriptOwnership);
  return wrapper;
}

template <typename W, typename T>
int qml_value_list_count(QQmlListProperty<W>* list)
{
  const auto* values = static_cast<const QList<T>*>(list->data);
  return values ? values->size() : 0;
}

template <typename W, typename T>
W* qml_value_list_at(QQmlListProperty<W>* list, int index)
{
  return qml_value_at<W, T>(static_cast<const QList<T>*>(list->data), index);
}

// A list QML can also append to and clear, kept as a cache in front of a
// value that holds the list itself (the replica requests' layer lists).
// An append copies the appended wrapper's value (Held), so that later
// changes to that wrapper stay out of the list; after every append and
// clear, `store` writes the whole list back and announces it.
template <typename W, typename T, const T& (W::*Held)() const>
class Qml_editable_value_list {
public:
  explicit Qml_editable_value_list(std::function<void(const QList<T>&)> store) : store_(std::move(store)) {}

  // The property for QML; an empty cache is filled from `current` first.
  QQmlListProperty<W> property(QObject* owner, const QList<T>& current)
  {
    if (items_.isEmpty())
      items_ = current;
    return QQmlListProperty<W>(owner, this, &append_, &count_, &at_, &clear_);
  }

private:
  static Qml_editable_value_list* self_(QQmlListProperty<W>* list)
  {
    return static_cast<Qml_editable_value_list*>(list->data);
  }
  static void append_(QQmlListProperty<W>* list, W* wrapper)
  {
    if (!wrapper)
      return;
    Qml_editable_value_list* self = self_(list);
    self->items_.append((wrapper->*Held)());
    self->store_(self->items_);
  }
  static int count_(QQmlListProperty<W>* list) { return self_(list)->items_.size(); }
  static W* at_(QQmlListProperty<W>* list, int index) { return qml_value_at<W, T>(&self_(list)->items_, index); }
  static void clear_(QQmlListProperty<W>* list)
  {
    Qml_editable_value_list* self = self_(list);
    self->items_.clear();
    self->store_(self->items_);
  }

  QList<T> items_;
  std::function<void(const QList<T>&)> store_;
};
