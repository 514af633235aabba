// The dispatcher thread: its event loop, its network manager and the relay
// of requests and answers.
#include "qt_api/dispatcher_thread.h"

#include "qt_api/network_manager.h"

namespace Gavlin {

Dispatcher_thread::Dispatcher_thread(QObject* parent) : QThread(parent), home_thread_(QThread::currentThread())
{
  register_request_records();
  // The object lives on the thread it runs, so its slots execute there.
  moveToThread(this);
  start(QThread::LowPriority);
}

Dispatcher_thread::~Dispatcher_thread()
{
  quit();
  wait();
}

void Dispatcher_thread::run()
{
  exec();
  if (network_manager_) {
    disconnect(network_manager_, nullptr, this, nullptr);
    delete network_manager_;
    network_manager_ = nullptr;
  }
  // Back home, so that the owner can destroy the object safely.
  moveToThread(home_thread_);
}

Network_manager* Dispatcher_thread::manager_()
{
  if (!network_manager_) {
    network_manager_ = new Network_manager;
    network_manager_->initialize();
    connect(network_manager_, &Network_manager::signal_connect_response, this,
            &Dispatcher_thread::receive_connect_response);
    connect(network_manager_, &Network_manager::signal_tile_response, this, &Dispatcher_thread::receive_tile_response);
    ++managers_made_;
  }
  return network_manager_;
}

void Dispatcher_thread::receive_connect_request(Connect_message connect) { manager_()->start_connect_message(connect); }

void Dispatcher_thread::receive_connect_response(Connect_message connect_message)
{
  emit signal_connect_response(connect_message);
}

void Dispatcher_thread::receive_tile_request(Tile_request_message request)
{
  Network_manager* manager = manager_();
  if (request.status != 1)
    return; // a cancel (5) or anything else: dropped without an answer
  switch (request.request_type) {
  case 1:
  case 2:
    manager->request_tile(request, request.request_type == 2);
    break;
  case 3:
  case 4:
    manager->request_tile_query(request);
    break;
  default:
    break;
  }
}

void Dispatcher_thread::receive_tile_response(Tile_request_message request) { emit signal_tile_response(request); }

void Dispatcher_thread::responds_timer_() {}

} // namespace Gavlin
