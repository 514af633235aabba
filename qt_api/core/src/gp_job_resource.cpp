// The job values read from a geoprocessing service's answers. The
// parameter references are read with the pull tokenizer, so that they keep
// the order of the text and a form broken part-way is noticed.
#include "qt_api/internal/gp_job_resource_impl.h"

#include "qt_api/geometry_engine.h"
#include "qt_api/internal/json_walk.h"
#include "qt_api/json_conversion.h"

#include "common/json_exception.h"
#include "common/json_parser.h"

namespace Gavlin {

namespace {

// The job classes hold their record through a shared_ptr but behave as values, so copying one
// makes a second record. The setters write into the record in place; if two objects shared it, a
// change to one would show in the other.
template <class T>
std::shared_ptr<T> deep_copy(const std::shared_ptr<T>& impl)
{
  // A source that has been moved from has a null pointer, and its copy is null too; the getters
  // read that as empty.
  return impl ? std::make_shared<T>(*impl) : std::shared_ptr<T>();
}

// A moved-from value has no record; it reads as empty.
template <class T>
T& record_of(std::shared_ptr<T>& impl)
{
  // Setters, clear, fromJson and getImpl come through here and so revive a moved-from object. The
  // const getters test impl_ themselves and allocate nothing.
  if (!impl)
    impl = std::make_shared<T>();
  return *impl;
}

struct Status_name {
  JobStatus status;
  const char* wire;
  const char* text;
};

// The table serves two lookups. statusFromString searches it by wire text, while statusToString
// uses the numeric value of the status as the row index, so the rows must stay in the numeric
// order of JobStatus.
constexpr Status_name status_names[] = {
    {JobStatus::Cancelled, "wexoJobCancelled", "Cancelled"},
    {JobStatus::Cancelling, "wexoJobCancelling", "Cancelling"},
    {JobStatus::Deleted, "wexoJobDeleted", "Deleted"},
    {JobStatus::Deleting, "wexoJobDeleting", "Deleting"},
    {JobStatus::Executing, "wexoJobExecuting", "Executing"},
    {JobStatus::Failed, "wexoJobFailed", "Failed"},
    {JobStatus::NewJob, "wexoJobNew", "NewJob"},
    {JobStatus::Submitted, "wexoJobSubmitted", "Submitted"},
    {JobStatus::Succeeded, "wexoJobSucceeded", "Succeeded"},
    {JobStatus::TimedOut, "wexoJobTimedOut", "TimedOut"},
    {JobStatus::Waiting, "wexoJobWaiting", "Waiting"},
};

using Wexo_ostrel::Common::JSON_iterator;

// From inside an object to its end, nested containers and all.
void skip_rest_of_object(Wexo_ostrel::Common::JSON_parser& parser)
{
  // Counts the containers opened since the call. The caller has already consumed the opening
  // bracket of the one being skipped, so the closing bracket met at depth 0 is its own. In
  // [1,{"a":2}] entered after the first bracket, the brace raises depth to 1, its partner lowers
  // it to 0, and the final bracket returns.
  int depth = 0;
  for (;;) {
    const auto token = parser.next_token();
    // The text ended before the container did; without this exit nothing would stop the loop.
    if (token == JSON_iterator::no_token)
      return;
    if (token == JSON_iterator::start_object || token == JSON_iterator::start_array)
      ++depth;
    else if (token == JSON_iterator::end_object || token == JSON_iterator::end_array) {
      if (depth == 0)
        return;
      --depth;
    }
  }
}

// Accepts two forms of a member, {"a":"u"} and {"a":{"paramUrl":"u"}}, and both give an entry
// named a with the URL u. Members of another shape are passed over, but a break in the structure
// gives up the whole list.
QList<GPJobParameter> read_job_parameters(const std::string& text)
{
  QList<GPJobParameter> list;
  Wexo_ostrel::Common::JSON_parser parser(text);
  if (parser.next_token() != JSON_iterator::start_object)
    return list;
  for (;;) {
    const auto token = parser.next_token();
    if (token == JSON_iterator::end_object)
      return list;
    // Between members only a field name or the closing brace fits. Any other token, the end of the
    // text included, discards the entries already read, so a caller gets the complete list or an
    // empty one.
    if (token != JSON_iterator::field_name)
      return {};
    GPJobParameter entry;
    entry.setParamName(json_text(parser.current_string()));
    const auto value = parser.next_token();
    if (value == JSON_iterator::start_object) {
      // The nested form is recognised only when paramUrl is the object's first field.
      if (parser.next_token() == JSON_iterator::field_name && parser.current_string() == "paramUrl") {
        parser.next_token();
        entry.setParamURL(json_text(parser.current_string()));
        list.append(entry);
        parser.next_token(); // the inner object's end, or a further entry
        // A further field after paramUrl counts as a broken form and empties the result, although
        // the entry was already appended.
        if (parser.current_token() != JSON_iterator::end_object)
          return {};
      } else if (parser.current_token() != JSON_iterator::end_object) {
        // The object starts with some other field, so it is no reference: the rest is consumed and
        // the entry is dropped without being appended. An empty object needs no skipping, because
        // its end is already the current token.
        skip_rest_of_object(parser);
      }
    } else if (value == JSON_iterator::start_array) {
      // The skipping treats both kinds of closing bracket alike, so it works for an array as well.
      // The member adds no entry.
      skip_rest_of_object(parser);
    } else {
      entry.setParamURL(json_text(parser.current_string()));
      list.append(entry);
    }
  }
}

} // namespace

// Cancelling and Deleting are still under way and do not count as final; only their finished
// counterparts do.
bool is_terminal_job_status(JobStatus status)
{
  return status == JobStatus::Cancelled || status == JobStatus::Deleted || status == JobStatus::Failed ||
         status == JobStatus::Succeeded || status == JobStatus::TimedOut;
}

// ---- GPJobParameter

GPJobParameter::GPJobParameter() : impl_(std::make_shared<GP_job_parameter_impl>()) {}
GPJobParameter::GPJobParameter(const GPJobParameter& other) : impl_(deep_copy(other.impl_)) {}
GPJobParameter::GPJobParameter(GPJobParameter&& other) noexcept = default;
GPJobParameter& GPJobParameter::operator=(const GPJobParameter& other)
{
  if (this != &other)
    impl_ = deep_copy(other.impl_);
  return *this;
}
GPJobParameter& GPJobParameter::operator=(GPJobParameter&& other) noexcept = default;
GPJobParameter::~GPJobParameter() = default;

QList<GPJobParameter> GPJobParameter::fromJson(const QString& json)
{
  try {
    return read_job_parameters(json.toStdString());
  } catch (const Wexo_ostrel::Common::JSON_exception&) {
    // Text the parser rejects gives an empty list, which a caller cannot tell from an object
    // without parameters.
    return {};
  }
}

QString GPJobParameter::paramName() const { return impl_ ? impl_->param_name : QString(); }
void GPJobParameter::setParamName(const QString& name) { record_of(impl_).param_name = name; }
QString GPJobParameter::paramURL() const { return impl_ ? impl_->param_url : QString(); }
void GPJobParameter::setParamURL(const QString& url) { record_of(impl_).param_url = url; }
bool GPJobParameter::isEmpty() const { return !impl_ || (impl_->param_name.isEmpty() && impl_->param_url.isEmpty()); }
void GPJobParameter::clear() { record_of(impl_) = GP_job_parameter_impl(); }

// ---- GPMessage

GPMessage::GPMessage() : impl_(std::make_shared<GP_message_impl>()) {}
GPMessage::GPMessage(const GPMessage& other) : impl_(deep_copy(other.impl_)) {}
GPMessage::GPMessage(GPMessage&& other) noexcept = default;
GPMessage& GPMessage::operator=(const GPMessage& other)
{
  if (this != &other)
    impl_ = deep_copy(other.impl_);
  return *this;
}
GPMessage& GPMessage::operator=(GPMessage&& other) noexcept = default;
GPMessage::~GPMessage() = default;

void GPMessage::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  GP_message_impl& d = record_of(impl_);
  // A key missing from the answer resets its field to a null string, so no text from an earlier
  // fromJson survives. isEmpty relies on that null.
  d.type = map.contains(QStringLiteral("type")) ? map.value(QStringLiteral("type")).toString() : QString();
  d.description =
      map.contains(QStringLiteral("description")) ? map.value(QStringLiteral("description")).toString() : QString();
}

