// The public side of publishing, and the analysis of an uploaded file.
#include "qt_api/portal_publish.h"

#include "portal_operation_steps.h"
#include "portal_publish_item_impl.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Gavlin {

using namespace Portal_operation;

QVariantMap PortalPublishItemParameters::publishParameters() const
{
  const QJsonDocument document =
      QJsonDocument::fromJson(item(PortalConstants::KEY_PUBLISH_PARAMETERS).toString().toUtf8());
  return document.object().toVariantMap();
}

void PortalPublishItemParameters::setPublishParameters(const QVariantMap& parameters)
{
  QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(parameters)).toJson();
  // A byte order mark can only stand inside a string here; written as an
  // escape it reads back, where Qt's reader drops a raw one that starts a
  // string. The service reads both alike.
  text.replace("\xEF\xBB\xBF", "\\ufeff");
  item(PortalConstants::KEY_PUBLISH_PARAMETERS).fromString(QString::fromUtf8(text));
}

PortalPublishItem::PortalPublishItem(QObject* parent) : PortalTask(parent), publish_(new Portal_publish_item_impl(this))
{
  initConnections();
}

PortalPublishItem::~PortalPublishItem() = default;

void PortalPublishItem::publishItem(const PortalPublishItemParameters& parameters)
{
  publish_->publishItem(parameters);
}

QList<PortalServiceInfo> PortalPublishItem::services() const { return publish_->start_request()->services(); }
qint64 PortalPublishItem::statusTimeout() const { return publish_->status_timeout_ms(); }
void PortalPublishItem::setStatusTimeout(qint64 milliseconds) { publish_->set_status_timeout_ms(milliseconds); }

void PortalPublishItem::initConnections()
{
  // The base's own request is not used: only the chain's outcome reaches
  // the caller, each signal once.
  disconnect(publish_, nullptr, this, nullptr);
  connect(publish_, &PortalTask::requestComplete, this, &PortalTask::requestComplete);
  connect(publish_, &PortalTask::requestProgress, this, &PortalTask::requestProgress);
  connect(publish_, &PortalTask::requestError, this, &PortalTask::requestError);
}

void PortalAnalyze::analyze(const PortalAnalyzeParameters& parameters)
{
  if (!portal_checked(*this))
    return;
  PortalRestValue fields;
  fields.fromRestValue(parameters);
  send_post(*this,
            rest_path(PortalConstants::PATH_CONTENT + PortalConstants::PATH_FEATURES + PortalConstants::PATH_ANALYZE),
            fields);
}

QVariantMap PortalAnalyze::publishParameters() const
{
  return responseValues()[PortalConstants::KEY_PUBLISH_PARAMETERS].toVariant().toMap();
}

void PortalAnalyze::setPublishParameters(const QVariantMap& parameters)
{
  responseValues()[PortalConstants::KEY_PUBLISH_PARAMETERS].fromVariantMap(parameters);
}

} // namespace Gavlin
