// The public side of a portal request: its settings, the request builders
// and the form-value rule, forwarding everything else to its state.
#include "qt_api/portal_task.h"

#include "portal_impl.h"
#include "portal_request_payload.h"
#include "portal_rest_members.h"
#include "portal_task_impl.h"

#include "qt_api/internal/request_building.h"
#include "qt_api/json_conversion.h"
#include "qt_api/portal.h"

#include <QFileInfo>
#include <QVarLengthArray>

namespace Gavlin {

namespace {

// A parameter as the text of a form field.
QString form_value(const QVariant& value)
{
  // Lists recurse through this function, so a nested list comes out flat: [[1, 2.5], "a"] becomes
  // "1,2.5,a". Commas inside an element are not escaped, and a missing value gives empty text.
  switch (value.userType()) {
  case QMetaType::UnknownType:
    return QString();
  case QMetaType::Bool:
    return value.toBool() ? PortalConstants::VAL_TRUE : PortalConstants::VAL_FALSE;
  case QMetaType::Int:
    return QString::number(value.toInt());
  case QMetaType::Double:
    // Six significant digits, without trailing zeros: 0.1234567 goes out as "0.123457".
    return QString::number(value.toDouble(), 'g', 6);
  case QMetaType::QVariantList: {
    QStringList texts;
    for (const QVariant& element : value.toList())
      texts.append(form_value(element));
    return texts.join(QLatin1Char(','));
  }
  case QMetaType::QString:
    return value.toString();
  case QMetaType::QStringList:
    return value.toStringList().join(QLatin1Char(','));
  case QMetaType::QVariantMap:
    return variant_to_json(value);
  default:
    // Kinds that convert to a boolean come out as one, the rest as JSON.
    if (value.canConvert<bool>() && value.userType() != QMetaType::QUrl)
      return value.toBool() ? PortalConstants::VAL_TRUE : PortalConstants::VAL_FALSE;
    // A URL also ends here and goes out as quoted JSON text. A caller that needs the bare address
    // passes a string, as the token request does with its referer.
    return variant_to_json(value);
  }
}

// Works on a map made from the parameters, so the token never stays behind in the task's own. A
// token replaces a parameter of its name; an empty one leaves that parameter as it is.
QVariantMap with_token(const PortalRestValue& parameters, const QString& token)
{
  QVariantMap map = parameters.toVariantMap();
  if (!token.isEmpty())
    map.insert(PortalConstants::KEY_TOKEN, token);
  return map;
}

QString content_type_of(const QString& file_name)
{
  // Only the name decides, never the bytes, and only what follows its last dot. A name with no
  // suffix, or an unlisted one, falls through to the octet-stream type.
  const QString suffix = QFileInfo(file_name).suffix();
  auto is = [&suffix](const char* format) { return suffix.compare(QLatin1String(format), Qt::CaseInsensitive) == 0; };
  if (is(PortalConstants::FORMAT_PNG))
    return PortalConstants::HTTP_CONTENT_TYPE_IMAGE_PNG;
  if (is(PortalConstants::FORMAT_GIF))
    return PortalConstants::HTTP_CONTENT_TYPE_IMAGE_GIF;
  if (is(PortalConstants::FORMAT_JPG))
    return PortalConstants::HTTP_CONTENT_TYPE_IMAGE_JPEG;
  if (is(PortalConstants::FORMAT_ZIP))
    return PortalConstants::HTTP_CONTENT_TYPE_APPLICATION_ZIP;
  return PortalConstants::HTTP_CONTENT_TYPE_APPLICATION_OCTET_STREAM;
}

} // namespace

PortalTask::PortalTask(QObject* parent) : Object(parent), d_(new Portal_task_impl(this)) { initConnections(); }

PortalTask::~PortalTask() = default;

bool PortalTask::isEmpty() const { return d_ == nullptr || d_->is_empty(); }
// Resets the request, the answer and the multipart boundary, but keeps the portal, the ready state
// and the download destination. No signal is sent.
void PortalTask::clear() { d_->clear(); }
PortalReadyState PortalTask::readyState() const { return d_->ready_state; }
// More than a setter: it emits readyStateChanged, and then requestError for Error or
// requestComplete for Complete, before it returns.
void PortalTask::setReadyState(PortalReadyState state) { d_->set_ready_state(state); }
// May differ from what setRequestMethod stored: once file contents are attached the answer is
// Post, whatever was set.
PortalRequestMethod PortalTask::requestMethod() const { return d_->effective_method(); }
void PortalTask::setRequestMethod(PortalRequestMethod method) { d_->request_method = method; }
QUrl PortalTask::requestUrl() const { return d_->request_url; }
void PortalTask::setRequestUrl(const QUrl& url) { d_->request_url = url; }
QString PortalTask::requestPath() const { return d_->request_path; }
void PortalTask::setRequestPath(const QString& path) { d_->request_path = path; }
PortalRestValue PortalTask::requestParameters() const { return d_->request_parameters; }
PortalRestValue& PortalTask::requestParameters() { return d_->request_parameters; }
void PortalTask::setRequestParameters(const PortalRestValue& parameters)
{
  d_->request_parameters.fromRestValue(parameters);
}
QByteArray PortalTask::responseContent() const { return d_->response_content; }
void PortalTask::setResponseContent(const QByteArray& content) { d_->response_content = content; }

QString PortalTask::responseText() const
{
  // The text ends at the first zero byte, so "ab\0cd" reads as "ab"; responseContent still gives
  // all five bytes.
  const int end = d_->response_content.indexOf('\0');
  return QString::fromUtf8(end < 0 ? d_->response_content : d_->response_content.left(end));
}

void PortalTask::setResponseText(const QString& text) { d_->response_content = text.toUtf8(); }
QString PortalTask::responseContentType() const { return d_->response_content_type; }
void PortalTask::setResponseContentType(const QString& type) { d_->response_content_type = type; }

QPixmap PortalTask::responseContentPixmap() const
{
  // The image is null for an empty body and for a recorded content type that is not exactly the
  // JPEG, PNG or GIF constant.
  const QImage image = d_->response_content_image();
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

PortalRestValue PortalTask::responseValues() const { return d_->response_values; }
PortalRestValue& PortalTask::responseValues() { return d_->response_values; }
void PortalTask::setResponseValues(const PortalRestValue& values) { d_->response_values.fromRestValue(values); }
QString PortalTask::responseFilename() const { return d_->response_filename; }
// File name and device exclude each other: setting one drops the other, and an empty name drops
// both.
void PortalTask::setResponseFilename(const QString& name) { d_->set_response_filename(name); }
// With a file name set this stays null until the first data arrives, because the file is opened
// only then.
QIODevice* PortalTask::responseDevice() const { return d_->response_device_or_file(); }
void PortalTask::setResponseDevice(QIODevice* device) { d_->set_response_device(device); }
Portal* PortalTask::portal() const { return d_->portal; }
void PortalTask::setPortal(Portal* portal) { d_->portal = portal; }
// Parsed from the response content at each call, which is why raiseError stores its error there as
// JSON.
ServiceError PortalTask::serviceError() const { return d_->service_error(); }
bool PortalTask::useMultipartFormData() const { return !d_->request_parameters.contentMap().isEmpty(); }

QUrl PortalTask::encodeHttpPostUrl() const
{
  // The joined URL is kept until the base or the path changes. The "made" flag tells a cache never
  // filled from one filled with an empty URL and path.
  Portal_task_impl::Joined_url& joined = d_->joined_url;
  if (!joined.made || joined.path != d_->request_path || joined.from != d_->request_url) {
    joined.from = d_->request_url;
    joined.path = d_->request_path;
    // Plain text joining, with no slash added: a base ending in "a" gives "a/b" with the path
    // "/b", but "ab" with "b".
    joined.url = QUrl(d_->request_url.toString() + d_->request_path);
    joined.made = true;
  }
  return joined.url;
}

QUrl PortalTask::encodeHttpGetUrl(const QString& token) const
{
  QUrl url = encodeHttpPostUrl();
  // Each value fully encoded: a "&" or "+" in a search text stays part of
  // its value instead of starting another parameter. The items follow the
  // parameters' key order, with the token in its place among them (in place
  // of a parameter of its name), as a map of both would order them.
  QVarLengthArray<QPair<QString, QString>, 16> query;
  // An empty token counts as placed already, so the steps below never insert one.
  bool token_placed = token.isEmpty();
  const auto add = [&](const QString& key, const QVariant& value) {
    // Relies on keys arriving in ascending order: the first key not below the token's marks its
    // place. If that key is the token's own, the parameter is dropped in its favour.
    if (!token_placed && !(key < PortalConstants::KEY_TOKEN)) {
      token_placed = true;
      query.append({PortalConstants::KEY_TOKEN, token});
      if (key == PortalConstants::KEY_TOKEN)
        return;
    }
    // The query takes the variant's own text, not form_value's, so a change to the form rules does
    // not reach GET requests.
    query.append({key, value.toString()});
  };
  // The list is not emptied before the fallback, so a visit that returns false must not have
  // called add, or items would appear twice.
  if (Portal_rest_members::visit(d_->request_parameters, add)) {
    if (!token_placed)
      query.append({PortalConstants::KEY_TOKEN, token});
  } else {
    const QVariantMap items = with_token(d_->request_parameters, token);
    for (auto item = items.constBegin(); item != items.constEnd(); ++item)
      query.append({item.key(), item.value().toString()});
  }
  add_query_items(url, query.constData(), query.size());
  return url;
}

QByteArray PortalTask::encodeHttpPostData(const QString& token) const
{
  // The URL serves only as a container that collects the encoded items for the body; it has no
  // host or path.
  QUrl items;
  const QVariantMap map = with_token(d_->request_parameters, token);
  for (auto item = map.constBegin(); item != map.constEnd(); ++item)
    add_query_item(items, item.key(), form_value(item.value()));
  return form_body(items);
}

QString PortalTask::encodeRequestContentType() const
{
  // The boundary must be the one build_payload_ writes into the body. As clear() makes a new one,
  // it must not run between the two.
  if (useMultipartFormData())
    return PortalConstants::HTTP_CONTENT_TYPE_MULTIPART_FORM_DATA + QStringLiteral("; boundary=") +
           d_->multipart_boundary;
  return PortalConstants::HTTP_CONTENT_TYPE_APPLICATION_X_WWW_FORM_URLENCODED;
}

// Builds the multipart body, text fields first and then files. The caller owns the result; null
// means that some content could not be added.
Portal_request_payload* PortalTask::build_payload_(const QString& token, QString* failure) const
{
  const QByteArray boundary = d_->multipart_boundary.toUtf8();
  // With the boundary B, each part opens with "--B" and the body closes with "--B--".
  const QByteArray delimiter = "--" + boundary + "\r\n";
  const QVariantMap items = with_token(d_->request_parameters, token);
  const QVariantMap contents = d_->request_parameters.contentMap();
  auto* payload = new Portal_request_payload();

  QByteArray fields;
  for (auto item = items.constBegin(); item != items.constEnd(); ++item) {
    // The parameter of an attached content holds its file name, so it is not sent as a text field
    // too.
    if (contents.contains(item.key()))
      continue;
    fields += delimiter;
    fields += "Content-Disposition: form-data; name=\"" + header_safe(item.key()) + "\"\r\n\r\n";
    fields += form_value(item.value()).toUtf8() + "\r\n";
  }
  payload->append_bytes(fields);

  for (auto content = contents.constBegin(); content != contents.constEnd(); ++content) {
    if (content.key().isEmpty())
      continue;
    // Content without a file name under the same key is left out silently and does not count as a
    // failure.
    const QString file_name = items.value(content.key()).toString();
    if (file_name.isEmpty())
      continue;
    QByteArray header = delimiter;
    header += "Content-Disposition: form-data; name=\"" + header_safe(content.key()) + "\"; filename=\"" +
              header_safe(file_name) + "\"\r\n";
    header += "Content-Type: " + content_type_of(file_name).toUtf8() + "\r\n\r\n";
    payload->append_bytes(header);
    // The variant's type decides its meaning: a string is the path of a file to open, while a byte
    // array is the data itself.
    const QVariant& value = content.value();
    bool added = false;
    if (value.userType() == qMetaTypeId<QIODevice*>()) {
      QIODevice* device = value.value<QIODevice*>();
      added = device != nullptr && device->isReadable() && payload->append_device(device);
      if (!added && failure != nullptr)
        *failure = QStringLiteral("The content of \"%1\" is a device that cannot be read").arg(content.key());
    } else if (value.userType() == QMetaType::QString) {
      added = payload->append_file(value.toString());
      if (!added && failure != nullptr)
        *failure = QStringLiteral("The file \"%1\" of \"%2\" cannot be opened").arg(value.toString(), content.key());
    } else if (value.userType() == QMetaType::QByteArray) {
      added = payload->append_bytes(value.toByteArray());
    } else if (failure != nullptr) {
      *failure = QStringLiteral("The content of \"%1\" is of a kind that cannot be sent").arg(content.key());
    }
    if (!added) {
      // Sending an empty file part in its place would replace the item's
      // data with nothing on the portal.
      delete payload;
      return nullptr;
    }
    // This line break belongs to the delimiter that follows, not to the file's data.
    payload->append_bytes("\r\n");
  }
  payload->append_bytes("--" + boundary + "--\r\n");
  return payload;
}

QIODevice* PortalTask::encodeHttpPostMultipartFormDataToDevice(const QString& token) const
{
  return build_payload_(token, nullptr);
}

QByteArray PortalTask::encodeHttpPostMultipartFormData(const QString& token) const
{
  Portal_request_payload* payload = build_payload_(token, nullptr);
  if (payload == nullptr)
    return QByteArray();
  // Reads every attachment into memory. Sending does not come this way: it hands the payload
  // itself to the network manager.
  QByteArray bytes = payload->readAll();
  payload->deleteLater();
  return bytes;
}

void PortalTask::sendPortalRequest()
{
  Portal* target = d_->portal;
  // The error is raised before this returns, so handlers of requestError must be connected before
  // the call.
  if (target == nullptr || target->isEmpty()) {
    raiseError(invalid_portal_error());
    return;
  }
  sendRequest(target->networkAccessManager(), target->token());
}

void PortalTask::sendRequest(QNetworkAccessManager* manager, const QString& token) { d_->send(manager, token); }
void PortalTask::raiseError(const ServiceError& error) { d_->raise_error(error); }
QString PortalTask::toJson() const { return variant_map_to_json(d_->response_values.toVariantMap()); }
void PortalTask::fromJson(const QString& json) { d_->set_response_values_json(json); }
QVariant PortalTask::toVariant() const { return d_->response_values.toVariant(); }
void PortalTask::fromVariant(const QVariant& value) { d_->set_response_values_variant(value); }
// The share of the progress given to the upload. At 50, a half-sent upload reports 25, and 200 of
// 400 bytes received report 50 + 50 × 200 / 400 = 75.
int PortalTask::requestResponsePercentage() const { return d_->request_response_percentage; }
void PortalTask::setRequestResponsePercentage(int percentage) { d_->request_response_percentage = percentage; }
// A hook for derived tasks, called once a JSON answer without an error member is read and before
// completion is signalled, so handlers see the adjusted values.
void PortalTask::updateResponseValues() {}

void PortalTask::initConnections()
{
  // Dropping earlier connections first keeps a repeated call from delivering each signal twice.
  disconnect(d_, nullptr, this, nullptr);
  connect(d_, &Portal_task_impl::ready_state_changed, this, &PortalTask::readyStateChanged);
  connect(d_, &Portal_task_impl::request_complete, this, &PortalTask::requestComplete);
  connect(d_, &Portal_task_impl::request_error, this, &PortalTask::requestError);
  connect(d_, &Portal_task_impl::request_progress, this, &PortalTask::requestProgress);
  // As a child, the state is deleted together with the task, which is why the destructor has
  // nothing to do.
  d_->setParent(this);
}

} // namespace Gavlin
