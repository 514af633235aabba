// The attachment table of a base table: made and dropped with the
// attachments switch, its rows listed through the attachment relationship
// class and written through the attachment table's own edits (ids, GlobalIDs
// and versions as every table gets them).
#include "geodatabase/attachment_manager.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/relationship_class.h"
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table.h"
#include "geodatabase/table_schema.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr int component = Common::component_geodatabase;
constexpr char refused_update[] =
    "Feature is owned by a different user and allow others to update is false.";

constexpr char attach_suffix[] = "__ATTACH";
constexpr char attach_rel_suffix[] = "__ATTACHREL";

// A table name of up to 128 characters is allowed, so its companions' names
// are cut to fit their suffix (the attachment table's own history copy adds
// "__temp" to it in turn, which the copy fits the same way).
std::string with_suffix(const std::string& table, const std::string& suffix)
{
  if (is_quoted_name(table))
    return quote_name(fitted_name(unquote_name(table), suffix));
  return fitted_name(table, suffix);
}

// The rows a statement reads of a table: its edit view when tracked.
std::string read_expression(std::shared_ptr<Database>& db, const Table_definition& table)
{
  return quote_identifier(table.get_change_tracked() ? get_table_view(db, table.get_name())
                                                     : unquote_name(table.get_name()));
}

} // namespace

std::string attach_table_name(const std::string& table)
{
  return with_suffix(table, attach_suffix);
}

std::string attach_rel_name(const std::string& table)
{
  return with_suffix(table, attach_rel_suffix);
}

Attachment_manager::Attachment_manager(std::shared_ptr<Database> db, std::string table)
    : db_(std::move(db)), table_name_(std::move(table))
{
  if (!db_->has_catalog_dataset_())
    return;
  std::string relationship_class;
  Catalog_item_reference base{Item_type::table_item_type, table_name_};
  db_->get_catalog_dataset_().for_each_relationship_class(
      base, [&](Relationship_class_definition& relationship) {
        if (relationship.get_is_attachment_relationship() &&
            item_names_equal(relationship.get_origin_table(), table_name_))
          relationship_class = relationship.get_name();
        return false;
      });
  if (relationship_class.empty())
    return;
  relationship_class_ = Details::Relationship_class_schema::open(db_, relationship_class);
  attachment_table_ = db_->open<Table>(relationship_class_->describe().get_destination_table());
}

// Attachment records keep their manager, and so its tables' kept
// statements, for as long as their holders like and on any thread: the
// statements go back under the connection's lock.
Attachment_manager::~Attachment_manager()
{
  const std::lock_guard<Connection_mutex> lock(*db_->connection().mutex());
  attachment_table_.reset();
  relationship_class_.reset();
}

void Attachment_manager::enable_attachments(std::shared_ptr<Database> db, Table_definition& base)
{
  const std::string& origin = base.get_name();
  const bool by_global_id = !base.get_field_name(Value_type::globalID).empty();
  const char* foreign_key = by_global_id ? "REL_GLOBALID" : "REL_OBJECTID";

  // Two long names that begin alike meet once cut to fit the suffixes: a
  // later one numbers its companions. Companions whose names were not cut
  // are never renamed (files made before have them), so one of those in
  // the way is refused as it always was, as a name that exists (the
  // table's own creation found the table or class of that name only
  // through a failed statement).
  std::string attachments = attach_table_name(origin);
  std::string relationship_name = attach_rel_name(origin);
  const std::string plain = unquote_name(origin);
  if (unquote_name(relationship_name) != plain + attach_rel_suffix) {
    for (int number = 2; Details::Table_schema::exists(db, attachments) ||
                         Details::Relationship_class_schema::exists(db, relationship_name);
         ++number) {
      const std::string tag = "_" + std::to_string(number);
      attachments = with_suffix(origin, tag + attach_suffix);
      relationship_name = with_suffix(origin, tag + attach_rel_suffix);
    }
  } else if (Details::Table_schema::exists(db, attachments)) {
    throw Item_already_exists_exception(
        "Table \"" + unquote_name(attachments) + "\" already exists.", component);
  } else if (Details::Relationship_class_schema::exists(db, relationship_name)) {
    throw Item_already_exists_exception("Relationship class \"" + unquote_name(relationship_name) +
                                            "\" already exists.",
                                        component);
  }

  Table_definition table;
  table.set_name(attachments);
  table.add_field(Field_definition("ATTACHMENTID", Value_type::OID, 0),
                  Create_option::fail_existing);
  table.add_field(Field_definition(foreign_key, by_global_id ? Value_type::GUID : Value_type::int64,
                                   Field_definition::not_nullable, 0),
                  Create_option::fail_existing);
  table.add_field(
      Field_definition("CONTENT_TYPE", Value_type::text, Field_definition::not_nullable, 150),
      Create_option::fail_existing);
  table.add_field(
      Field_definition("ATT_NAME", Value_type::text, Field_definition::not_nullable, 250),
      Create_option::fail_existing);
  table.add_field(
      Field_definition("DATA_SIZE", Value_type::int32, Field_definition::not_nullable, 0),
      Create_option::fail_existing);
  table.add_field(Field_definition("DATA", Value_type::blob, 0), Create_option::fail_existing);
  if (by_global_id)
    table.add_field(Field_definition("GLOBALID", Value_type::globalID, 0),
                    Create_option::fail_existing);

  Relationship_class_definition relationship;
  relationship.set_name(relationship_name);
  relationship.set_origin_table(origin);
  relationship.set_origin_foreign_key(foreign_key);
  relationship.set_destination_table(table.get_name());
  relationship.set_cardinality(Relationship_class_definition::Cardinality::one_to_many);
  relationship.set_composite(true);
  relationship.set_is_attachment_relationship_();

  table.set_change_tracked(base.get_change_tracked());
  Details::Table_schema::create(db, table, Create_option::fail_existing);
  Details::Relationship_class_schema::create(db, relationship, Create_option::fail_existing);
}

