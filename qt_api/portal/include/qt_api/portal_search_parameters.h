// What a search asks for: the portal's query text, the first result and
// the page size, and the sort. Only what was set is sent, so the portal's
// own defaults apply to the rest; the getters report those defaults.
#pragma once

#include "qt_api/portal_rest_value.h"

#include <QMetaType>

namespace Gavlin {

class PortalSearchParameters : public PortalRestValue {
public:
  PortalSearchParameters() = default;
  PortalSearchParameters(const PortalSearchParameters& other) : PortalRestValue(other) {}
  PortalSearchParameters(PortalSearchParameters&& other) noexcept : PortalRestValue(std::move(other)) {}
  PortalSearchParameters& operator=(const PortalSearchParameters& other)
  {
    PortalRestValue::operator=(other);
    return *this;
  }
  PortalSearchParameters& operator=(PortalSearchParameters&& other) noexcept
  {
    PortalRestValue::operator=(std::move(other));
    return *this;
  }
  ~PortalSearchParameters() override = default;

  QString query() const { return item(PortalConstants::KEY_Q).toString(); }
  void setQuery(const QString& query) { item(PortalConstants::KEY_Q).fromString(query); }
  // 1-based.
  int start() const { return item(PortalConstants::KEY_START).toInt(PortalConstants::DEFAULT_START); }
  void setStart(int start) { item(PortalConstants::KEY_START).fromInt(start); }
  // Results per page.
  int limit() const { return item(PortalConstants::KEY_NUM).toInt(PortalConstants::DEFAULT_NUM); }
  void setLimit(int limit) { item(PortalConstants::KEY_NUM).fromInt(limit); }
  QString sortField() const { return item(PortalConstants::KEY_SORT_FIELD).toString(); }
  void setSortField(const QString& field) { item(PortalConstants::KEY_SORT_FIELD).fromString(field); }
  // Stored as "asc" or "desc"; a stored text is read without regard to
  // case, anything but "desc" reading as Ascending.
  PortalSortOrder sortOrder() const
  {
    const QString text = item(PortalConstants::KEY_SORT_ORDER).toString();
    return text.compare(PortalConstants::VAL_DESC, Qt::CaseInsensitive) == 0 ? PortalSortOrder::Descending
                                                                             : PortalSortOrder::Ascending;
  }
  void setSortOrder(PortalSortOrder order)
  {
    item(PortalConstants::KEY_SORT_ORDER)
        .fromString(order == PortalSortOrder::Descending ? PortalConstants::VAL_DESC : PortalConstants::VAL_ASC);
  }
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::PortalSearchParameters)