QString GPMessage::type() const { return impl_ ? impl_->type : QString(); }
void GPMessage::setType(const QString& type)
{
  // A set text counts as set even when empty.
  record_of(impl_).type = type.isNull() ? QString(QLatin1String("")) : type;
}
QString GPMessage::description() const { return impl_ ? impl_->description : QString(); }
void GPMessage::setDescription(const QString& description)
{
  record_of(impl_).description = description.isNull() ? QString(QLatin1String("")) : description;
}
bool GPMessage::operator==(const GPMessage& other) const
{
  // QString compares a null and an empty text as equal, so two messages can be equal here while
  // isEmpty differs between them.
  return type() == other.type() && description() == other.description();
}
// Tests for null rather than for length: after setType with an empty text the message is no longer
// empty, whereas a fresh or cleared one is.
bool GPMessage::isEmpty() const { return !impl_ || (impl_->type.isNull() && impl_->description.isNull()); }
void GPMessage::clear() { record_of(impl_) = GP_message_impl(); }

// ---- GPJobResource

GPJobResource::GPJobResource() : impl_(std::make_shared<GP_job_resource_impl>()) {}
GPJobResource::GPJobResource(const GPJobResource& other) : impl_(deep_copy(other.impl_)) {}
GPJobResource::GPJobResource(GPJobResource&& other) noexcept = default;
GPJobResource& GPJobResource::operator=(const GPJobResource& other)
{
  if (this != &other)
    impl_ = deep_copy(other.impl_);
  return *this;
}
GPJobResource& GPJobResource::operator=(GPJobResource&& other) noexcept = default;
GPJobResource::~GPJobResource() = default;

