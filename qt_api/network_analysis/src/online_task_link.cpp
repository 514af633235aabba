// A deferred release is processed once control is back in the event loop
// that holds the waiting call, after that call has left the manager.
#include "online_task_link.h"

#include "qt_api/network_manager.h"
#include "qt_api/user_credentials.h"

#include <QPointer>

namespace Gavlin {

Online_task_link::Online_task_link(QObject* owner, UserCredentials* given)
    : owner_(owner), credentials_(given ? given : new UserCredentials(owner)), owns_credentials_(!given)
{
}

Online_task_link::~Online_task_link()
{
  if (waits_ == 0) {
    delete manager_;
    return;
  }
  if (manager_)
    manager_->deleteLater();
  if (owns_credentials_) {
    credentials_->setParent(nullptr);
    credentials_->deleteLater();
  }
}

Network_manager* Online_task_link::manager(bool* created)
{
  if (created)
    *created = !manager_;
  if (!manager_) {
    manager_ = new Network_manager();
    manager_->initialize();
  }
  return manager_;
}

bool Online_task_link::wait(const Connect_message& message, QByteArray& reply)
{
  const QPointer<QObject> alive(owner_);
  Network_manager* manager = this->manager();
  ++waits_;
  reply = manager->send_connect_message_and_wait(message);
  if (!alive)
    return false;
  --waits_;
  return true;
}

} // namespace Gavlin
