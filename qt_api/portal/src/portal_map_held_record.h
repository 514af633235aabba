// A record rebuilt within an answer (a search page's results, a content
// listing's items) on the answer's own map: it is read and written a few
// times and goes straight back into the answer, so it skips the block of
// members that a record kept for reading is made into.
#pragma once

#include "portal_record_blocks.h"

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
    if (!record.isRoot()) {
      set_member(record, key, make(member_text(record, name_key)));
      return;
    }
    if (!record.holds_map_()) {
      set_member_after_in_block(record, name_key, key, make);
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

  // set_member_after on a root's block of members: the place after
  // name_key is checked, and searched for only where it is wrong.
  template <typename Make>
  static void set_member_after_in_block(PortalRestValue& record, const QString& name_key, const QString& key, Make make)
  {
    bool found = false;
    const int named = record.place_of_(name_key, found);
    if (!found) {
      record.set_member_(key, make(QString()));
      return;
    }
    QVariant value = make(PortalRestValue::text_of_(&record.object_.at(named).value));
    const int next = named + 1;
    const PortalRestValue::Members& members = record.object_;
    if (members.at(named).key < key && (next == members.size() || key < members.at(next).key)) {
      record.object_.insert(next, PortalRestValue::Member{key, std::move(value)});
      return;
    }
    record.set_member_(key, value);
  }

  // The records root's member key holds as blocks, taken out of it (the
  // member is left null, so that the blocks are the caller's alone); false
  // when the member holds none.
  static bool take_blocks(PortalRestValue& root, const QString& key, QVector<Json_block>& blocks)
  {
    const int found = root.holds_map_() ? -1 : root.find_(key);
    if (found < 0 || root.object_.at(found).value.userType() != record_blocks_type())
      return false;
    QVariant& value = root.object_[found].value;
    blocks = std::move(static_cast<Portal_record_blocks*>(value.data())->blocks);
    value = QVariant();
    return true;
  }

  // Sets root's member key to the records of blocks.
  static void set_blocks(PortalRestValue& root, const QString& key, QVector<Json_block> blocks)
  {
    root.set_member_(key, QVariant::fromValue(Portal_record_blocks{std::move(blocks)}));
  }

  // Exchanges the record's members with block: a record rebuilt within an
  // answer kept as blocks works on its block in place.
  static void swap_block(PortalRestValue& record, Json_block& block) { record.object_.swap(block); }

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