void Attachment_manager::disable_attachments()
{
  if (relationship_class_)
    Details::Relationship_class_schema::delete_item(db_,
                                                    relationship_class_->describe().get_name());
  if (attachment_table_)
    Details::Table_schema::delete_item(db_, attachment_table_->describe().get_name());
  relationship_class_.reset();
  attachment_table_.reset();
}

void Attachment_manager::set_change_tracked(bool tracked)
{
  if (!attachment_table_)
    return;
  Table_definition definition = attachment_table_->describe();
  definition.set_change_tracked(tracked);
  Details::Table_schema::update(db_, definition);
}

std::string Attachment_manager::get_attachment_table_name() const
{
  return attachment_table_ ? attachment_table_->describe().get_name() : std::string();
}

std::string Attachment_manager::get_relationship_class_name() const
{
  return relationship_class_ ? relationship_class_->describe().get_name() : std::string();
}

std::string Attachment_manager::get_primary_key() const
{
  return relationship_class_ ? relationship_class_->describe().get_origin_primary_key()
                             : std::string();
}

std::string Attachment_manager::get_foreign_key() const
{
  return relationship_class_ ? relationship_class_->describe().get_origin_foreign_key()
                             : std::string();
}

void Attachment_manager::check_can_update_(long long parent_id)
{
  if (!db_->open<Table>(table_name_)->can_update(parent_id))
    throw Access_control_denied(refused_update, component);
}

bool Attachment_manager::stored_parent_(long long attachment_id, long long& parent_id)
{
  const Relationship_class_definition& relationship = relationship_class_->describe();
  const std::shared_ptr<Table> base_table = db_->open<Table>(table_name_);
  const Table_definition& base = base_table->describe();
  const std::string base_oid = base.get_field_name(Value_type::OID);
  Cursor parent = db_->query(
      "select b." + requoted_name(base_oid.empty() ? std::string("rowid") : base_oid) + " from " +
      read_expression(db_, base) + " as b join " +
      read_expression(db_, attachment_table_->describe()) + " as a on b." +
      requoted_name(relationship.get_origin_primary_key()) + " = a." +
      requoted_name(relationship.get_origin_foreign_key()) + " where a.ATTACHMENTID = ?");
  parent.bind(1, attachment_id);
  if (!parent.next())
    return false;
  parent_id = static_cast<long long>(parent[base_oid.empty() ? std::string("rowid") : base_oid]);
  return true;
}

std::vector<Attachment> Attachment_manager::get_attachments(long long parent_id)
{
  std::vector<Attachment> attachments;
  if (!has_companions_())
    return attachments;
  const bool by_global_id =
      !attachment_table_->describe().get_field_name(Value_type::globalID).empty();
  // The descriptive columns only: listing reads no blob.
  Query_filter columns;
  columns.set_subfields(by_global_id ? "ATTACHMENTID, CONTENT_TYPE, ATT_NAME, DATA_SIZE, "
                                       "REL_GLOBALID, GLOBALID"
                                     : "ATTACHMENTID, CONTENT_TYPE, ATT_NAME, DATA_SIZE");
  Cursor rows = relationship_class_->get_related(table_name_, to_vector(parent_id), &columns);
  std::shared_ptr<Attachment_manager> self;
  while (rows.next()) {
    if (!self)
      self = shared_from_this();
    const boost::uuids::uuid global_id =
        by_global_id ? static_cast<boost::uuids::uuid>(rows["GLOBALID"]) : boost::uuids::uuid{};
    const boost::uuids::uuid parent_global_id =
        by_global_id ? static_cast<boost::uuids::uuid>(rows["REL_GLOBALID"]) : boost::uuids::uuid{};
    attachments.emplace_back(
        self, static_cast<std::string>(rows["ATT_NAME"]),
        static_cast<std::string>(rows["CONTENT_TYPE"]), static_cast<int>(rows["DATA_SIZE"]),
        static_cast<long long>(rows["ATTACHMENTID"]), parent_id, global_id, parent_global_id);
  }
  return attachments;
}

void Attachment_manager::add_attachment(long long parent_id, Attachment& attachment)
{
  add_(parent_id, nullptr, attachment);
}

