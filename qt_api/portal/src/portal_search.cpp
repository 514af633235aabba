// The item, group and user searches and their paging.
#include "qt_api/portal_search.h"

#include "portal_operation_steps.h"
#include "portal_task_impl.h"

#include "qt_api/portal.h"

namespace Gavlin {

using namespace Portal_operation;

PortalSearchTask::PortalSearchTask(const QString& path, bool clears, QObject* parent)
    : PortalTask(parent), path_(path), clears_(clears)
{
  impl()->record_list_key = PortalConstants::KEY_RESULTS;
}

void PortalSearchTask::search(const PortalSearchParameters& searchParameters)
{
  PortalRestValue fields;
  fields.fromRestValue(searchParameters);
  search_(std::move(fields));
}

void PortalSearchTask::search_(PortalRestValue fields)
{
  if (!portal_checked(*this) || !not_busy(*this))
    return;
  if (clears_)
    clear();
  setReadyState(PortalReadyState::Loading);
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  send_get(*this, path_, fields);
}

PortalRestValue PortalSearchTask::page_(int start) const
{
  // Made here alone, so that the format search_ adds is written in place
  // rather than into a copy of members shared with a caller's parameters.
  PortalSearchParameters page;
  page.setQuery(query());
  page.setStart(start);
  page.setLimit(limit());
  // The sort of the search that led here: the portal does not repeat it
  // in its answer, and a page without it would come back in another order.
  const PortalRestValue& sent = impl()->request_parameters;
  for (const QString& key : {PortalConstants::KEY_SORT_FIELD, PortalConstants::KEY_SORT_ORDER}) {
    if (sent.contains(key))
      page[key].fromVariant(sent[key].toVariant());
  }
  return std::move(page);
}

void PortalSearchTask::searchNext()
{
  const int next = nextStart();
  if (next == PortalConstants::DEFAULT_NEXT_START || !paging_usable(*this, start(), limit(), next))
    return;
  search_(page_(next));
}

void PortalSearchTask::searchPrevious()
{
  const int previous = previous_page_start(start(), limit());
  if (previous == 0 || !paging_usable(*this, start(), limit()))
    return;
  search_(page_(previous));
}

PortalSearchItems::PortalSearchItems(QObject* parent)
    : PortalSearchTask(rest_path(PortalConstants::PATH_SEARCH), false, parent)
{
}

QList<PortalItemInfo> PortalSearchItems::results() const
{
  return responseValues()[PortalConstants::KEY_RESULTS].toList<PortalItemInfo>();
}

void PortalSearchItems::updateResponseValues()
{
  set_portal_on_list<PortalItemInfo>(*this, PortalConstants::KEY_RESULTS);
}

PortalSearchGroups::PortalSearchGroups(QObject* parent)
    : PortalSearchTask(rest_path(PortalConstants::PATH_COMMUNITY + PortalConstants::PATH_GROUPS), true, parent)
{
}

QList<PortalGroupInfo> PortalSearchGroups::results() const
{
  return responseValues()[PortalConstants::KEY_RESULTS].toList<PortalGroupInfo>();
}

void PortalSearchGroups::updateResponseValues()
{
  set_portal_on_list<PortalGroupInfo>(*this, PortalConstants::KEY_RESULTS);
}

PortalSearchUsers::PortalSearchUsers(QObject* parent)
    : PortalSearchTask(rest_path(PortalConstants::PATH_COMMUNITY + PortalConstants::PATH_USERS), false, parent)
{
}

QList<PortalUserInfo> PortalSearchUsers::results() const
{
  return responseValues()[PortalConstants::KEY_RESULTS].toList<PortalUserInfo>();
}

void PortalSearchUsers::updateResponseValues()
{
  set_portal_on_list<PortalUserInfo>(*this, PortalConstants::KEY_RESULTS);
}

} // namespace Gavlin
