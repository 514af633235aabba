// Task and parameter descriptions. A parameter's data type is matched by
// name anywhere in the service's text (a prefix such as "ns:" before it), the
// more specific names first where one contains another.
#include "gp_task_info_impl.h"

#include "gp_value_factory.h"
#include "qt_api/gp_parameter.h"
#include "qt_api/json_conversion.h"
#include "qt_api/network_manager.h"
#include "qt_api/request_records.h"
#include "qt_api/service_text.h"

#include <QThread>

namespace Gavlin {

namespace {

// Objects made on a worker's thread are deleted there at once: a thread of
// the pool runs no event loop that would honour deleteLater.
void release_value(QPointer<GPParameter>& value)
{
  // The pointer is taken out and the member cleared first, so the member is null whichever way the
  // object is then handled.
  GPParameter* object = value.data();
  value.clear();
  // An object with a parent is the parent's to delete; only parentless ones are owned through
  // these members.
  if (!object || object->parent())
    return;
  if (object->thread() == QThread::currentThread())
    delete object;
  else
    object->deleteLater();
}

// Clones are asked for without a parent, which is what lets release_value delete them later. A
// null value, or one whose object has since been deleted, stays null.
GPParameter* clone_or_null(const QPointer<GPParameter>& value) { return value ? value->clone(nullptr) : nullptr; }

// In the order they are tested: "GPRasterDataLayer" before "GPRasterData".
const char* const data_type_names[] = {
    "GPBoolean",         "GPDataFile",   "GPDate",      "GPDouble", "GPFeatureRecordSetLayer", "GPLinearUnit", "GPLong",
    "GPRasterDataLayer", "GPRasterData", "GPRecordSet", "GPString"};

} // namespace

// ---- GPParameterInfo

GP_parameter_info_impl::GP_parameter_info_impl(const GP_parameter_info_impl& o)
    : name(o.name), display_name(o.display_name), category(o.category), direction(o.direction),
      parameter_type(o.parameter_type), data_type(clone_or_null(o.data_type)),
      default_value(clone_or_null(o.default_value)), choice_list(o.choice_list)
{
}

// A QPointer only watches its object and does not delete it, so the two values must be released
// explicitly.
GP_parameter_info_impl::~GP_parameter_info_impl() { release(); }

void GP_parameter_info_impl::release()
{
  release_value(data_type);
  release_value(default_value);
}

GPParameterInfo::GPParameterInfo() : impl_(std::make_shared<GP_parameter_info_impl>()) {}
GPParameterInfo::GPParameterInfo(const GPParameterInfo& other)
    : impl_(std::make_shared<GP_parameter_info_impl>(*other.impl_))
{
}
// Starts with an empty record and swaps, so other keeps a valid one. The getters read impl_
// without a null check and rely on this.
GPParameterInfo::GPParameterInfo(GPParameterInfo&& other) noexcept : impl_(std::make_shared<GP_parameter_info_impl>())
{
  impl_.swap(other.impl_);
}
GPParameterInfo& GPParameterInfo::operator=(const GPParameterInfo& other)
{
  if (this != &other)
    impl_ = std::make_shared<GP_parameter_info_impl>(*other.impl_);
  return *this;
}
// The swap hands this object's old record to other, which frees it when it is destroyed or
// assigned over. Assigning an object to itself changes nothing.
GPParameterInfo& GPParameterInfo::operator=(GPParameterInfo&& other) noexcept
{
  impl_.swap(other.impl_);
  return *this;
}
GPParameterInfo::~GPParameterInfo() = default;

QString GPParameterInfo::name() const { return impl_->name; }
QString GPParameterInfo::displayName() const { return impl_->display_name; }
QString GPParameterInfo::category() const { return impl_->category; }
ParamDirection GPParameterInfo::direction() const { return impl_->direction; }
ParamType GPParameterInfo::parameterType() const { return impl_->parameter_type; }
// The object stays the record's own. It may be deleted by clear(), by a later fromJson or with the
// record, so a caller who needs it longer should clone it.
GPParameter* GPParameterInfo::dataType() const { return impl_->data_type; }
GPParameter* GPParameterInfo::defaultValue() const { return impl_->default_value; }
QStringList GPParameterInfo::choiceList() const { return impl_->choice_list; }

// Direction and parameter type are left out, as they have a value even in a new object; clear()
// leaves them unchanged too.
bool GPParameterInfo::isEmpty() const
{
  return impl_->name.isEmpty() && impl_->display_name.isEmpty() && impl_->category.isEmpty() && !impl_->data_type &&
         !impl_->default_value && impl_->choice_list.isEmpty();
}

void GPParameterInfo::clear()
{
  impl_->name.clear();
  impl_->display_name.clear();
  impl_->category.clear();
  impl_->choice_list.clear();
  impl_->release();
}

// Reads the plain fields, then builds an empty value object of the matching data type, and last
// uses that object to parse the default value. The order matters: without a data type there is
// nothing that can read the default.
void GPParameterInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  GP_parameter_info_impl& d = *impl_;
  d.name = map.value(QStringLiteral("name")).toString();
  d.display_name = map.value(QStringLiteral("displayName")).toString();
  d.category = map.value(QStringLiteral("category")).toString();
  // Text that matches no table entry, including a missing key, gives the first one: input here,
  // required on the next line.
  d.direction = GPTaskInfo::ParamDirectionFromString(map.value(QStringLiteral("direction")).toString());
  d.parameter_type = GPTaskInfo::ParamTypeFromString(map.value(QStringLiteral("parameterType")).toString());

