// Runtime settings: the install search through the current directory and
// the settings file, the binaries search, the error text and the runtime
// folder; and the application proxy's URL parsing.
#include "qt_api/internal/torvik_runtime_impl.h"

#include "qt_api/proxy_setup.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/user_credentials.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Gavlin;

namespace {

class Runtime : public ::testing::Test {
protected:
  // User-scope INI settings are sent to a temporary folder, so a test neither finds an install
  // named in the settings of the machine nor writes into them. The error text is static and would
  // carry over from an earlier test, hence the clearing before and after each one. A failed
  // assertion here keeps the test body from running.
  void SetUp() override
  {
    ASSERT_TRUE(settings_dir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir_.path());
    TorvikRuntime::clearError();
  }
  void TearDown() override { TorvikRuntime::clearError(); }

  // Makes an empty file. The parent folders come first because QFile::open does not create them.
  // The helper returns void since ASSERT_TRUE leaves the function with a plain return.
  static void touch(const QString& path)
  {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  QTemporaryDir settings_dir_;
  QTemporaryDir work_;
};

} // namespace

TEST_F(Runtime, constants_of_the_linux_build)
{
  // The agent text says 10.2.7 while the folder name below says 10.2.6, so neither can be derived
  // from the other.
  EXPECT_STREQ(user_agent_text, "Torvik.Runtime.Qt.10.2.7");
  EXPECT_EQ(Torvik_runtime_impl::runtime_folder_name(), "TorvikRuntime10.2.6");
  Torvik_runtime_impl settings;
  EXPECT_EQ(settings.platform_code(), 4);
  EXPECT_TRUE(settings.is_linux());
  EXPECT_FALSE(TorvikRuntime::doPost());
}

TEST_F(Runtime, a_runtime_folder_in_the_search_base_is_the_install)
{
  QDir(work_.path()).mkdir("TorvikRuntime10.2.6");
  Torvik_runtime_impl settings;
  settings.set_search_base(work_.path());
  // The install directory is the folder that holds the runtime folder, not the runtime folder
  // itself; runtime_dir() adds that last part.
  EXPECT_EQ(settings.install_directory(), QFileInfo(work_.path()).absoluteFilePath());
  EXPECT_TRUE(settings.is_install_ok());
  EXPECT_EQ(settings.runtime_dir(), work_.path() + "/TorvikRuntime10.2.6");
}

TEST_F(Runtime, the_settings_file_names_the_install_else_the_error_lists_the_search)
{
  {
    // The failing search runs on an object of its own, gone before the settings file is written,
    // and a second object then searches afresh.
    Torvik_runtime_impl settings;
    settings.set_search_base(work_.path());
    EXPECT_TRUE(settings.install_directory().isEmpty());
    // Reading with true hands out the text and empties it, which is why the same call right after
    // gives nothing.
    EXPECT_EQ(TorvikRuntime::error(true), "Unable to find runtime installation. Searched following places:\n" +
                                              work_.path() + "\nFailed to read the Qsettings from the machine.");
    EXPECT_TRUE(TorvikRuntime::error(true).isEmpty());
    EXPECT_FALSE(settings.is_install_ok());
    // Without an install the result is the bare folder name under the root, not an empty text, so
    // emptiness of runtime_dir() does not tell that the search failed.
    EXPECT_EQ(settings.runtime_dir(), "/TorvikRuntime10.2.6");
  }
  QSettings file(QSettings::IniFormat, QSettings::UserScope, "Wexo", Torvik_runtime_impl::settings_application_name());
  file.setValue("Settings/InstallDir", work_.path() + "/install");
  // Puts the value on disk now, while the writing object is still alive, so that the search below
  // can read it. The install folder it names is never created: the setting is returned as it
  // stands.
  file.sync();
  Torvik_runtime_impl settings;
  settings.set_search_base(work_.path());
  EXPECT_EQ(settings.install_directory(), work_.path() + "/install");
}

TEST_F(Runtime, binaries_are_found_in_the_local_server_folder)
{
  const QString bin = work_.path() + "/TorvikRuntime10.2.6/LocalServer64/bin";
  touch(bin + "/server");
  Torvik_runtime_impl settings;
  settings.set_install_directory(work_.path());
  // The answer is the folder that holds the binary, not the path of the file. Both sides must be
  // canonical, since the temporary folder may lie behind a symbolic link.
  EXPECT_EQ(settings.runtime_binary_path("server"), QDir(bin).canonicalPath());
  EXPECT_TRUE(settings.runtime_binary_path("missing").isEmpty());

  // With platform code 2 a binary that lies only in LocalServer32 is found, although the
  // LocalServer64 folder from the step above still exists.
  Torvik_runtime_impl windows(2);
  const QString bin32 = work_.path() + "/TorvikRuntime10.2.6/LocalServer32/bin";
  touch(bin32 + "/only32");
  windows.set_install_directory(work_.path());
  EXPECT_EQ(windows.runtime_binary_path("only32"), QDir(bin32).canonicalPath());
}

TEST_F(Runtime, platforms_without_install_search_report_only_the_binaries_error)
{
  Torvik_runtime_impl android(9);
  EXPECT_TRUE(android.install_directory().isEmpty());
  // The install search leaves no error on this platform; the text read at the end comes from
  // asking for the binaries folder.
  EXPECT_TRUE(TorvikRuntime::error(false).isEmpty());
  EXPECT_FALSE(android.is_linux());
  EXPECT_TRUE(android.runtime_binaries_dir().isEmpty());
  // No place was searched, so the heading is followed by an empty list and its line ends.
  EXPECT_EQ(TorvikRuntime::error(true), "Unable to find runtime installation. Searched following places:\n\n");
}

TEST_F(Runtime, set_install_directory_is_taken_unchanged)
{
  Torvik_runtime_impl settings;
  settings.set_install_directory("/no/such/place");
  EXPECT_EQ(settings.install_directory(), "/no/such/place");
  // Existence is not checked when the directory is set; is_install_ok() is the call that tells.
  EXPECT_FALSE(settings.is_install_ok());
}

TEST(Proxy_setup, url_texts_give_host_and_port)
{
  // A port that is absent or not a number, like abc, becomes 0. The form without a scheme needs
  // care because proxy.local is itself a valid scheme name, so a plain URL parse of
  // proxy.local:3128 would find no host.
  const struct {
    const char* text;
    const char* host;
    int port;
  } cases[] = {
      {"http://proxy.local:3128", "proxy.local", 3128},
      {"proxy.local:3128", "proxy.local", 3128},
      {"proxy.local", "proxy.local", 0},
      {"socks://p:abc", "p", 0},
  };
  for (const auto& c : cases) {
    ProxySetup::setupProxy(QString(c.text), QNetworkProxy::HttpProxy, nullptr);
    const QNetworkProxy proxy = ProxySetup::application_proxy();
    EXPECT_EQ(proxy.hostName(), c.host) << c.text;
    EXPECT_EQ(proxy.port(), c.port) << c.text;
  }
  UserCredentials credentials;
  credentials.setUserAccount("pu", "pp");
  ProxySetup::setupProxy(QString("h:1"), QNetworkProxy::HttpProxy, &credentials);
  EXPECT_EQ(ProxySetup::application_proxy().user(), "pu");
  // The application proxy outlives this test, so a default-constructed one replaces it; otherwise
  // host h would stay set for whatever runs later in the process.
  ProxySetup::setupProxy(QNetworkProxy());
}
