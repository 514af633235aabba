// One layer's own network thread. The layer talks to it only by queued
// signals; the dispatcher owns the layer's network manager, made on the
// first request, so all of the layer's traffic, token refreshes and state
// machines run here and never on the application's or the render thread.
#pragma once

#include "qt_api/request_records.h"

#include <QThread>

namespace Gavlin {

class Network_manager;

class Dispatcher_thread : public QThread {
  Q_OBJECT

public:
  explicit Dispatcher_thread(QObject* parent = nullptr);
  // Ends the loop and waits for it; no response is emitted afterwards.
  ~Dispatcher_thread() override;

  // For tests: how many network managers this dispatcher made.
  int managers_made() const { return managers_made_.load(); }

signals:
  void signal_tile_response(Tile_request_message responds);
  void signal_connect_response(Connect_message responds);

public slots:
  void receive_tile_request(Tile_request_message request);
  void receive_connect_request(Connect_message connect);
  void receive_connect_response(Connect_message connect_message);
  void receive_tile_response(Tile_request_message request);

private slots:
  void responds_timer_();

protected:
  void run() override;

private:
  Network_manager* manager_();

  Network_manager* network_manager_ = nullptr;
  QThread* home_thread_;
  std::atomic<int> managers_made_{0};
};

} // namespace Gavlin