  const QString type_text = map.value(QStringLiteral("dataType")).toString();
  for (const char* name : data_type_names) {
    // For "ns:GPRasterDataLayer" both "GPRasterDataLayer" and "GPRasterData" would match. The loop
    // stops at the first hit, so the layer name must be tested earlier.
    if (type_text.contains(QLatin1String(name))) {
      release_value(d.data_type);
      d.data_type = create_gp_value(QLatin1String(name), QString(), nullptr);
      // Stopping here also keeps a later, shorter name from replacing the object just made.
      break;
    }
  }
  // The parameter name carries the service's full type text, prefix included, while the object was
  // created from the bare table name.
  if (d.data_type)
    d.data_type->setParamName(type_text);

  const QVariantMap default_object = map.value(QStringLiteral("defaultValue")).toMap();
  // A default that is a plain number or string gives an empty map, so only a JSON object is read
  // as a default.
  if (!default_object.isEmpty() && d.data_type) {
    d.data_type->fromJson(variant_map_to_json(default_object));
    // Set again because the parse may have put another name in its place.
    d.data_type->setParamName(type_text);
    release_value(d.default_value);
    // The default is a separate clone, so each member owns its own object and release() can delete
    // both.
    d.default_value = d.data_type->clone(nullptr);
  }

  d.choice_list.clear();
  for (const QVariant& choice : map.value(QStringLiteral("choiceList")).toList())
    d.choice_list.append(choice.toString());
}

// ---- GPTaskInfo

GP_task_info_impl::~GP_task_info_impl() { delete network_manager; }

