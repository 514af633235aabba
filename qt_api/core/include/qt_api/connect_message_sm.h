// Carries one REST request from its first attempt to its final answer:
// finds out whether the service is secured, discovers its token service,
// signs in (user name and password, a portal's token, or OAuth 2), asks the
// application for credentials or an OAuth code, caches working credentials,
// re-sends the request with its token, and runs chunked uploads. It ends
// with the message's status 4 (success) or 6 (failure).
//
// The network manager owns the machine, turns each answer into an event
// code and hands it over with post_reply_code.
#pragma once

#include "qt_api/request_records.h"
#include "qt_api/upload_response.h"

#include <QAbstractTransition>
#include <QCryptographicHash>
#include <QEvent>
#include <QFinalState>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QState>
#include <QStateMachine>
#include <QTimer>

#include <memory>
#include <vector>

namespace Gavlin {

class Answer_reader;
class UserCredentials;

// Event of type 1001 carrying one event code.
class Error_code_event : public QEvent {
public:
  static constexpr QEvent::Type event_type = static_cast<QEvent::Type>(QEvent::User + 1);
  explicit Error_code_event(int code) : QEvent(event_type), code_(code) {}
  int code() const { return code_; }

private:
  int code_;
};

// All the reply codes one state answers, each with the state it leads
// to: one transition object per state rather than one per code, since a
// machine is built for every request. The matching code's state becomes
// the target when the event is tested, before the machine reads it.
class Transition_on_response : public QAbstractTransition {
public:
  void add(int code, QAbstractState* target) { targets_.push_back({code, target}); }
  bool handles(int code) const;

protected:
  bool eventTest(QEvent* event) override;
  void onTransition(QEvent*) override {}

private:
  struct Target {
    int code;
    QAbstractState* state;
  };
  std::vector<Target> targets_;
};

class Connect_message_sm : public QObject {
  Q_OBJECT

public:
  // The client id of the library: token requests send "ref." followed by it
  // as "clientid" and the word alone as "referer".
  static const char* const client_id_text;
  // Code posted in place of a reply code the current state has no
  // transition for: the request ends as a failure with the last answer.
  static constexpr int unhandled_reply_code = 100;

  Connect_message_sm(QNetworkAccessManager* manager, const Connect_message& message);
  ~Connect_message_sm() override;

  void start();
  // Runs the machine again, for the next message, on the states and
  // transitions it built when first started: everything an exchange
  // learnt (replies, credentials, discovered services, upload progress)
  // is forgotten first. Only for a machine that has finished.
  //
  // The first request and a plain result for it, what nearly every
  // exchange is, are then taken without running the state machine: the
  // same state actions in the same order, the codes they post read
  // directly. Any other code (a sign-in, an error, a cached token) starts
  // the machine in a state with the first state's transitions, which takes
  // that code as the first state would have.
  void start_over(const Connect_message& message);
  bool is_built() const { return built_; }

  Connect_message message() const { return message_; }
  QNetworkReply* current_reply() const { return current_reply_; }
  void set_current_reply(QNetworkReply* reply) { current_reply_ = reply; }
  QByteArray last_response() const { return last_response_; }
  void set_last_response(const QByteArray& response) { last_response_ = response; }
  // The answer of the machine's last request as an event code.
  void post_reply_code(int code);
  // The caller's reader of the answers of a blocking wait, given for that
  // wait only (see Answer_reader); none for every other exchange.
  Answer_reader* answer_reader() const { return answer_reader_; }
  void set_answer_reader(Answer_reader* reader) { answer_reader_ = reader; }

  // The URL the application is sent to for an OAuth authorization code.
  QString authorization_url() const;
  // The first state of the machine.
  bool is_running() const { return state_machine_.isRunning(); }

signals:
  void signal_state_machine_finished(Connect_message_sm* connect_message);
  void upload_status(Upload_response response);

public slots:
  void check_for_authentication();
  void authentication_required();
  void invalid_url();
  void open_layer();
  void multipart_upload_part();
  void multipart_upload_commit();
  void info_page();
  void info_page_ssl_error();
  void info_page_http_error();
  void token_server();
  void cached_token_server();
  void generate_oauth_token();
  void check_oauth_code();
  void invalid_oauth_code();
  void invalid_credentials();
  void invalid_token();
  void invalid_cached_token();
  void secured_service();
  void http_error();
  void state_machine_finished();
  void on_auth_code_complete(QString auth_url, QString code);
  void on_credentials_changed();
  void on_timeout();

private:
  enum class Body_kind { message, form };

  void build_();

  void post_(int code);
  // The codes of a machine run without the state machine (see start_over).
  void post_in_lane_(int code);
  void resume_with_code_();
  void retry_info_page_over_https_();
  bool has_transition_(int code) const;
  void send_(const QUrl& url, bool force_post, const QByteArray& body = QByteArray(),
             Body_kind kind = Body_kind::message);
  bool multipart_body_() const;
  QByteArray multipart_bytes_() const;
  void choose_boundary_();
  QUrl request_url_() const;          // message URL without its query
  QUrl request_url_for_first_send_(); // register URL for uploads
  void fail_(const QByteArray& response);
  void fail_with_error_(int code, const QString& message, const QString& details);
  void start_challenge_timer_();
  void stop_waiting_for_credentials_();
  Upload_response read_upload_response_(bool at_commit) const;
  bool accept_upload_answer_(bool at_commit, Upload_response& response);
  QString device_file_name_() const;
  bool may_send_credentials_to_(const QUrl& url) const;
  QUrl secure_url_(QUrl url) const;

  QNetworkReply* current_reply_ = nullptr;
  QByteArray last_response_;
  QStateMachine state_machine_;
  Connect_message message_;
  QState check_for_authentication_;
  QState authentication_required_;
  QState open_layer_;
  QState invalid_url_;
  QState http_error_;
  QState info_page_;
  QState info_page_ssl_error_;
  QState info_page_http_error_;
  QState token_server_;
  QState cached_token_server_;
  QState secured_service_;
  QState invalid_credentials_;
  QState invalid_token_;
  QState invalid_cached_token_;
  QState multipart_upload_part_;
  QState multipart_upload_commit_;
  QState generate_oauth_token_;
  QState check_oauth_code_;
  QState invalid_oauth_code_;
  QFinalState final_state_;
  // The first state's place when a run without the state machine hands
  // over: its transitions, and on entry the code that made it hand over.
  QState resume_;
  enum class Lane { off, first_request, result };
  Lane lane_ = Lane::off;
  int resume_code_ = 0;
  QNetworkAccessManager* network_access_manager_;
  QString boundary_id_;
  QString boundary_prefix_;
  QPointer<UserCredentials> cached_credentials_;
  QPointer<UserCredentials> portal_credentials_;
  std::unique_ptr<UserCredentials> credentials_snapshot_;
  QString discovered_token_url_;
  bool switch_scheme_ = false;
  bool scheme_switched_ = false; // the one http→https retry was made
  QUrl info_page_url_;
  std::unique_ptr<QCryptographicHash> upload_checksum_;
  int part_count_ = 0;
  QString upload_id_;
  QString part_list_;
  QTimer challenge_timer_;
  QByteArray refusal_response_;
  QMetaObject::Connection credentials_watch_; // while asking for new credentials
  bool built_ = false;
  Answer_reader* answer_reader_ = nullptr;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::Connect_message_sm*)
