// The workspace item of a geodatabase: the version of its document, the
// user and realm edits are attributed to, and the sync lock that ties a
// replica to the file path and device it was registered on. The lock lives
// in the stored document, so it survives closing the file, and a copy moved
// to another place or device cannot synchronise until registered again.
#pragma once

#include "geodatabase/catalog_types.h"

#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Workspace_definition : public Item_definition {
public:
  // Named "Workspace", version 3.0.0, no user, realm or lock.
  Workspace_definition();
  // The versions, user, realm and lock; the base is a new "Workspace".
  Workspace_definition(const Workspace_definition& other);
  Workspace_definition(Workspace_definition&& other) noexcept;
  // The versions, user, realm and lock; the base stays as it is.
  Workspace_definition& operator=(const Workspace_definition& other);
  Workspace_definition& operator=(Workspace_definition&& other) noexcept;

  // Compares everything but the base (name, dataset id).
  bool operator==(const Workspace_definition& other) const;
  bool operator!=(const Workspace_definition& other) const { return !(*this == other); }

  Item_type get_item_type() const override { return Item_type::workspace_item_type; }
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  // Bad_xml_exception for another root or a missing element of the fixed
  // part; Common::Invalid_argument_exception for a device id that is not
  // hexadecimal pairs. A failed read changes nothing.
  void read_(Xml_reader& reader) override;
  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;

  void get_version(int& major, int& minor, int& bugfix) const;
  void set_version(int major, int minor, int bugfix);
  const std::string& get_user() const { return user_; }
  void set_user(const std::string& user) { user_ = user; }
  const std::string& get_realm() const { return realm_; }
  void set_realm(const std::string& realm) { realm_ = realm; }
  const std::string& get_path() const { return path_; }
  const std::vector<unsigned char>& get_device_id() const { return device_id_; }

  // Stores the lock. Without force a stored lock is kept and
  // Cannot_sync_copy_exception raised.
  void lock_for_sync(std::string path, std::vector<unsigned char> device_id, bool force);
  // Unlocked: always. Locked: only for the stored path (compared by its
  // canonical form, so two spellings of one file agree) with the stored,
  // non-empty device id.
  bool can_sync(const std::string& path, const std::vector<unsigned char>& device_id) const;

private:
  bool is_locked_() const { return !path_.empty() || !device_id_.empty(); }

  int major_version_ = 3;
  int minor_version_ = 0;
  int bugfix_version_ = 0;
  std::string user_;
  std::string realm_;
  std::string path_;
  std::vector<unsigned char> device_id_;
};

class Catalog_dataset_base;

// The catalog's workspace item ("Workspace"), and storing it back.
Workspace_definition read_workspace(Catalog_dataset_base& catalog);
void store_workspace(Catalog_dataset_base& catalog, const Workspace_definition& workspace);

} // namespace Geodatabase
} // namespace Wexo_ostrel
