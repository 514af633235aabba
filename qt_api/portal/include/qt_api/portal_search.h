// Searching the portal's items, groups and users page by page. The paging
// state is the last answer itself: the next and previous pages are asked
// for with the query, start and page size the portal returned, and with
// the sort of the search that led there, so every page of a sorted search
// comes back in the same order. A page asked for while one loads is
// refused with "Request busy", like any second search.
#pragma once

#include "qt_api/portal_group_info.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_search_parameters.h"
#include "qt_api/portal_task.h"
#include "qt_api/portal_user_info.h"

#include <QList>

namespace Gavlin {

// What the three searches share: the answer's paging members and the
// paging itself.
class PortalSearchTask : public PortalTask {
  Q_OBJECT

public:
  QString query() const { return responseValues()[PortalConstants::KEY_QUERY].toString(); }
  void setQuery(const QString& query) { responseValues()[PortalConstants::KEY_QUERY].fromString(query); }
  int start() const { return responseValues()[PortalConstants::KEY_START].toInt(PortalConstants::DEFAULT_START); }
  void setStart(int start) { responseValues()[PortalConstants::KEY_START].fromInt(start); }
  int limit() const { return responseValues()[PortalConstants::KEY_NUM].toInt(PortalConstants::DEFAULT_NUM); }
  void setLimit(int limit) { responseValues()[PortalConstants::KEY_NUM].fromInt(limit); }
  // -1 when there is no next page.
  int nextStart() const
  {
    return responseValues()[PortalConstants::KEY_NEXT_START].toInt(PortalConstants::DEFAULT_NEXT_START);
  }
  void setNextStart(int start) { responseValues()[PortalConstants::KEY_NEXT_START].fromInt(start); }
  int totalResults() const
  {
    return responseValues()[PortalConstants::KEY_TOTAL].toInt(PortalConstants::DEFAULT_TOTAL);
  }
  void setTotalResults(int total) { responseValues()[PortalConstants::KEY_TOTAL].fromInt(total); }

protected:
  // clears: whether a search forgets the previous answer before it sends.
  PortalSearchTask(const QString& path, bool clears, QObject* parent);

  void search(const PortalSearchParameters& searchParameters);
  // Nothing happens where there is no such page; an answer whose page
  // size is below 1, or whose next start is not past its own start, raises
  // "Invalid Response" instead of asking again for a page already read.
  void searchNext();
  void searchPrevious();

private:
  // Takes the parameters whole: the page a paging step makes is its own.
  void search_(PortalRestValue fields);
  PortalRestValue page_(int start) const;

  QString path_;
  bool clears_;
};

class PortalSearchItems : public PortalSearchTask {
  Q_OBJECT

public:
  explicit PortalSearchItems(QObject* parent = nullptr);

  void searchItems(const PortalSearchParameters& searchParameters) { search(searchParameters); }
  void searchNextItems() { searchNext(); }
  void searchPreviousItems() { searchPrevious(); }

  QList<PortalItemInfo> results() const;

protected:
  void updateResponseValues() override;
};

// A group search forgets the previous answer as soon as it is sent.
class PortalSearchGroups : public PortalSearchTask {
  Q_OBJECT

public:
  explicit PortalSearchGroups(QObject* parent = nullptr);

  void searchGroups(const PortalSearchParameters& searchParameters) { search(searchParameters); }
  void searchNextGroups() { searchNext(); }
  void searchPreviousGroups() { searchPrevious(); }

  QList<PortalGroupInfo> results() const;

protected:
  void updateResponseValues() override;
};

class PortalSearchUsers : public PortalSearchTask {
  Q_OBJECT

public:
  explicit PortalSearchUsers(QObject* parent = nullptr);

  void searchUsers(const PortalSearchParameters& searchParameters) { search(searchParameters); }
  void searchNextUsers() { searchNext(); }
  void searchPreviousUsers() { searchPrevious(); }

  QList<PortalUserInfo> results() const;

protected:
  void updateResponseValues() override;
};

} // namespace Gavlin
