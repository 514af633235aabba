// A record rebuilt within an answer (a search page's results, a content
// listing's items) on the answer's own map: it is read and written a few
// times and goes straight back into the answer, so it skips the block of
// members that a record kept for reading is made into.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QVariant>

#include <iterator>

#include <utility>

namespace Gavlin {

class Portal_map_held_record {
public:
  // The element's object becomes the record's (an element of another kind
  // an empty one); the element is left null, so the record's writes copy
  // nothing.
  static void take(PortalRestValue& record, QVariant& element)
  {
    QVariant map(element.toMap());
    element = QVariant();
    record.object_.clear();
    record.object_.append(PortalRestValue::Member{PortalRestValue::held_map_key_(), std::move(map)});
  }

  // A record's member as its text getter reads it, found without a view
  // on a root: a page's records each have a few members read this way.
  static QString member_text(const PortalRestValue& record, const QString& key)
  {
    if (!record.isRoot())
      return record.item(key).toString();
    return PortalRestValue::text_of_(record.member_(key));
  }

  // Sets a record's member as a view's fromVariant does a value that is
  // neither a text list nor a time.
  static void set_member(PortalRestValue& record, const QString& key, const QVariant& value)
  {
    if (!record.isRoot()) {
      record.item(key).fromVariant(value);
      return;
    }
    record.set_member_(key, value);
  }

  // Sets the member under key to make(the text under name_key). Where
  // the record holds a map, key sorts right after name_key (as a link
  // after the name it is made of), so the one search for name_key also
  // places the new member. make must not change the record.
  template <typename Make>
  static void set_member_after(PortalRestValue& record, const QString& name_key, const QString& key, Make make)
  {
    if (!record.holds_map_()) {
      set_member(record, key, make(member_text(record, name_key)));
      return;
    }
    QVariantMap& map = record.held_map_();
    const QVariantMap::const_iterator named = map.constFind(name_key);
    if (named == map.constEnd()) {
      map.insert(key, make(QString()));
      return;
    }
    // Qt checks the place and searches itself where it is wrong.
    map.insert(std::next(named), key, make(PortalRestValue::text_of_(&named.value())));
  }

  // The record's object, taken out of it.
  static QVariant give(PortalRestValue& record)
  {
    if (!record.holds_map_())
      return record.toVariant();
    QVariant object = std::move(record.object_[0].value);
    record.object_.clear();
    return object;
  }
};

} // namespace Gavlin