void Attachment_manager::add_attachment(long long parent_id,
                                        const boost::uuids::uuid& parent_global_id,
                                        Attachment& attachment)
{
  add_(parent_id, &parent_global_id, attachment);
}

void Attachment_manager::add_(long long parent_id, const boost::uuids::uuid* parent_global_id,
                              Attachment& attachment)
{
  if (!has_companions_())
    return;
  check_can_update_(parent_id);
  Row_values values;
  values["ATT_NAME"] = attachment.get_name();
  values["CONTENT_TYPE"] = attachment.get_type();
  values["DATA_SIZE"] = static_cast<int>(attachment.get_size());
  values["DATA"] = attachment.holds_data_() ? attachment.get_held_data_() : attachment.get_data();
  if (parent_global_id != nullptr) {
    values["REL_GLOBALID"] = *parent_global_id;
    if (!attachment.get_global_id().is_nil())
      values["GLOBALID"] = attachment.get_global_id();
  } else {
    values["REL_OBJECTID"] = parent_id;
  }
  if (attachment.get_id() > 0)
    values["ATTACHMENTID"] = attachment.get_id();
  attachment.set_id_(attachment_table_->insert(values));
  no_attachments_.erase(parent_id);
}

void Attachment_manager::update_attachment(const Attachment& attachment)
{
  if (!has_companions_())
    return;
  long long parent_id = 0;
  if (!stored_parent_(attachment.get_id(), parent_id))
    return; // no such attachment: nothing to change
  check_can_update_(parent_id);
  Row_values values;
  values["ATT_NAME"] = attachment.get_name();
  values["CONTENT_TYPE"] = attachment.get_type();
  values["DATA_SIZE"] = static_cast<int>(attachment.get_size());
  // Bytes read from the file and never replaced are the stored ones:
  // they stay where they are instead of being read and written again.
  if (attachment.holds_data_() || !attachment.is_read_())
    values["DATA"] = attachment.get_data_();
  attachment_table_->update(attachment.get_id(), values);
}

void Attachment_manager::delete_attachment(long long parent_id, const Attachment& attachment)
{
  if (!has_companions_())
    return;
  long long stored = 0;
  if (stored_parent_(attachment.get_id(), stored)) {
    if (stored != parent_id)
      throw Access_control_denied(refused_update, component);
    check_can_update_(parent_id);
    attachment_table_->delete_rows(to_vector(attachment.get_id()));
  }
  Query_filter ids;
  ids.set_subfields("ATTACHMENTID");
  if (!relationship_class_->get_related(table_name_, to_vector(parent_id), &ids).next())
    no_attachments_.insert(parent_id);
}

// An attachment record asks for its bytes whenever its holder wants them,
// long after the query that read it and on any thread: these two reads
// take the connection's lock themselves (held already, it only counts).
bool Attachment_manager::has_data(long long attachment_id)
{
  if (!attachment_table_)
    return false;
  const std::lock_guard<Connection_mutex> lock(*db_->connection().mutex());
  Query_filter filter;
  filter.set_subfields("1");
  filter.set_where_clause("ATTACHMENTID = ? AND DATA IS NOT NULL");
  Cursor cursor = attachment_table_->query(filter);
  cursor.bind(1, attachment_id);
  return cursor.next();
}

std::vector<unsigned char> Attachment_manager::get_data(long long attachment_id)
{
  if (!attachment_table_)
    return {};
  const std::lock_guard<Connection_mutex> lock(*db_->connection().mutex());
  Query_filter filter;
  filter.set_subfields("DATA");
  filter.set_where_clause("ATTACHMENTID = ?");
  Cursor cursor = attachment_table_->query(filter);
  cursor.bind(1, attachment_id);
  if (!cursor.next() || cursor["DATA"].is_null())
    return {};
  return static_cast<std::vector<unsigned char>>(cursor["DATA"]);
}

void Attachment_manager::delete_non_edited_rows()
{
  if (!has_companions_() || !attachment_table_->describe().get_change_tracked())
    return;
  const Relationship_class_definition& relationship = relationship_class_->describe();
  const std::string attachments = attachment_table_->describe().get_name();
  Command remove = db_->create_command(
      "delete from " + requoted_name(attachments) +
      " where (gdb_from_date <= ?1 and (gdb_to_date <= ?1 or gdb_to_date = "
      "julianday('9999-12-31 23:59:59'))) and " +
      requoted_name(relationship.get_origin_foreign_key()) + " not in (select " +
      requoted_name(relationship.get_origin_primary_key()) + " from " +
      quote_name(get_table_view(db_, table_name_)) + ")");
  // A day number, the scale of the version columns (SQLite orders every
  // number below every text).
  remove.bind(1, db_->get_last_upload_time_(attachments, 2).to_julian_date());
  remove.execute();
}

void Attachment_manager::truncate_table()
{
  if (attachment_table_)
    attachment_table_->truncate_table();
}

void Attachment_manager::trim_history()
{
  if (attachment_table_)
    attachment_table_->trim_history();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
