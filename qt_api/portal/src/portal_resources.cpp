// Adding, removing, listing and downloading the portal's resources.
#include "qt_api/portal_resources.h"

#include "portal_operation_steps.h"

#include <QFileInfo>

namespace Gavlin {

namespace {

using namespace Portal_operation;

QString resources_path(const QString& tail)
{
  return rest_path(PortalConstants::PATH_PORTALS + PortalConstants::PATH_SELF + tail);
}

} // namespace

void PortalAddResource::addResource(const PortalAddResourceParameters& parameters)
{
  if (!portal_checked(*this))
    return;
  PortalRestValue fields;
  fields.fromRestValue(parameters);
  // A file part is sent under its name: a file given only by its path is
  // sent under the path's file name rather than left out.
  PortalRestValue file = fields[PortalConstants::KEY_FILE];
  if (file.toString().isEmpty() && !file.contentPath().isEmpty())
    file.fromString(QFileInfo(file.contentPath()).fileName());
  send_post(*this, resources_path(PortalConstants::PATH_ADD_RESOURCE), fields);
}

bool PortalAddResource::success() const { return success_of(*this); }

void PortalRemoveResource::removeResource(const QString& key)
{
  if (!portal_checked(*this))
    return;
  if (key.isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  PortalRestValue fields;
  fields[PortalConstants::KEY_KEY].fromString(key);
  send_post(*this, resources_path(PortalConstants::PATH_REMOVE_RESOURCE), fields);
}

bool PortalRemoveResource::success() const { return success_of(*this); }

void PortalDownloadResources::downloadResources(const int& start, const int& num)
{
  if (!portal_checked(*this) || !not_busy(*this))
    return;
  setReadyState(PortalReadyState::Loading);
  PortalRestValue fields;
  fields[PortalConstants::KEY_F].fromString(PortalConstants::VAL_JSON);
  fields[PortalConstants::KEY_START].fromInt(start);
  fields[PortalConstants::KEY_NUM].fromInt(num);
  send_get(*this, resources_path(PortalConstants::PATH_RESOURCES), fields);
}

void PortalDownloadResources::downloadNextResources()
{
  const int next = nextStart();
  if (next == PortalConstants::DEFAULT_NEXT_START || !paging_usable(*this, start(), limit(), next))
    return;
  downloadResources(next, limit());
}

void PortalDownloadResources::downloadPreviousResources()
{
  // Raised to 1 as the searches do: a start below 1 is no page.
  const int previous = previous_page_start(start(), limit());
  if (previous == 0 || !paging_usable(*this, start(), limit()))
    return;
  downloadResources(previous, limit());
}

QList<PortalResourceInfo> PortalDownloadResources::resources() const
{
  return responseValues()[PortalConstants::KEY_RESOURCES].toList<PortalResourceInfo>();
}

void PortalDownloadResources::updateResponseValues()
{
  set_portal_on_list<PortalResourceInfo>(*this, PortalConstants::KEY_RESOURCES);
}

void PortalDownloadResourceData::downloadResourceData(const QString& key)
{
  if (!portal_checked(*this))
    return;
  if (key.isEmpty()) {
    raiseError(invalid_parameter_error());
    return;
  }
  if (!not_busy(*this))
    return;
  clear();
  send_content_get(*this, resources_path(PortalConstants::PATH_RESOURCES + path_segment(key)));
}

} // namespace Gavlin
