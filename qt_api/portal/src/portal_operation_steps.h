// The steps every portal operation is made of: its portal check, the
// owner and paths of a user's content, sending a GET or a POST with the
// portal's URL, turning an answer into its record with the portal set on
// it, and the page numbers of a paged listing. The operations of the
// downloads, searches, publishing, resources and item changes all call
// these, so that one rule is written once.
#pragma once

#include "portal_map_held_record.h"
#include "portal_path_segments.h"
#include "portal_record_links.h"

#include "qt_api/portal_item_info.h"
#include "qt_api/portal_task.h"

#include <QString>

#include <optional>

namespace Gavlin {

class Portal;

namespace Portal_operation {

enum class Empty_portal { refused, passes };

// A portal set and, unless it passes, with a URL; raises "Invalid Portal"
// on the task otherwise.
bool portal_checked(PortalTask& task, Empty_portal empty = Empty_portal::refused);

// Raises "Request busy" and answers false while the task's request runs.
bool not_busy(PortalTask& task);

// "/sharing/rest" followed by the pieces given.
QString rest_path(const QString& tail);

// The item's owner, else the signed-in user's name; empty when neither.
QString owner_of(const PortalItemInfo& item, Portal* portal);

// The owner of an item that must have an id: raises "Invalid Portal Item"
// for an item without one and "Invalid Portal User" when nobody owns it,
// and answers empty then.
QString checked_item_owner(PortalTask& task, const PortalItemInfo& item);

// "/sharing/rest/content/users/{owner}[/{folder}]"
QString user_content_path(const QString& owner, const QString& folder);

// The item addressed through its owner's folder, with the operation's path.
QString item_path(const QString& owner, const PortalItemInfo& item, const QString& operation);

// A request to the portal's URL. The GET keeps the previous answer until
// the new one arrives; the POST clears the task first and adds "f" = "json".
// A path with a "." or ".." segment (a name that is only dots, which no
// encoding keeps from being resolved) raises "Invalid Parameter" instead.
void send_get(PortalTask& task, const QString& path, const PortalRestValue& fields);
void send_post(PortalTask& task, const QString& path, PortalRestValue fields);

// A GET of content (item data, thumbnails, resources): no parameters at
// all, so the answer is bytes, not JSON.
void send_content_get(PortalTask& task, const QString& path);

// A failed request holds only its error, which has no "success": the
// operation did not succeed all the same.
bool success_of(const PortalTask& task);

// The start of the page before one that starts at start with limit
// results, never below 1 nor above the largest int; 0 when the page is
// the first.
int previous_page_start(int start, int limit);

// Whether the last answer's paging can be followed: a page size below 1,
// or (next given) a next start not past the answer's own start, would ask
// for the page just read or one ahead of it, so a caller paging until the
// last page would never get there. Such an answer raises "Invalid
// Response" on the task and false is returned.
bool paging_usable(PortalTask& task, int start, int limit, std::optional<int> next = std::nullopt);

template <typename Record>
Record record_of(const PortalRestValue& values)
{
  Record record;
  record.fromRestValue(values);
  return record;
}

// The answer rebuilt as its record, which works out its portal-dependent
// members.
template <typename Record>
void set_portal_on_answer(PortalTask& task)
{
  Record record = record_of<Record>(task.responseValues());
  set_portal_links(record, task.portal(), link_base_of(task.portal()));
  task.setResponseValues(record);
}

// Every element of the list under key rebuilt in place as a record with
// the portal set on it; adjust sees each record before it goes back.
template <typename Record, typename Adjust>
void set_portal_on_list(PortalTask& task, const QString& key, Adjust adjust)
{
  PortalRestValue& values = task.responseValues();
  QVector<Json_block> blocks;
  if (Portal_map_held_record::take_blocks(values, key, blocks)) {
    // An answer read as blocks: each record works on its block in place.
    const Portal_link_base base = link_base_of(task.portal());
    Record record;
    for (Json_block& block : blocks) {
      Portal_map_held_record::swap_block(record, block);
      adjust(record);
      set_portal_links(record, task.portal(), base);
      Portal_map_held_record::swap_block(record, block);
    }
    Portal_map_held_record::set_blocks(values, key, std::move(blocks));
    return;
  }
  // The list is taken out of the answer and each element out of the list
  // before its record changes, so no element's members are copied.
  QVariantList elements;
  {
    const QVariant listed = values[key].toVariant();
    if (listed.type() != QVariant::List) {
      values[key].fromList(QList<Record>());
      return;
    }
    elements = listed.toList();
  }
  values[key].clear();
  // Read once for the whole list: the token goes through the credential
  // lookups.
  const Portal_link_base base = link_base_of(task.portal());
  // One record holds each element in turn: handing an element back leaves
  // the record's block for the next one, so no element allocates a record.
  Record record;
  for (QVariant& element : elements) {
    Portal_map_held_record::take(record, element);
    adjust(record);
    set_portal_links(record, task.portal(), base);
    element = Portal_map_held_record::give(record);
  }
  values[key].fromVariant(QVariant(elements));
}

template <typename Record>
void set_portal_on_list(PortalTask& task, const QString& key)
{
  set_portal_on_list<Record>(task, key, [](Record&) {});
}

} // namespace Portal_operation

} // namespace Gavlin
