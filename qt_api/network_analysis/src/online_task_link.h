// The network manager and credentials an online task implementation keeps
// for all its requests. Its waiting calls spin the manager's local event
// loop, where a slot may destroy the task: the manager and the task's own
// credentials must then outlive the call that is still inside the loop, so
// a wait holds its own share of both, and learns that its task is gone.
#pragma once

#include "qt_api/request_records.h"

#include <QObject>

#include <memory>

namespace Gavlin {

class Network_manager;
class UserCredentials;

class Online_task_link {
public:
  // Null credentials: the link makes its own, which go with the link.
  Online_task_link(QObject* owner, UserCredentials* given);
  ~Online_task_link();
  Online_task_link(const Online_task_link&) = delete;
  Online_task_link& operator=(const Online_task_link&) = delete;

  UserCredentials* credentials() const { return credentials_; }
  // Made and initialised on the first call, kept after; created tells
  // whether this call made it.
  Network_manager* manager(bool* created = nullptr);
  // Sends and waits. False when the owner was destroyed meanwhile: the
  // caller then touches nothing of it.
  bool wait(const Connect_message& message, QByteArray& reply);

private:
  QObject* owner_;
  std::shared_ptr<UserCredentials> own_credentials_;
  UserCredentials* credentials_;
  std::shared_ptr<Network_manager> manager_;
};

} // namespace Gavlin
