// An ordinary file read as an Input_stream: the compound index file's
// bytes and the locator's binary configuration come through it.
#pragma once

#include "storage/input_stream.h"

#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Plain_file : public Input_stream, public std::enable_shared_from_this<Plain_file> {
public:
  Plain_file() = default;
  ~Plain_file() override;
  Plain_file(const Plain_file&) = delete;
  Plain_file& operator=(const Plain_file&) = delete;

  // Raises File_not_found_exception (empty message, geocoding component)
  // when the path cannot be opened for reading.
  void initialize(const std::string& path);

  // Returns the number of bytes actually read: a read cut short by the end
  // of the file says so instead of claiming the whole count.
  int read(void* buffer, unsigned int count) override;
  void set_position(long long position) override;
  long long get_position() override;
  void close() override;
  bool is_open() override;
  bool is_eof() override;

  // The file's length in bytes, -1 when closed.
  long long size() override;

private:
  int fd_ = -1;
  long long size_ = -1;
  long long position_ = 0; // negative after a move before the start
  bool at_end_ = false;    // a read came back short
};

} // namespace Geocoding
} // namespace Wexo_ostrel
