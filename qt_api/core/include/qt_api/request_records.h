// The two records that carry every request of the public API to a network
// manager and its answer back; plain values that cross threads inside
// queued signals.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "qt_api/envelope.h"

namespace Gavlin {

class UserCredentials;

// One REST request and its outcome.
class Connect_message {
public:
  Connect_message() = default;
  Connect_message(int id, const QUrl& url, UserCredentials* credentials, int method, const QByteArray& body,
                  const QString& content_type);
  // A body request whose body goes out as a multipart file part.
  Connect_message(int id, const QUrl& url, UserCredentials* credentials, const QByteArray& body,
                  const QString& file_name, const QString& form_field_name, const QString& content_type,
                  const QVariantMap& parameters);
  // A body request from a file device; the whole file is read into the body
  // at once unless it is a chunked upload.
  Connect_message(int id, const QUrl& url, UserCredentials* credentials, QIODevice* upload_device,
                  const QString& form_field_name, const QString& content_type, bool upload);

  // Secrets in the URL and the body print as "***"; the password never.
  QString debug_text() const;

  int status = 0;       // 4 success, 6 failure
  int method = 1;       // 1 query request, 0 body request
  int upload_phase = 0; // 0 register, 1 parts, 2 commit
  qint16 request_type = 0;
  int id = -1;
  QUrl url;
  UserCredentials* credentials = nullptr; // borrowed
  QIODevice* upload_device = nullptr;     // borrowed, a file device
  QString file_name;
  QString form_field_name;
  QByteArray body;
  QByteArray response;
  QString content_type;
  bool upload = false;
  bool add_f_json = true;
  QVariantMap parameters;
};

// One tile or image request and its answer.
class Tile_request_message {
public:
  Tile_request_message() = default;

  QString debug_text() const;

  QString service_url;
  int status = 0;          // 1 to send, 5 cancel; answers 4 data, 6 empty
  qint16 request_type = 0; // 1 REST tile, 2 full tile URL, 3 query, 4 query always GET
  int id = -1;
  int level = -1;
  int row = -1;
  int column = -1;
  QByteArray bytes;
  UserCredentials* credentials = nullptr; // borrowed
  QString path_suffix;
  // Carried for the requester: an image layer keeps the extent it asked
  // for and where the answer is to be placed.
  Envelope first_envelope;
  Envelope second_envelope;
  QHash<QString, QString> parameters;
  QString etag;
  bool no_data = false;
  // The largest body the requester takes (0: any); a larger answer is
  // stopped as soon as its length or its bytes pass it, and answered
  // empty with too_large set.
  qint64 maximum_bytes = 0;
  bool too_large = false;
  // The HTTP status of the server's last answer (0 when none came): a
  // failed tile keeps why it failed for the layer to tell.
  int http_status = 0;
};

// Registers both records for queued delivery under the qualified and the
// bare name (the internal connections name the bare one).
void register_request_records();

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::Connect_message)
Q_DECLARE_METATYPE(Gavlin::Tile_request_message)