void GPJobResource::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  GP_job_resource_impl& d = record_of(impl_);
  d.job_id = map.contains(QStringLiteral("jobId")) ? map.value(QStringLiteral("jobId")).toString() : QString();
  // A missing jobStatus becomes a null string, matches no row and reads as Failed, which
  // is_terminal_job_status counts as final.
  d.job_status = statusFromString(map.value(QStringLiteral("jobStatus")).toString());
  const QVariantMap results = map.value(QStringLiteral("results")).toMap();
  // Absent or empty results leave the present list as it was; the same holds for inputs below. The
  // messages, in contrast, are rebuilt on each call.
  if (!results.isEmpty())
    d.results = GPJobParameter::fromJson(variant_map_to_json(results));
  const QVariantMap inputs = map.value(QStringLiteral("inputs")).toMap();
  if (!inputs.isEmpty())
    d.inputs = GPJobParameter::fromJson(variant_map_to_json(inputs));
  // The loop appends, so without this a second fromJson on the same object would add to the
  // earlier messages.
  d.messages.clear();
  for (const QVariant& element : map.value(QStringLiteral("messages")).toList()) {
    GPMessage message;
    message.fromJson(variant_map_to_json(element.toMap()));
    d.messages.append(message);
  }
}

QString GPJobResource::jobId() const { return impl_ ? impl_->job_id : QString(); }
// Cancelled is the answer for a moved-from object, which has no status of its own.
JobStatus GPJobResource::jobStatus() const { return impl_ ? impl_->job_status : JobStatus::Cancelled; }
QList<GPJobParameter> GPJobResource::inputParameters() const { return impl_ ? impl_->inputs : QList<GPJobParameter>(); }
QList<GPJobParameter> GPJobResource::outputParameters() const
{
  return impl_ ? impl_->results : QList<GPJobParameter>();
}
QList<GPMessage> GPJobResource::messages() const { return impl_ ? impl_->messages : QList<GPMessage>(); }
bool GPJobResource::isEmpty() const
{
  // The status takes no part: an object that holds nothing but a status counts as empty.
  return !impl_ ||
         (impl_->job_id.isEmpty() && impl_->inputs.isEmpty() && impl_->results.isEmpty() && impl_->messages.isEmpty());
}
void GPJobResource::clear()
{
  GP_job_resource_impl& d = record_of(impl_);
  d.job_id = QString();
  d.inputs.clear();
  d.results.clear();
  d.messages.clear();
}
// Hands out the record itself, not a copy, so writes through the reference change this object.
GP_job_resource_impl& GPJobResource::getImpl() { return record_of(impl_); }

QString GPJobResource::statusToString(JobStatus status)
{
  const int value = static_cast<int>(status);
  // Values 0 to 9 index the table, so 4 gives Executing. Everything outside that range, including
  // the index 10 of the last row, gives Waiting.
  if (value < 0 || value > 9)
    return QStringLiteral("Waiting");
  return QString::fromLatin1(status_names[value].text);
}

JobStatus GPJobResource::statusFromString(const QString& wire)
{
  for (const Status_name& name : status_names)
    if (wire == QLatin1String(name.wire))
      return name.status;
  return JobStatus::Failed;
}

// ---- GPMapImage

GPMapImage::GPMapImage(QObject* parent) : Object(parent), impl_(new GP_map_image_impl(this)) {}
GPMapImage::~GPMapImage() = default;

void GPMapImage::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  impl_->href = QUrl(map.value(QStringLiteral("href")).toString(), QUrl::TolerantMode);
  impl_->width = variant_to_int(map.value(QStringLiteral("width")));
  impl_->height = variant_to_int(map.value(QStringLiteral("height")));
  impl_->scale = map.value(QStringLiteral("scale")).toDouble();
  const QVariantMap extent = map.value(QStringLiteral("extent")).toMap();
  // Without an extent in the answer the previous one is replaced by a default Envelope, and the
  // geometry parser is not called.
  impl_->extent = extent.isEmpty() ? Envelope() : GeometryEngine::fromJsonToEnvelope(variant_map_to_json(extent));
  // Must follow the extent's assignment, as the reference is taken from the extent just read.
  impl_->spatial_reference = impl_->extent.spatialReference();
}

QUrl GPMapImage::href() const { return impl_->href; }
void GPMapImage::setHref(const QUrl& href) { impl_->href = href; }
int GPMapImage::width() const { return impl_->width; }
void GPMapImage::setWidth(int width) { impl_->width = width; }
int GPMapImage::height() const { return impl_->height; }
void GPMapImage::setHeight(int height) { impl_->height = height; }
Envelope GPMapImage::extent() const { return impl_->extent; }
void GPMapImage::setExtent(const Envelope& extent) { impl_->extent = extent; }
double GPMapImage::scale() const { return impl_->scale; }
void GPMapImage::setScale(double scale) { impl_->scale = scale; }
SpatialReference GPMapImage::spatialReference() const { return impl_->spatial_reference; }

} // namespace Gavlin
