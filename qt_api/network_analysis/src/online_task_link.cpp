// Everything here runs on the owner's thread; the shares only decide which
// of the owner and a wait still inside the manager's loop releases last.
#include "online_task_link.h"

#include "qt_api/network_manager.h"
#include "qt_api/user_credentials.h"

#include <QPointer>

namespace Gavlin {

Online_task_link::Online_task_link(QObject* owner, UserCredentials* given)
    : owner_(owner), own_credentials_(given ? nullptr : std::make_shared<UserCredentials>()),
      credentials_(given ? given : own_credentials_.get())
{
}

Online_task_link::~Online_task_link() = default;

Network_manager* Online_task_link::manager(bool* created)
{
  if (created)
    *created = !manager_;
  if (!manager_) {
    manager_ = std::make_shared<Network_manager>();
    manager_->initialize();
  }
  return manager_.get();
}

bool Online_task_link::wait(const Connect_message& message, QByteArray& reply)
{
  const QPointer<QObject> alive(owner_);
  manager();
  const std::shared_ptr<Network_manager> manager = manager_;
  const std::shared_ptr<UserCredentials> credentials = own_credentials_;
  reply = manager->send_connect_message_and_wait(message);
  return !alive.isNull();
}

} // namespace Gavlin
