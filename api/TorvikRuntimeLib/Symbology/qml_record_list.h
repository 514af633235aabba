// The list properties of the renderers over their records (unique values,
// class breaks): counts and items come from the renderer wrapper's cache,
// each item a new wrapper of a copy owned by the QML engine (a default
// record past the ends), and append and clear go to the renderer.
//
// The owner provides: const QList<Record>& cachedRecords() (filling the
// cache when empty), void appendRecord(Wrapper*) and void removeAll().
#pragma once

#include <QList>
#include <QQmlEngine>
#include <QQmlListProperty>

template <typename Owner, typename Wrapper, typename Record>
class Qml_record_list {
public:
  static QQmlListProperty<Wrapper> make(Owner* owner)
  {
    return QQmlListProperty<Wrapper>(owner, owner, &append, &count, &at, &clear);
  }

private:
  static Owner* owner(QQmlListProperty<Wrapper>* list) { return static_cast<Owner*>(list->data); }
  static void append(QQmlListProperty<Wrapper>* list, Wrapper* record) { owner(list)->appendRecord(record); }
  static int count(QQmlListProperty<Wrapper>* list) { return owner(list)->cachedRecords().size(); }
  static Wrapper* at(QQmlListProperty<Wrapper>* list, int index)
  {
    const QList<Record>& records = owner(list)->cachedRecords();
    const bool inside = index >= 0 && index < records.size();
    auto* wrapper = new Wrapper(inside ? records.at(index) : Record(), nullptr);
    QQmlEngine::setObjectOwnership(wrapper, QQmlEngine::JavaScriptOwnership);
    return wrapper;
  }
  static void clear(QQmlListProperty<Wrapper>* list) { owner(list)->removeAll(); }
};
