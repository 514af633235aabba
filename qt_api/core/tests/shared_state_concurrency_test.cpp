// The identity cache, credentials, runtime and network settings and the
// path variables are read and written from every network thread at once,
// and the runtime is first initialised by whichever workers start together.
#include "common/runtime_environment.h"
#include "qt_api/file_utility.h"
#include "qt_api/identity_manager.h"
#include "qt_api/network_settings.h"
#include "qt_api/proxy_setup.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"
#include "qt_api/user_credentials_impl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Gavlin;

TEST(Shared_state_concurrency, cache_and_credentials_under_many_threads)
{
  IdentityManager::removeAllCredentials();
  std::vector<std::unique_ptr<UserCredentials>> credentials;
  for (int i = 0; i < 4; ++i)
    credentials.push_back(std::make_unique<UserCredentials>());
  std::atomic<bool> go{false};
  std::atomic<int> seen{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load())
        std::this_thread::yield();
      UserCredentials* mine = credentials[t].get();
      const QString url = QStringLiteral("https://h%1.com/a/rest/services/X").arg(t % 2);
      for (int i = 0; i < 300; ++i) {
        IdentityManager::setCredential(mine, url);
        if (UserCredentials* found = IdentityManager::credential(url))
          seen += found->token().size() >= 0 ? 1 : 0;
        mine->impl()->set_token(QString::number(i));
        mine->impl()->set_referer(QStringLiteral("r"));
        credentials[(t + 1) % 4]->token();
        IdentityManager::setChallengeTimeoutSeconds(30 + t);
        IdentityManager::challengeTimeoutSeconds();
        NetworkSettings::setTransferTimeoutSeconds(60);
        NetworkSettings::transferTimeoutSeconds();
        TorvikRuntime::setDoPost(i % 2 == 0);
        TorvikRuntime::doPost();
        ProxySetup::application_proxy();
        if (i % 50 == 0)
          IdentityManager::removeCredential(url);
      }
    });
  }
  go = true;
  for (auto& t : threads)
    t.join();
  EXPECT_GT(seen.load(), 0);
  credentials.clear();
  EXPECT_EQ(IdentityManager::credential("https://h0.com/a/rest/services/X"), nullptr);
  TorvikRuntime::setDoPost(false);
  IdentityManager::setChallengeTimeoutSeconds(60);
}

// The layers' workers each initialise the runtime before their first
// request; the first ones to start do so together. Each must return with
// the process-wide paths written whole, once: every worker reads the same
// paths, the ones the environment keeps. (Run alone, this test makes the
// process's first initialisation; after others, it finds theirs.)
TEST(Shared_state_concurrency, the_runtime_is_initialised_once_by_workers_starting_together)
{
  QTemporaryDir install;
  ASSERT_TRUE(install.isValid());
  TorvikRuntime::setInstallDirectory(install.path());
  std::atomic<bool> go{false};
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  const auto paths = [] {
    const auto environment = Wexo_ostrel::Common::Runtime_environment::query_instance();
    return environment->install_path() + "|" + environment->resource_path() + "|" + environment->shader_path();
  };
  for (std::size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&, t] {
      while (!go.load())
        std::this_thread::yield();
      if (TorvikRuntime::initialize())
        seen[t] = paths();
    });
  }
  go = true;
  for (auto& t : threads)
    t.join();
  const auto environment = Wexo_ostrel::Common::Runtime_environment::query_instance();
  EXPECT_FALSE(environment->install_path().empty());
  EXPECT_EQ(environment->shader_path(), environment->resource_path() + "/shaders");
  for (const std::string& read : seen)
    EXPECT_EQ(read, paths());
}