namespace {

// The network manager is not copied; the new record makes one when it first fetches. The parameter
// list is shared by QList until one side changes it, and then each element is copied with clones
// of its values.
std::shared_ptr<GP_task_info_impl> copy_task(const GP_task_info_impl& o)
{
  auto copy = std::make_shared<GP_task_info_impl>();
  copy->name = o.name;
  copy->display_name = o.display_name;
  copy->category = o.category;
  copy->help_url = o.help_url;
  copy->execution_type = o.execution_type;
  copy->parameters = o.parameters;
  delete copy->credentials;
  // The credentials become a child of the copy and die with it. A source without any still yields
  // a copy that has some.
  copy->credentials = o.credentials ? o.credentials->clone(copy.get()) : new UserCredentials(copy.get());
  return copy;
}

// One row of a table pairing an enumerator's integer value with the service's text. The values are
// cast to and from the enums, so renumbering an enum means changing its table.
struct Enum_name {
  int value;
  const char* name;
};

// The first row of each table is also the fallback for unknown text, so reordering rows changes
// what such text is read as.
constexpr Enum_name direction_names[] = {{0, "wexoGPParameterDirectionInput"}, {1, "wexoGPParameterDirectionOutput"}};
constexpr Enum_name param_type_names[] = {
    {0, "wexoGPParameterTypeRequired"}, {1, "wexoGPParameterTypeOptional"}, {2, "wexoGPParameterTypeDerived"}};
constexpr Enum_name execution_type_names[] = {{0, "wexoExecutionTypeAsynchronous"},
                                              {1, "wexoExecutionTypeSynchronous"}};

template <std::size_t N>
QString name_of(const Enum_name (&table)[N], int value)
{
  // A value not in the table gives a null string.
  for (const Enum_name& entry : table)
    if (entry.value == value)
      return QString::fromLatin1(entry.name);
  return QString();
}

// The first value is what any unknown text gives.
template <std::size_t N>
int value_of(const Enum_name (&table)[N], const QString& text)
{
  // Compares the whole text, ignoring case: "WEXOGPPARAMETERTYPEOPTIONAL" gives 1, but the same
  // name with a prefix matches no row and gives 0.
  for (const Enum_name& entry : table)
    if (text.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
      return entry.value;
  return table[0].value;
}

} // namespace

GPTaskInfo::GPTaskInfo() : impl_(std::make_shared<GP_task_info_impl>()) {}
GPTaskInfo::GPTaskInfo(const GPTaskInfo& other) : impl_(copy_task(*other.impl_)) {}
GPTaskInfo::GPTaskInfo(GPTaskInfo&& other) noexcept : impl_(std::move(other.impl_)) {}
GPTaskInfo& GPTaskInfo::operator=(const GPTaskInfo& other)
{
  if (this != &other)
    impl_ = copy_task(*other.impl_);
  return *this;
}
GPTaskInfo& GPTaskInfo::operator=(GPTaskInfo&& other) noexcept
{
  // The previous record passes to other and lives until other releases it.
  impl_.swap(other.impl_);
  return *this;
}
GPTaskInfo::~GPTaskInfo() = default;

QString GPTaskInfo::name() const { return impl_->name; }
QString GPTaskInfo::displayName() const { return impl_->display_name; }
QString GPTaskInfo::category() const { return impl_->category; }
QString GPTaskInfo::helpUrl() const { return impl_->help_url; }
ExecutionType GPTaskInfo::executionType() const { return impl_->execution_type; }
QList<GPParameterInfo> GPTaskInfo::parameters() const { return impl_->parameters; }
void GPTaskInfo::setName(const QString& name) { impl_->name = name; }
void GPTaskInfo::setDisplayName(const QString& name) { impl_->display_name = name; }
void GPTaskInfo::setCategory(const QString& category) { impl_->category = category; }
void GPTaskInfo::setHelpUrl(const QString& url) { impl_->help_url = url; }
void GPTaskInfo::setExecutionType(const ExecutionType& type) { impl_->execution_type = type; }
void GPTaskInfo::setParameters(const QList<GPParameterInfo>& parameters) { impl_->parameters = parameters; }

bool GPTaskInfo::isEmpty() const
{
  return impl_->name.isEmpty() && impl_->display_name.isEmpty() && impl_->category.isEmpty() &&
         impl_->help_url.isEmpty() && impl_->parameters.isEmpty();
}

// Execution type, credentials and network manager stay, so the object can fetch again with the
// same settings.
void GPTaskInfo::clear()
{
  impl_->name.clear();
  impl_->display_name.clear();
  impl_->category.clear();
  impl_->help_url.clear();
  impl_->parameters.clear();
}

// Covers the descriptive fields and the execution type; parameters and credentials take no part,
// so tasks that differ only there compare equal.
bool GPTaskInfo::operator==(const GPTaskInfo& other) const
{
  return impl_->category == other.impl_->category && impl_->display_name == other.impl_->display_name &&
         impl_->execution_type == other.impl_->execution_type && impl_->help_url == other.impl_->help_url &&
         impl_->name == other.impl_->name;
}

void GPTaskInfo::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->name = map.value(QStringLiteral("name")).toString();
  impl_->display_name = map.value(QStringLiteral("displayName")).toString();
  impl_->category = map.value(QStringLiteral("category")).toString();
  impl_->help_url = map.value(QStringLiteral("helpUrl")).toString();
  impl_->execution_type = ExecutionTypeFromString(map.value(QStringLiteral("executionType")).toString());
  // Gathered in a local list, so the old parameters are replaced in one step once all the new ones
  // are read.
  QList<GPParameterInfo> parameters;
  for (const QVariant& element : map.value(QStringLiteral("parameters")).toList()) {
    GPParameterInfo parameter;
    parameter.fromJson(variant_map_to_json(element.toMap()));
    // append() copies the local object, cloning its data type and default value. The local's own
    // values are then deleted at the end of each pass.
    parameters.append(parameter);
  }
  impl_->parameters = parameters;
}

void GPTaskInfo::fromUrl(const QString& url) { fromUrl(url, nullptr); }

void GPTaskInfo::fromUrl(const QString& url, UserCredentials* credentials)
{
  // The caller's object is used directly and stays the caller's to keep alive. Passing null keeps
  // whichever credentials are already set.
  if (credentials)
    impl_->credentials = credentials;
  // Made on the first fetch and kept for later ones, until the record's destructor deletes it.
  if (!impl_->network_manager) {
    impl_->network_manager = new Network_manager;
    impl_->network_manager->initialize();
  }
  const QString text =
      fetch_service_text(*impl_->network_manager, Connect_message(0, QUrl(url, QUrl::TolerantMode), impl_->credentials,
                                                                  1, QByteArray(), QString()));
  // When no text comes back, the task keeps what it held before the call.
  if (!text.isNull())
    fromJson(text);
}

QString GPTaskInfo::ParamDirectionToString(const ParamDirection& direction)
{
  return name_of(direction_names, static_cast<int>(direction));
}
QString GPTaskInfo::ParamTypeToString(const ParamType& type)
{
  return name_of(param_type_names, static_cast<int>(type));
}
QString GPTaskInfo::ExecutionTypeToString(const ExecutionType& type)
{
  return name_of(execution_type_names, static_cast<int>(type));
}
ParamDirection GPTaskInfo::ParamDirectionFromString(const QString& text)
{
  return static_cast<ParamDirection>(value_of(direction_names, text));
}
ParamType GPTaskInfo::ParamTypeFromString(const QString& text)
{
  return static_cast<ParamType>(value_of(param_type_names, text));
}
// Also used by GPServiceInfo::fromJson, so a change to the table or its fallback affects service
// descriptions as well as tasks.
ExecutionType GPTaskInfo::ExecutionTypeFromString(const QString& text)
{
  return static_cast<ExecutionType>(value_of(execution_type_names, text));
}

} // namespace Gavlin
