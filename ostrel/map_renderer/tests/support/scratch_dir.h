// A fresh folder under /tmp for files a test makes, removed with whatever
// it holds when the test ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace map_renderer_test {

class Scratch_dir {
public:
  Scratch_dir()
  {
    char pattern[] = "/tmp/gavlin_test_XXXXXX";
    if (mkdtemp(pattern))
      path_ = pattern;
  }
  ~Scratch_dir()
  {
    if (path_.empty())
      return;
    // Folders the test made inside go too (a dictionary's rules folder).
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch_dir(const Scratch_dir&) = delete;
  Scratch_dir& operator=(const Scratch_dir&) = delete;

  bool ok() const { return !path_.empty(); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

inline bool file_exists(const std::string& path)
{
  return access(path.c_str(), F_OK) == 0;
}

} // namespace map_renderer_test
