// One attachment of a row: ids, file name, content type, size and,
// optionally, the bytes. An attachment read from the database does not
// carry its bytes: it keeps the manager it was read through and fetches
// them from the attachment table each time they are asked for, so a list
// of a row's photos costs no blob reads.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Attachment_manager;

// The size column's value for a byte count; Invalid_argument_exception
// above 2^31 - 1 bytes.
std::int32_t attachment_size_(std::size_t byte_count);

class Attachment {
public:
  Attachment() = default;
  Attachment(std::shared_ptr<Attachment_manager> manager, std::string name, std::string type,
             std::int32_t size, long long id, long long parent_id,
             const boost::uuids::uuid& global_id, const boost::uuids::uuid& parent_global_id);

  // An attachment whose bytes are not held locally; its DATA is stored as
  // NULL.
  static Attachment create_placeholder(long long id, std::string name, std::string type,
                                       std::int32_t size);
  static Attachment create_placeholder(const boost::uuids::uuid& global_id, std::string name,
                                       std::string type, std::int32_t size);

  long long get_id() const { return id_; }
  long long get_parent_id() const { return parent_id_; }
  const boost::uuids::uuid& get_global_id() const { return global_id_; }
  const boost::uuids::uuid& get_parent_global_id() const { return parent_global_id_; }
  const std::string& get_name() const { return name_; }
  const std::string& get_type() const { return type_; }
  std::int32_t get_size() const { return size_; }
  void set_name(std::string name) { name_.swap(name); }
  void set_type(std::string type) { type_.swap(type); }
  // The size becomes the byte count. Invalid_argument_exception for more
  // bytes than the 32-bit size column records, the attachment unchanged.
  void set_data(std::vector<unsigned char>&& data);
  void set_data(const std::vector<unsigned char>& data);
  // The bytes held, else those stored for the attachment's id (read again
  // on every call), else none.
  std::vector<unsigned char> get_data() const;
  std::vector<unsigned char> get_data_() const { return get_data(); }
  bool has_data() const;
  // Whether the application set bytes (as opposed to their being stored).
  bool holds_data_() const { return !data_.empty(); }
  const std::vector<unsigned char>& get_held_data_() const { return data_; }
  // Whether the attachment was read through a manager.
  bool is_read_() const { return manager_ != nullptr; }
  void set_id_(long long id) { id_ = id; }

private:
  long long id_ = 0;
  long long parent_id_ = 0;
  boost::uuids::uuid global_id_{};
  boost::uuids::uuid parent_global_id_{};
  std::string name_;
  std::string type_;
  std::int32_t size_ = 0;
  std::shared_ptr<Attachment_manager> manager_;
  std::vector<unsigned char> data_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
