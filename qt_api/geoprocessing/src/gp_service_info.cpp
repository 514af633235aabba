// The service description, read from the service's own URL with the
// credentials it holds. Its network manager is kept for later reads and
// never copied.
#include "gp_service_info_impl.h"

#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/service_text.h"
#include "qt_api/user_credentials.h"

namespace Gavlin {

// The credentials are a child of the record, so they are destroyed with it, and a service that was
// given none still has an object to send with its request.
GP_service_info_impl::GP_service_info_impl() : credentials(new UserCredentials(this)) {}
// The network manager has no parent here and must be deleted by hand. This body runs before the
// base class deletes the children, so the manager goes while the record's own credentials still
// exist.
GP_service_info_impl::~GP_service_info_impl() { delete network_manager; }

namespace {

// A null source, as a moved-from service has, gives a fresh record with default values. The copy
// has no network manager and makes its own on its first fromUrl.
std::shared_ptr<GP_service_info_impl> copy_service(const std::shared_ptr<GP_service_info_impl>& o)
{
  auto copy = std::make_shared<GP_service_info_impl>();
  if (!o)
    return copy;
  copy->current_version = o->current_version;
  copy->service_description = o->service_description;
  copy->maximum_records = o->maximum_records;
  copy->result_map_server_name = o->result_map_server_name;
  copy->execution_type = o->execution_type;
  copy->tasks = o->tasks;
  copy->url = o->url;
  if (o->credentials) {
    // The constructor already made default credentials. They are deleted first, or they would stay
    // as an unused child beside the clone, which takes the copy as its parent.
    delete copy->credentials;
    copy->credentials = o->credentials->clone(copy.get());
  }
  return copy;
}

} // namespace

GPServiceInfo::GPServiceInfo() : impl_(std::make_shared<GP_service_info_impl>()) {}
GPServiceInfo::GPServiceInfo(const GPServiceInfo& other) : impl_(copy_service(other.impl_)) {}
// Leaves other without a record. Its getters then answer with defaults, so it compares equal to a
// new object, and clear() or an assignment gives it a record again.
GPServiceInfo::GPServiceInfo(GPServiceInfo&& other) noexcept : impl_(std::move(other.impl_)) {}
GPServiceInfo& GPServiceInfo::operator=(const GPServiceInfo& other)
{
  if (this != &other)
    impl_ = copy_service(other.impl_);
  return *this;
}
GPServiceInfo& GPServiceInfo::operator=(GPServiceInfo&& other) noexcept
{
  impl_ = std::move(other.impl_);
  return *this;
}
GPServiceInfo::~GPServiceInfo() = default;

void GPServiceInfo::fromUrl(const QString& url) { fromUrl(url, nullptr); }

void GPServiceInfo::fromUrl(const QString& url, UserCredentials* credentials)
{
  // Held by pointer, neither cloned nor given a new parent, so the caller's object must outlive
  // its use here. It also serves later calls that pass null.
  if (credentials)
    impl_->credentials = credentials;
  if (!impl_->network_manager) {
    impl_->network_manager = new Network_manager;
    impl_->network_manager->initialize();
  }
  // Set before the fetch and untouched by fromJson, so the address is kept even when no text comes
  // back. It is stored as written; the tolerant parsing applies to the QUrl of the request alone.
  impl_->url = url;
  const QString text =
      fetch_service_text(*impl_->network_manager, Connect_message(0, QUrl(url, QUrl::TolerantMode), impl_->credentials,
                                                                  1, QByteArray(), QString()));
  // Null text means nothing to read, and the earlier description stays as it was.
  if (!text.isNull())
    fromJson(text);
}

// Overwrites each field it reads, so a key missing from the text resets that field instead of
// keeping the old value. A missing "executionType" becomes Asynchronous, the first entry of the
// name table.
void GPServiceInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->current_version = map.value(QStringLiteral("currentVersion")).toString();
  impl_->service_description = map.value(QStringLiteral("serviceDescription")).toString();
  impl_->result_map_server_name = map.value(QStringLiteral("resultMapServerName")).toString();
  impl_->maximum_records = variant_to_int(map.value(QStringLiteral("maximumRecords")));
  impl_->execution_type = GPTaskInfo::ExecutionTypeFromString(map.value(QStringLiteral("executionType")).toString());
  impl_->tasks.clear();
  for (const QVariant& task : map.value(QStringLiteral("tasks")).toList())
    impl_->tasks.append(task.toString());
}

QString GPServiceInfo::currentVersion() const { return impl_ ? impl_->current_version : QString(); }
void GPServiceInfo::setCurrentVersion(const QString& version) { impl_->current_version = version; }
QString GPServiceInfo::serviceDescription() const { return impl_ ? impl_->service_description : QString(); }
void GPServiceInfo::setServiceDescription(const QString& description) { impl_->service_description = description; }
int GPServiceInfo::maximumRecords() const { return impl_ ? impl_->maximum_records : 0; }
void GPServiceInfo::setMaximumRecords(int records) { impl_->maximum_records = records; }
QString GPServiceInfo::resultMapServerName() const { return impl_ ? impl_->result_map_server_name : QString(); }
void GPServiceInfo::setResultMapServerName(const QString& name) { impl_->result_map_server_name = name; }
ExecutionType GPServiceInfo::executionType() const
{
  return impl_ ? impl_->execution_type : ExecutionType::Asynchronous;
}
void GPServiceInfo::setExecutionType(ExecutionType type) { impl_->execution_type = type; }
QStringList GPServiceInfo::tasks() const { return impl_ ? impl_->tasks : QStringList(); }
void GPServiceInfo::setTasks(const QStringList& tasks) { impl_->tasks = tasks; }
UserCredentials* GPServiceInfo::credentials() const { return impl_ ? impl_->credentials : nullptr; }
QString GPServiceInfo::url() const { return impl_ ? impl_->url : QString(); }

// Goes through the getters, which tolerate a missing record on either side. Credentials are not
// compared.
bool GPServiceInfo::operator==(const GPServiceInfo& other) const
{
  return currentVersion() == other.currentVersion() && serviceDescription() == other.serviceDescription() &&
         maximumRecords() == other.maximumRecords() && resultMapServerName() == other.resultMapServerName() &&
         executionType() == other.executionType() && tasks() == other.tasks() && url() == other.url();
}

// The execution type is not looked at, because it has a value even in a new object.
bool GPServiceInfo::isEmpty() const
{
  return currentVersion().isEmpty() && serviceDescription().isEmpty() && resultMapServerName().isEmpty() &&
         url().isEmpty() && maximumRecords() == 0 && tasks().isEmpty();
}

// Keeps the execution type, the credentials and the network manager of an existing record, so a
// later fromUrl can reuse them.
void GPServiceInfo::clear()
{
  if (!impl_)
    impl_ = std::make_shared<GP_service_info_impl>();
  impl_->current_version.clear();
  impl_->service_description.clear();
  impl_->result_map_server_name.clear();
  impl_->tasks.clear();
  impl_->url.clear();
  impl_->maximum_records = 0;
}

} // namespace Gavlin
