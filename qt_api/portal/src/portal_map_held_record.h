// A record rebuilt within an answer (a search page's results, a content
// listing's items) on the answer's own map: it is read and written a few
// times and goes straight back into the answer, so it skips the block of
// members that a record kept for reading is made into.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QVariant>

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
