// The find task and its results.
#include "qt_api/find_task.h"

#include "find_task_impl.h"

#include "task_request.h"

#include "qt_api/feature.h"
#include "qt_api/future_synchronizer.h"
#include "qt_api/json_conversion.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/url_query_item.h"
#include "qt_api/user_credentials.h"

#include <QMetaMethod>

namespace Gavlin {

namespace {

// Services quote nested objects in some replies ("{…}" as a string); the
// quotes next to the braces are dropped before reading.
QString unquote_braces(QString text)
{
  text.replace(QLatin1String("\"{"), QLatin1String("{"));
  text.replace(QLatin1String("}\""), QLatin1String("}"));
  return text;
}

} // namespace

class Find_result_impl : public Object_impl {
public:
  explicit Find_result_impl(QObject* parent) : Object_impl(parent) {}
  int layer_id = -1;
  QString layer_name;
  QString display_field_name;
  QString found_field_name;
  QString value;
  Feature* feature = nullptr;
};

FindResult::FindResult(QObject* parent) : Object(parent), impl_(new Find_result_impl(this)) {}
FindResult::~FindResult() = default;

void FindResult::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, unquote_braces(json));
  if (!try_variant_to_int(map.value(QStringLiteral("layerId")), impl_->layer_id))
    impl_->layer_id = 0;
  impl_->layer_name = map.value(QStringLiteral("layerName")).toString();
  impl_->value = map.value(QStringLiteral("value")).toString();
  impl_->display_field_name = map.value(QStringLiteral("displayFieldName")).toString();
  impl_->found_field_name = map.value(QStringLiteral("foundFieldName")).toString();
  impl_->feature = make_result_feature(map, impl_);
}

int FindResult::layerId() const { return impl_->layer_id; }
QString FindResult::layerName() const { return impl_->layer_name; }
QString FindResult::displayFieldName() const { return impl_->display_field_name; }
QString FindResult::foundFieldName() const { return impl_->found_field_name; }
QString FindResult::value() const { return impl_->value; }
Feature* FindResult::feature() const { return impl_->feature; }

QList<FindResult*> Find_task_impl::run_find(const FindParameters& parameters, bool move_to_thread)
{
  if (parameters.isEmpty()) {
    emit find_task_error(ServiceError(-1, QStringLiteral("No find parameters to execute the task."), QString()));
    return {};
  }
  QString text = url;
  if (!text.endsWith(QLatin1String("/find")))
    text += QStringLiteral("/find");
  QUrl request(text, QUrl::TolerantMode);
  add_url_query_items(request, request_items(parameters.generateRequestParams()));
  const QString reply = fetch_service_text(request, credentials, QStringLiteral("application/x-www-form-urlencoded"));
  ServiceError error;
  error.fromJson(reply);
  if (!error.isEmpty()) {
    emit find_task_error(error);
    return {};
  }
  QList<FindResult*> results;
  if (move_to_thread && !isSignalConnected(QMetaMethod::fromSignal(&Find_task_impl::find_task_complete)))
    return results;
  QVariantMap map;
  json_to_variant_map(map, unquote_braces(reply));
  for (const QVariant& element : map.value(QStringLiteral("results")).toList()) {
    auto* result = new FindResult(nullptr);
    result->fromJson(variant_to_json(element));
    if (move_to_thread)
      result->moveToThread(thread());
    results.append(result);
  }
  emit find_task_complete(results);
  return results;
}

FindTask::FindTask(QObject* parent) : Object(parent), impl_(new Find_task_impl(QString(), nullptr, this))
{
  initConnections();
}

FindTask::FindTask(const QString& url, QObject* parent) : FindTask(url, nullptr, parent) {}

FindTask::FindTask(const QString& url, UserCredentials* credentials, QObject* parent) : Object(parent)
{
  TorvikRuntime::initialize();
  impl_ = new Find_task_impl(url, credentials, this);
  initConnections();
}

FindTask::~FindTask()
{
  // Workers still running deliver nothing (their results are not made).
  disconnect(impl_, nullptr, this, nullptr);
  delete impl_;
}

QString FindTask::url() const { return impl_->url; }
void FindTask::setUrl(const QString& url) { impl_->url = url; }
UserCredentials* FindTask::credentials() const { return impl_->credentials; }
void FindTask::setCredentials(UserCredentials* credentials) { impl_->credentials = credentials; }

void FindTask::execute(const FindParameters& parameters) { impl_->execute(parameters); }

QList<FindResult*> FindTask::executeAndWait(const FindParameters& parameters)
{
  return impl_->run_find(parameters, false);
}

void FindTask::initConnections()
{
  qRegisterMetaType<QList<FindResult*>>("QList<Gavlin::FindResult*>");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Find_task_impl::find_task_complete, this, &FindTask::findTaskComplete);
  connect(impl_, &Find_task_impl::find_task_error, this, &FindTask::findTaskError);
}

} // namespace Gavlin
