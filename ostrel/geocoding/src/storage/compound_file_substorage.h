// A storage item of the compound file: a list of names, each naming an
// item of the root table by id. Operations by id take the position in that
// list and go to the root with the item's root id.
#pragma once

#include "storage/stream_factory.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Compound_file_substorage : public Storage_ex,
                                 public std::enable_shared_from_this<Compound_file_substorage> {
public:
  struct File_item {
    std::string name;
    int fid = -1;
  };

  // Reads the listing from the storage item's stream. False when the
  // listing is cut short (its count promises more entries than its bytes
  // hold): such a storage is treated as absent.
  bool initialize(std::shared_ptr<Storage_ex> root, std::shared_ptr<Input_stream> stream);

  std::shared_ptr<Input_stream> open_file(const std::string& name) override;
  std::shared_ptr<Stream_factory> open_storage(const std::string& name) override;
  bool get_first(bool* is_storage, long long* size, std::string* name) override;
  bool get_next(bool* is_storage, long long* size, std::string* name) override;
  void close() override;
  bool is_open() override;

  int read_segment(int fid, int segment, unsigned char* buffer) override;
  std::shared_ptr<Stream_factory> open_storage_by_id(int fid) override;
  std::shared_ptr<Input_stream> open_file_by_id(int fid) override;
  bool describe_file_by_id(int fid, bool* is_storage, long long* size, std::string* name) override;
  void close_by_id(int fid) override;
  long long read_span(int fid, long long position, long long count, unsigned char* out) override;

private:
  bool load_file_list_();
  int get_parent_fid_(int index) const;
  bool describe_next_(bool* is_storage, long long* size, std::string* name);

  std::shared_ptr<Storage_ex> root_;
  std::shared_ptr<Input_stream> stream_;
  std::vector<File_item> entries_;
  std::unordered_map<std::string, int> names_;
  std::size_t cursor_ = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
