// The temporary port-link directory of the serial tests.
#include "pseudo_terminal.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "wexogps/comports.h"

namespace wexogps_test {

// Makes a temporary directory the library's port source for the life of the object, then resets
// both library settings and deletes the directory. The settings are made through free functions,
// so two objects must not live at once.
Port_directory::Port_directory()
{
  char name[] = "/tmp/wexogps-ports-XXXXXX";
  EXPECT_NE(mkdtemp(name), nullptr);
  path_ = name;
  Wexogps::SetCOMPortLinkDirectory(path_);
  Wexogps::SetSystemCOMPortsListed(false);
}

Port_directory::~Port_directory()
{
  Wexogps::SetCOMPortLinkDirectory("");
  Wexogps::SetSystemCOMPortsListed(true);
  std::error_code error;
  // The error_code overload reports a failed removal without throwing, which matters in a
  // destructor.
  std::filesystem::remove_all(path_, error);
  EXPECT_FALSE(error) << path_;
}

void Port_directory::link(const std::string& name, const std::string& target) const
{
  EXPECT_EQ(symlink(target.c_str(), (path_ + "/" + name).c_str()), 0) << name;
}

void Port_directory::touch(const std::string& name) const
{
  std::FILE* file = std::fopen((path_ + "/" + name).c_str(), "w");
  EXPECT_NE(file, nullptr) << name;
  if (file)
    std::fclose(file);
}

} // namespace wexogps_test
