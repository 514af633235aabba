// A byte stream over a file, and the path helpers the engine builds its
// runtime paths with.
#pragma once

#include "common/stream.h"

#include <cstdio>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class File_stream : public Stream {
public:
  enum Mode { mode_read = 0, mode_read_write = 1, mode_create = 2 };

  static const char* const native_separator; // "/"
  static const char* const alt_separator;    // "\\"

  // Mode 0 reads ("rb"), 1 reads and writes ("r+b"), 2 creates or truncates
  // and reads and writes ("w+b"). A file that does not open, or another mode,
  // leaves the stream not open; that is not an error.
  File_stream(const std::string& path, int mode);
  ~File_stream() override;

  bool is_open() const { return file_ != nullptr; }
  void flush();

  bool is_writable() const override { return file_ != nullptr && writable_; }
  std::int64_t seek(std::int64_t offset, Seek_origin origin) override;
  std::int64_t position() const override;
  std::int64_t length() const override;
  int read_data(void* buffer, int count) override;
  int write_data(const void* data, int count) override;

  // Joins with exactly one separator ("/" or "\\" both count) between them.
  static std::string combine_path(const std::string& directory, const std::string& name);
  static bool file_exists(const std::string& path);
  static bool file_delete(const std::string& path);

private:
  std::FILE* file_ = nullptr;
  bool writable_ = false;
  std::int64_t position_ = 0;
  std::int64_t length_ = 0;
};

} // namespace Common
} // namespace Wexo_ostrel
