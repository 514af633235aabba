// The attachments of one table with attachments enabled (the base table):
// the attachment table ("__ATTACH") that holds them and the attachment
// relationship class ("__ATTACHREL") that ties it to the base table, made
// and dropped with the base table's attachments switch, and the rows of
// the attachment table read and written under the base table's ownership
// rules. A table owns its manager exactly while its definition has
// attachments enabled; its cursors and the attachments they list share it,
// so it outlives a table closed while they exist.
//
// Ownership is checked against the row an attachment is stored with, never
// against a row the caller names: nobody reaches another owner's
// attachment by naming a row of their own.
//
// A manager whose companions are missing from the catalog lists nothing,
// finds no bytes and writes nothing.
//
// Threading: used by the thread that uses its database.
#pragma once

#include "geodatabase/attachment.h"
#include "geodatabase/table_definition.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Relationship_class;
class Table;

// The companion names: the suffix goes inside the quotes of a quoted name,
// which comes back double-quoted.
std::string attach_table_name(const std::string& table);
std::string attach_rel_name(const std::string& table);

template <typename T>
std::vector<T> to_vector(const T& value)
{
  return std::vector<T>{value};
}

class Attachment_manager : public std::enable_shared_from_this<Attachment_manager> {
public:
  // Opens the base table's attachment relationship class and attachment
  // table when the catalog has them.
  Attachment_manager(std::shared_ptr<Database> db, std::string table);
  ~Attachment_manager();
  Attachment_manager(const Attachment_manager&) = delete;
  Attachment_manager& operator=(const Attachment_manager&) = delete;

  // Creates the attachment table (tracked when the base table is) and its
  // relationship class.
  static void enable_attachments(std::shared_ptr<Database> db, Table_definition& base);
  // Drops the relationship class and the attachment table.
  void disable_attachments();
  void set_change_tracked(bool tracked);

  // Without their bytes, each sharing this manager (std::bad_weak_ptr for
  // a manager no shared pointer owns).
  std::vector<Attachment> get_attachments(long long parent_id);
  // The attachment's id becomes the stored one: a positive id is kept, 0
  // or a negative one lets the table assign it. Access_control_denied when
  // the editor may not change the parent row; nothing is written then.
  void add_attachment(long long parent_id, Attachment& attachment);
  void add_attachment(long long parent_id, const boost::uuids::uuid& parent_global_id,
                      Attachment& attachment);
  // Name, type, size and bytes; the stored bytes stay when none are held.
  // Access_control_denied when the editor may not change the row the
  // attachment is stored with.
  void update_attachment(const Attachment& attachment);
  // Access_control_denied when the attachment is not stored with that
  // parent, or the editor may not change the parent.
  void delete_attachment(long long parent_id, const Attachment& attachment);
  bool has_data(long long attachment_id);
  // Empty for NULL bytes and for an id no row has.
  std::vector<unsigned char> get_data(long long attachment_id);

  // Rows known to have no attachments, remembered in memory only.
  void mark_no_attachments(long long parent_id) { no_attachments_.insert(parent_id); }
  bool has_no_attachments(long long parent_id) const
  {
    return no_attachments_.count(parent_id) != 0;
  }

  // Removes the attachment versions, uploaded and no longer edited, whose
  // parent row has gone from the base table; only for tracked tables.
  void delete_non_edited_rows();
  void truncate_table();
  // Trims the attachment table's history as the base table's is trimmed.
  void trim_history();
  void table_renamed(std::string table) { table_name_ = std::move(table); }

  const std::string& get_table_name() const { return table_name_; }
  // Empty without the companions.
  std::string get_attachment_table_name() const;
  std::string get_relationship_class_name() const;
  // The key of the base table the attachments point at (GlobalID or the
  // object id field) and the attachment table's foreign key to it
  // (REL_GLOBALID or REL_OBJECTID); empty without the companions.
  std::string get_primary_key() const;
  std::string get_foreign_key() const;

private:
  bool has_companions_() const { return relationship_class_ && attachment_table_; }
  void check_can_update_(long long parent_id);
  // The object id of the base row the attachment is stored with; none when
  // no row has the id.
  bool stored_parent_(long long attachment_id, long long& parent_id);
  void add_(long long parent_id, const boost::uuids::uuid* parent_global_id,
            Attachment& attachment);

  std::shared_ptr<Database> db_;
  std::string table_name_;
  std::shared_ptr<Relationship_class> relationship_class_;
  std::shared_ptr<Table> attachment_table_;
  std::set<long long> no_attachments_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
