// The implementation behind every local service: status, name, error and
// URL, the create-service and delete-service exchange with the local server,
// and the short job threads of the asynchronous start and stop. Each kind of
// service derives from it and supplies its create parameters and the
// completion of a start. It lives in the thread that made the service; its
// waits are local event loops bounded by the network transfer time-out.
#pragma once

#include "qt_api/local_service.h"
#include "qt_api/request_records.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QThread>

#include <memory>

namespace Gavlin {

class Network_manager;

// The create parameters: sent as "key=value" pairs in ascending key order,
// written as they stand but for the characters that would split or end the
// form or start an escape ("%", "&", "=", "#", "+"), which are
// percent-encoded: the server decodes each value once.
class Create_service_info : public QMap<QString, QString> {
public:
  QString to_query_string() const;
};

// The local server's answer to a create request.
struct Create_service_response {
  QString name;
  QString type;
  QList<QPair<QString, QString>> endpoints; // end-point type, path after "/torvik/rest"
  int processId = 0;
};

class Local_service_impl : public QObject, public std::enable_shared_from_this<Local_service_impl> {
  Q_OBJECT

public:
  Local_service_impl();
  ~Local_service_impl() override;
  Local_service_impl(const Local_service_impl&) = delete;
  Local_service_impl& operator=(const Local_service_impl&) = delete;

  virtual bool is_empty() const;
  virtual void clear();
  virtual void start();
  virtual void stop();
  virtual LocalServiceStatus start_and_wait();
  virtual LocalServiceStatus stop_and_wait();
  virtual QString description() const;
  virtual void complete_start_service(Create_service_response& response);
  virtual void complete_stop_service(const Exception& error);
  virtual std::shared_ptr<Local_service_impl> clone() const;

  void set_owner(LocalService* owner) { owner_ = owner; }
  LocalService* owner() const { return owner_; }
  void set_status(LocalServiceStatus status);
  void set_url(const QString& url);
  void set_error(const Exception& error);
  LocalServiceStatus status() const { return status_; }
  QString url() const { return url_; }
  Exception error() const { return error_; }
  QString name() const { return name_; }
  void set_name(const QString& name) { name_ = name; }
  QString preferred_name() const { return preferred_name_; }
  void set_preferred_name(const QString& name) { preferred_name_ = name; }
  QString service_type() const { return service_type_; }
  QMap<QString, QString> end_points() const { return end_points_; }
  const Create_service_response& create_response() const { return create_response_; }
  bool is_active() const { return status_ == LocalServiceStatus::Starting || status_ == LocalServiceStatus::Running; }

  void fail_start(const Exception& error);

signals:
  void propertyChanged(QString propertyName);
  void serviceCreationSuccess(QString url, QString name);
  void serviceCreationFailure(QString name);
  void stopCompleted();

public slots:
  void on_response_received(Connect_message message);
  void initialize_local_service();

private slots:
  friend class Create_service_job;
  friend class Stop_service_job;
  void on_start_async_();
  void on_stop_async_();

protected:
  // Copies the base's fields into a new implementation of the kind.
  void copy_to_(Local_service_impl& copy) const;

  virtual Create_service_info* generate_create_service_info_();
  virtual void create_service_();
  virtual LocalServiceStatus create_service_and_wait_();

  void start_service_();
  LocalServiceStatus start_service_and_wait_();
  // Keeps the parameters and starts the asynchronous create.
  void start_create_job_(Create_service_info* info);
  void send_create_service_request_(const Create_service_info& info);
  // The local server's base URL, before which the answer's end points go.
  static QString server_base_url_();
  // Reads `url` ("?f=json" added) from the local server on this service's
  // own network manager, whose connection and worker the create has just
  // set up, waiting in a local event loop for at most `wait_ms`. A request
  // still open then is ended; its late answer goes nowhere. False when no
  // answer arrived, else the answer's bytes in `answer`.
  bool read_from_server_(const QUrl& url, int wait_ms, QByteArray& answer);

  QString service_type_;

private:
  enum class Request_form { post, get };

  bool admit_start_();
  void unregister_();
  // Holds the implementation while a start or a stop waits in a local event
  // loop: the application may drop its service from a slot or timer that
  // runs in that loop, and the wait must not return into a freed object.
  std::shared_ptr<Local_service_impl> keep_while_waiting_() { return weak_from_this().lock(); }
  // The service's network manager, made and connected on first use.
  Network_manager& network_manager_of_();
  void send_request_(const QString& url, const QString& query, Request_form form);
  // The POST body of a query text: its items in their pretty-decoded form,
  // the name without braces.
  static QString form_body_(const QString& query);
  void send_delete_service_request_(const QString& name);
  void parse_create_service_response_(const QString& text);

  LocalService* owner_ = nullptr;
  QString url_;
  LocalServiceStatus status_ = LocalServiceStatus::NoStatus;
  Exception error_;
  QString name_;
  QString preferred_name_;
  QMap<QString, QString> end_points_;
  Create_service_response create_response_;
  bool delete_pending_ = false;
  Network_manager* network_manager_ = nullptr;
  std::unique_ptr<Create_service_info> create_parameters_;
};

// The short threads through which an asynchronous start or stop reaches the
// implementation's thread: each emits its signal and ends; the job is
// deleted on the thread that made it.
class Create_service_job : public QThread {
  Q_OBJECT

public:
  explicit Create_service_job(Local_service_impl* impl);

signals:
  void startService();

protected:
  void run() override;
};

class Stop_service_job : public QThread {
  Q_OBJECT

public:
  explicit Stop_service_job(Local_service_impl* impl);

signals:
  void stopService();

protected:
  void run() override;
};

} // namespace Gavlin
