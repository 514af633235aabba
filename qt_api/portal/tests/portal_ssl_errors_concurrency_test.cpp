// A portal on a thread of its own meets a server certificate it cannot
// trust: the identity manager on the application's thread hears of it and
// decides before the request goes on, and its handler may itself wait on
// the portal's thread without both threads hanging.
#include "qt_api/identity_manager.h"
#include "qt_api/portal.h"
#include "qt_api/portal_download_operations.h"

#include "local_service.h"
#include "qt_wait_until.h"

#include <gtest/gtest.h>

#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using Gavlin::IdentityManager;
using Gavlin::Portal;
using Gavlin::PortalDownloadInfo;
using Gavlin::ServiceError;
using Gavlin_test::Http_response;
using Gavlin_test::Local_service;

// A portal and its self-description download, made, run and deleted on a
// thread of their own.
class Portal_thread {
public:
  explicit Portal_thread(const QString& url)
  {
    thread_.start();
    context_.moveToThread(&thread_);
    on_thread_([this, url] {
      portal_ = std::make_unique<Portal>(url, nullptr);
      download_ = std::make_unique<PortalDownloadInfo>();
      download_->setPortal(portal_.get());
      QObject::connect(download_.get(), &PortalDownloadInfo::requestComplete, [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        name_ = download_->portalInfo().name();
        ended_ = true;
      });
      QObject::connect(download_.get(), &PortalDownloadInfo::requestError, [this](const ServiceError& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_code_ = error.code();
        ended_ = true;
      });
    });
  }
  ~Portal_thread()
  {
    on_thread_([this] {
      download_.reset();
      portal_.reset();
    });
    thread_.quit();
    thread_.wait();
  }

  void download() const
  {
    QMetaObject::invokeMethod(
        &context_, [this] { download_->downloadInfo(); }, Qt::QueuedConnection);
  }
  bool ended() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }
  int error_code() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_code_;
  }
  QString name() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return name_;
  }
  // An object living on the portal's thread.
  QObject& context() { return context_; }
  QThread& thread() { return thread_; }

private:
  template <typename Work>
  void on_thread_(Work work) const
  {
    QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
  }

  QThread thread_;
  mutable QObject context_;
  std::unique_ptr<Portal> portal_;
  std::unique_ptr<PortalDownloadInfo> download_;
  mutable std::mutex mutex_;
  bool ended_ = false;
  int error_code_ = 0;
  QString name_;
};

class Portal_ssl_errors_concurrency : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The identity manager lives on this thread, the application's.
    identity = IdentityManager::instance();
    ASSERT_EQ(identity->thread(), QThread::currentThread());
    // A certificate for another host name: no trust makes it good here.
    service.use_certificate(Local_service::Certificate::other_name);
    service.route(QStringLiteral("/sharing/rest/portals/self"), Http_response::json(R"({"name":"Pinned"})"));
    ASSERT_TRUE(service.start_on_own_thread());
  }
  void TearDown() override
  {
    QObject::disconnect(handler);
    service.stop();
  }

  IdentityManager* identity = nullptr;
  Local_service service{true};
  QMetaObject::Connection handler;
};

TEST_F(Portal_ssl_errors_concurrency, the_application_decides_on_its_own_thread_before_the_request_goes_on)
{
  struct Case {
    const char* name;
    bool accept;
    int error_code; // 0: completed
  };
  const Case cases[] = {
      {"accepted", true, 0},
      {"refused", false, QNetworkReply::SslHandshakeFailedError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> heard{0};
    std::atomic<bool> on_application_thread{false};
    std::atomic<bool> portal_thread_waited{false};
    QThread* application = QThread::currentThread();
    Portal_thread portal(service.base_url());
    QThread* portal_thread = &portal.thread();
    handler = QObject::connect(identity, &IdentityManager::sslErrors,
                               [&, accept = c.accept](QNetworkReply* reply, const QList<QSslError>& errors) {
                                 ++heard;
                                 on_application_thread = QThread::currentThread() == application;
                                 // The reply is decided while its thread waits.
                                 portal_thread_waited = reply->thread() == portal_thread && !errors.isEmpty();
                                 if (accept)
                                   reply->ignoreSslErrors();
                               });
    portal.download();
    ASSERT_TRUE(gavlin_test::wait_with_events("the download ends", [&portal] { return portal.ended(); }));
    QObject::disconnect(handler);
    EXPECT_EQ(heard.load(), 1);
    EXPECT_TRUE(on_application_thread);
    EXPECT_TRUE(portal_thread_waited);
    EXPECT_EQ(portal.error_code(), c.error_code);
    EXPECT_EQ(portal.name(), c.accept ? QStringLiteral("Pinned") : QString());
  }
}

TEST_F(Portal_ssl_errors_concurrency, the_handler_may_wait_on_the_portal_thread)
{
  // An application's handler that asks the portal's thread for something
  // and waits: the portal's thread must go on turning its events while the
  // handler runs, or both threads wait for good.
  Portal_thread portal(service.base_url());
  std::atomic<bool> portal_thread_answered{false};
  handler = QObject::connect(identity, &IdentityManager::sslErrors, [&](QNetworkReply* reply, const QList<QSslError>&) {
    // Shared: a portal thread that answers after the bound finds it still.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        &portal.context(), [done] { done->release(); }, Qt::QueuedConnection);
    // Bounded, so that a blocked portal thread fails the test instead of
    // hanging it.
    portal_thread_answered = done->tryAcquire(1, 60000);
    reply->ignoreSslErrors();
  });
  portal.download();
  ASSERT_TRUE(gavlin_test::wait_with_events("the download ends", [&portal] { return portal.ended(); }));
  QObject::disconnect(handler);
  EXPECT_TRUE(portal_thread_answered);
  EXPECT_EQ(portal.error_code(), 0);
  EXPECT_EQ(portal.name(), QStringLiteral("Pinned"));
}

} // namespace
