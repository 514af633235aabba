// The compound index file seen as a small file system: a factory of item
// streams by name, with a listing, and storages (directories) that list
// items under names of their own. Storage_ex adds access by item id, which
// the compound file and its sub-storages share.
#pragma once

#include "storage/input_stream.h"

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Geocoding {

class Stream_factory {
public:
  virtual ~Stream_factory() = default;
  // An empty pointer for unknown names (and, for open_storage, for items
  // that are not storages).
  virtual std::shared_ptr<Input_stream> open_file(const std::string& name) = 0;
  virtual std::shared_ptr<Stream_factory> open_storage(const std::string& name) = 0;
  // The listing: get_first restarts it. Each call describes one item into
  // the outputs that are not null and returns false when none is left.
  virtual bool get_first(bool* is_storage, long long* size, std::string* name) = 0;
  virtual bool get_next(bool* is_storage, long long* size, std::string* name) = 0;
  virtual void close() = 0;
  virtual bool is_open() = 0;

  // Opens the compound file at path. Raises File_not_found_exception when
  // the file cannot be opened and Unsupported_file_format_exception when
  // its tables are damaged.
  static std::shared_ptr<Stream_factory> open_stream_factory(const std::string& path);
};

class Storage_ex : public Stream_factory {
public:
  // Reads segment number segment of item fid into buffer (which holds one
  // segment) and returns the bytes read; 0 for an absent item or segment.
  virtual int read_segment(int fid, int segment, unsigned char* buffer) = 0;
  virtual std::shared_ptr<Stream_factory> open_storage_by_id(int fid) = 0;
  virtual std::shared_ptr<Input_stream> open_file_by_id(int fid) = 0;
  // False, and nothing written, for an absent item.
  virtual bool describe_file_by_id(int fid, bool* is_storage, long long* size,
                                   std::string* name) = 0;
  virtual void close_by_id(int fid) = 0;
  // Reads count bytes of item fid from byte position (a multiple of the
  // segment size) straight into out, whole segments only, and returns the
  // bytes read; 0 when the storage cannot (the caller then goes segment by
  // segment). Long sequential reads skip the segment buffer this way, and
  // segments that follow each other in the file are read at once.
  virtual long long read_span(int, long long, long long, unsigned char*) { return 0; }
};

} // namespace Geocoding
} // namespace Wexo_ostrel
