// Working out a record's portal-dependent members from parts of the portal
// read once for a whole answer, so a page of records asks the portal for
// its URL and token once instead of once per record. A record's own
// setPortal reads the parts and calls the same function, so both give the
// same members.
#pragma once

#include "portal_path_segments.h"
#include "portal_thumbnail_url.h"

#include "qt_api/portal_group_info.h"
#include "qt_api/portal_info.h"
#include "qt_api/portal_item_info.h"
#include "qt_api/portal_user_info.h"

namespace Gavlin {

void set_portal_links(PortalItemInfo& record, const Portal_link_base& base);
void set_portal_links(PortalGroupInfo& record, const Portal_link_base& base);
void set_portal_links(PortalUserInfo& record, const Portal_link_base& base);
void set_portal_links(PortalInfo& record, const Portal_link_base& base);

namespace Portal_links_detail {

template <typename Record>
auto apply(Record& record, Portal* /*portal*/, const Portal_link_base& base, int)
    -> decltype(set_portal_links(record, base))
{
  set_portal_links(record, base);
}

template <typename Record>
void apply(Record& record, Portal* portal, const Portal_link_base& /*base*/, long)
{
  record.setPortal(portal);
}

} // namespace Portal_links_detail

// The record's members from base where it has thumbnail parts; records
// without any take the portal as it is.
template <typename Record>
void set_portal_links(Record& record, Portal* portal, const Portal_link_base& base)
{
  Portal_links_detail::apply(record, portal, base, 0);
}

} // namespace Gavlin
