// Constructors and debug texts of the request records.
#include "qt_api/request_records.h"

#include "qt_api/redacted_text.h"
#include "qt_api/user_credentials.h"

#include <QFileDevice>
#include <QFileInfo>

namespace Gavlin {

Connect_message::Connect_message(int id_, const QUrl& url_, UserCredentials* credentials_, int method_,
                                 const QByteArray& body_, const QString& content_type_)
    : method(method_), id(id_), url(url_), credentials(credentials_), body(body_), content_type(content_type_)
{
}

Connect_message::Connect_message(int id_, const QUrl& url_, UserCredentials* credentials_, const QByteArray& body_,
                                 const QString& file_name_, const QString& form_field_name_,
                                 const QString& content_type_, const QVariantMap& parameters_)
    : method(0), id(id_), url(url_), credentials(credentials_), file_name(file_name_),
      form_field_name(form_field_name_), body(body_), content_type(content_type_), parameters(parameters_)
{
}

Connect_message::Connect_message(int id_, const QUrl& url_, UserCredentials* credentials_, QIODevice* device,
                                 const QString& form_field_name_, const QString& content_type_, bool upload_)
    : method(0), id(id_), url(url_), credentials(credentials_), upload_device(device),
      form_field_name(form_field_name_), content_type(content_type_), upload(upload_)
{
  if (auto* file = qobject_cast<QFileDevice*>(device))
    file_name = QFileInfo(file->fileName()).fileName();
  if (!upload && device) {
    const bool was_open = device->isOpen();
    if (was_open || device->open(QIODevice::ReadOnly)) {
      body = device->readAll();
      if (!was_open)
        device->close();
    }
  }
}

QString Connect_message::debug_text() const
{
  if (status == 0)
    return QStringLiteral("Connect_message()");
  const QString user = credentials ? credentials->userName() : QString();
  return QStringLiteral("Connect_message(%1,%2,%3,%4,%5,\"%6\",%7,%8,%9)")
      .arg(request_type)
      .arg(id)
      .arg(redacted_url(url), user)
      .arg(method)
      .arg(redacted_body(body), content_type, file_name, add_f_json ? QStringLiteral("true") : QStringLiteral("false"));
}

QString Tile_request_message::debug_text() const
{
  if (status == 0)
    return QStringLiteral("TileRequestMessage()");
  return QStringLiteral("TileRequestMessage(%1,%2,%3,%4,%5)")
      .arg(redacted_url(QUrl(service_url)))
      .arg(id)
      .arg(row)
      .arg(column)
      .arg(level);
}

void register_request_records()
{
  qRegisterMetaType<Connect_message>("Gavlin::Connect_message");
  qRegisterMetaType<Connect_message>("Connect_message");
  qRegisterMetaType<Tile_request_message>("Gavlin::Tile_request_message");
  qRegisterMetaType<Tile_request_message>("Tile_request_message");
}

} // namespace Gavlin
