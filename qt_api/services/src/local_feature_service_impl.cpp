// A local feature service's side of the create exchange: the map service's
// form asking for an editable map service, and, once the local server has
// answered, the feature service end point and its description.
#include "qt_api/internal/local_feature_service_impl.h"

#include "qt_api/service_info_task.h"

#include <QEventLoop>

#include <algorithm>

namespace Gavlin {

Local_feature_service_impl::Local_feature_service_impl()
{
  service_type_ = QStringLiteral("FeatureServer");
  // A description request that fails has answered: waiting on would only
  // hold the start until the bound.
  end_wait_on_info_error_ = true;
}

Local_feature_service_impl::Local_feature_service_impl(const QString& path) : Local_feature_service_impl()
{
  path_ = path;
}

bool Local_feature_service_impl::is_empty() const
{
  return Local_map_service_impl::is_empty() && feature_service_url_.isEmpty();
}

void Local_feature_service_impl::clear()
{
  feature_service_url_.clear();
  Local_map_service_impl::clear();
}

Create_service_info* Local_feature_service_impl::generate_create_service_info_()
{
  Create_service_info* info = Local_map_service_impl::generate_create_service_info_();
  // The server makes a feature service as a map service with editing.
  info->insert(QStringLiteral("type"), QStringLiteral("MapServer"));
  info->insert(QStringLiteral("editable"), QLatin1String(""));
  return info;
}

void Local_feature_service_impl::complete_start_service(Create_service_response& response)
{
  Local_map_service_impl::complete_start_service(response);
  const auto end_point = std::find_if(
      response.endpoints.cbegin(), response.endpoints.cend(),
      [](const QPair<QString, QString>& candidate) { return candidate.first == QLatin1String("FeatureServer"); });
  if (end_point == response.endpoints.cend()) {
    // The URL of an earlier start, or none: a first start then fails.
    set_url(feature_service_url_);
    return;
  }
  feature_service_url_ = server_base_url_() + end_point->second;
  QEventLoop loop;
  auto* task = new ServiceInfoTask(feature_service_url_);
  connect(task, &ServiceInfoTask::featureServiceInfoComplete, this,
          &Local_feature_service_impl::on_feature_service_info_complete);
  connect(this, &Local_feature_service_impl::feature_service_info_ready, &loop, &QEventLoop::quit);
  connect(this, &Local_feature_service_impl::feature_service_info_ready, task, &QObject::deleteLater);
  wait_for_description_(loop, task, &ServiceInfoTask::featureServiceInfo, &ServiceInfoTask::featureServiceInfoError);
  set_url(feature_service_url_);
}

void Local_feature_service_impl::on_feature_service_info_complete(const Gavlin::FeatureServiceInfo& service_info)
{
  feature_service_info_ = service_info;
  emit feature_service_info_ready();
}

std::shared_ptr<Local_service_impl> Local_feature_service_impl::clone() const
{
  auto copy = std::make_shared<Local_feature_service_impl>();
  copy_map_fields_to_(*copy);
  copy->feature_service_info_ = feature_service_info_;
  copy->feature_service_url_ = feature_service_url_;
  return copy;
}

} // namespace Gavlin
