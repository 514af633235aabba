// The one component through which the public API talks to online services:
// it owns a QNetworkAccessManager and builds, sends and answers REST
// requests (through a connection state machine each), downloads, uploads
// and map tiles. Callers hand it Connect_message and Tile_request_message
// records and get them back through signals or as a return value.
//
// A manager and everything it sends belong to the thread it lives on.
#pragma once

#include "qt_api/request_records.h"
#include "qt_api/upload_response.h"

#include <QAuthenticator>
#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

namespace Gavlin {

class Answer_reader;
class Connect_message_sm;
class Network_reply;
class UserCredentials;

class Network_manager : public QObject {
  Q_OBJECT

public:
  explicit Network_manager(QObject* parent = nullptr);
  ~Network_manager() override;
  Network_manager(const Network_manager&) = delete;
  Network_manager& operator=(const Network_manager&) = delete;

  bool initialize();

  // Runs the message through a state machine in a local event loop and
  // returns its final response; a reader given reads each answer of the
  // exchange as it arrives (see Answer_reader).
  QByteArray send_connect_message_and_wait(const Connect_message& message, Answer_reader* reader = nullptr);
  // The same without waiting: signal_connect_response carries the result.
  bool start_connect_message(const Connect_message& message);
  // Ends every running state machine's request with an error, as if the
  // connection had failed; its machine then finishes (and a waiting call
  // returns). Called on the manager's thread.
  void abort_exchanges();
  // One plain request without a state machine; the caller handles the reply.
  QNetworkReply* send_request(const Connect_message& message);
  // A download from the byte offset on (no Range header for a negative
  // offset); the caller owns the relay.
  Network_reply* send_download_request(const Connect_message& message, qint64 offset);
  void request_tile(const Tile_request_message& message, bool full_url);
  void request_tile_query(const Tile_request_message& message);

  QNetworkAccessManager* access_manager() const { return network_access_manager_; }

  // For a manager handed from one caller to the next: forgets the last
  // request's credentials and cookies, so that the next exchange starts
  // as it would on a new manager.
  void start_over_for_next_caller();
  // Whether an exchange met an HTTP authentication challenge, a URL with
  // user info or a certificate error: the access manager may then have
  // cached a login or accepted a certificate on a kept connection, which
  // must never serve another caller.
  bool holds_caller_state() const { return holds_caller_state_; }

signals:
  void signal_tile_response(Tile_request_message tile_request_message);
  void signal_connect_response(Connect_message connect_message);
  void upload_status(Upload_response response);

public slots:
  void response_from_server(QNetworkReply* reply);
  void state_machine_finished_execution(Connect_message_sm* connect_message);
  void on_proxy_authentication_required(const QNetworkProxy& proxy, QAuthenticator* auth);
  void on_authentication_required(QNetworkReply* reply, QAuthenticator* auth);

private:
  // One token refresh per expired token: the machine that runs it, and every
  // tile rejected with that token meanwhile, each with the request to re-send.
  struct Refresh {
    Connect_message_sm* machine = nullptr;
    QString old_token;
    UserCredentials* credentials = nullptr;
    QList<QPair<Tile_request_message, QNetworkRequest>> waiting;
  };

  Connect_message_sm* start_machine_(const Connect_message& message);
  void decorate_(QNetworkRequest& request, UserCredentials* credentials) const;
  QNetworkReply* send_decorated_(QNetworkRequest request, bool allow_post);
  void send_tile_query_(const Tile_request_message& message);
  void deliver_tile_(Tile_request_message message, const QByteArray& body);
  void answer_tile_(QNetworkReply* reply);
  void answer_machine_(Connect_message_sm* machine, QNetworkReply* reply);
  void resend_tile_(const Tile_request_message& message, QNetworkRequest request, const QString& token);
  void finish_refresh_(const Refresh& refresh, const Connect_message& result);
  Connect_message_sm* machine_of_(QNetworkReply* reply) const;

  QNetworkAccessManager* network_access_manager_ = nullptr;
  QList<Connect_message_sm*> running_machines_;
  // The machine of the last finished wait, kept to run the next one.
  std::unique_ptr<Connect_message_sm> idle_machine_;
  QMap<int, Tile_request_message> outstanding_by_id_;
  QHash<QNetworkReply*, Tile_request_message> outstanding_by_reply_;
  QMap<int, Tile_request_message> waiting_by_id_;
  QHash<QString, QString> redirected_bases_;
  QPointer<UserCredentials> authentication_credentials_;
  QUrl authentication_origin_;
  bool authentication_tried_ = false;
  QList<Refresh> refreshes_;
  QSet<QString> refreshed_tokens_;
  QList<QMetaObject::Connection> connections_;
  bool finished_connected_ = false;
  bool holds_caller_state_ = false;
};

} // namespace Gavlin
