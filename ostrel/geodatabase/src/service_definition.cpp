// The settings a table taken offline from a feature service keeps from the
// service layer's definition (a JSON text in GDB_ServiceItems or
// GDB_ServiceLayerInfo), read once per table, and the ownership checks that
// decide which rows the current editor may change or delete.
//
// Definitions come from downloaded services: the field names they give are
// quoted wherever they reach SQL, and every value is a bound parameter.
#include "geodatabase/table.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/database.h"
#include "geodatabase/relationship_class_definition.h"

#include "common/exception.h"
#include "common/json_parser.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Token = Common::JSON_iterator::JSON_token;

const char bad_json[] = "Bad JSON in GDB_ServiceItems";

// Only the opening of an object or array counts, because that is where a reader still has nested
// content to pass over before the next member.
bool is_container(Token token)
{
  return token == Token::start_object || token == Token::start_array;
}

// Passes over what is left of the array being read, up to its end.
void skip_rest_of_array(Common::JSON_parser& parser, Token token)
{
  // The token handed in is tested first, so a reader that already stopped on end_array moves no
  // further. Nested containers are skipped whole, otherwise the end of an inner array would end
  // the loop too soon; no_token ends it when the text runs out.
  for (; token != Token::end_array && token != Token::no_token; token = parser.next_token())
    if (is_container(token))
      parser.skip_children();
}

// One "relationships" entry: which local dataset is at the other end and
// whether this table is the relationship's origin.
struct Service_relationship {
  // The service's number for the relationship, which becomes the key of the table's map from id to
  // local class name.
  long long id = 0;
  std::string key_field;
  bool origin = true;
};

// What one definition says; taken over by the table only when all of it
// was read.
struct Service_settings {
  std::map<std::string, Service_relationship, iless> relationships;
  bool z_defaults_enabled = false;
  // Stays unset when the definition gives no zDefault, which is different from a given 0.
  boost::optional<double> z_default;
  bool allow_geometry_updates = true;
  std::set<std::string, iless> read_only_fields;
  bool others_may_update = true;
  bool others_may_delete = true;
  bool others_may_query = true;
};

void read_relationships(Common::JSON_parser& parser, Cursor& related_name,
                        Service_settings& settings)
{
  // A definition may leave the member out, but one that has it must give an array: any other
  // value, null included, throws and the whole definition is given up.
  if (parser.current_token() != Token::start_array)
    throw Common::Internal_error_exception(bad_json, Common::component_geodatabase);
  // Declared outside the loop because the token that ends it is needed afterwards. In [{...}, 5,
  // {...}] the 5 ends the reading, and the second object is passed over with the rest.
  Token token;
  while ((token = parser.next_token()) == Token::start_object) {
    Service_relationship entry;
    std::string related;
    bool has_id = false;
    bool has_role = false;
    while (parser.next_token() == Token::field_name) {
      const std::string member = parser.current_string();
      const Token value = parser.next_token();
      // Tested before the names, so a known member holding an object or array is skipped rather
      // than read as a number or string.
      if (is_container(value)) {
        parser.skip_children();
      } else if (member == "id") {
        entry.id = parser.current_int64_value();
        has_id = true;
      } else if (member == "relatedTableId") {
        // Turns the service's number for the other table into the local dataset name. With no
        // matching row the name stays empty and the entry is dropped below.
        related_name.bind(1, static_cast<long long>(parser.current_int64_value()));
        if (related_name.next())
          related = static_cast<std::string>(related_name["DatasetName"]);
        // The one cursor serves all entries, and SQLite refuses to bind a parameter on a statement
        // that has been stepped and not reset.
        related_name.reset();
      } else if (member == "role") {
        // Any role string other than this one makes the table the origin.
        entry.origin = parser.current_string() != "wexoRelRoleDestination";
        has_role = true;
      } else if (member == "keyField") {
        entry.key_field = parser.current_string();
      }
    }
    // An entry without id or role cannot be matched safely: dropped.
    if (!related.empty() && has_id && has_role)
      settings.relationships[related] = entry;
  }
  skip_rest_of_array(parser, token);
}

// Collects the fields the service marks as not editable. Like read_relationships, it starts on the
// array's opening token and leaves the parser at the array's end, so read_settings can go on with
// the next member.
void read_fields(Common::JSON_parser& parser, Service_settings& settings)
{
  if (parser.current_token() != Token::start_array)
    throw Common::Internal_error_exception(bad_json, Common::component_geodatabase);
  Token token;
  while ((token = parser.next_token()) == Token::start_object) {
    std::string name;
    bool editable = true;
    bool has_editable = false;
    while (parser.next_token() == Token::field_name) {
      const std::string member = parser.current_string();
      const Token value = parser.next_token();
      // If a member is repeated within one field, its first value counts.
      if (is_container(value))
        parser.skip_children();
      else if (member == "name" && name.empty())
        name = parser.current_string();
      else if (member == "editable" && !has_editable) {
        // Only a literal false makes the field read-only; true, null or a string leaves it
        // editable.
        editable = value != Token::value_false;
        has_editable = true;
      }
    }
    if (!name.empty() && has_editable && !editable)
      settings.read_only_fields.insert(name);
  }
  skip_rest_of_array(parser, token);
}

// Expects the parser to stand on the object's opening token, which read_settings checks before
// calling. A flag that is not mentioned keeps its default of true.
void read_ownership(Common::JSON_parser& parser, Service_settings& settings)
{
  while (parser.next_token() == Token::field_name) {
    const std::string member = parser.current_string();
    parser.next_token();
    const bool flag = parser.current_bool_value();
    if (member == "allowOthersToUpdate")
      settings.others_may_update = flag;
    else if (member == "allowOthersToDelete")
      settings.others_may_delete = flag;
    else if (member == "allowOthersToQuery")
      settings.others_may_query = flag;
  }
}

// Walks the top-level members once and hands the nested ones to their own readers. Each branch
// must leave the parser at the end of its value, or the loop would take inner tokens for members
// of the definition.
Service_settings read_settings(const std::string& json, Cursor& related_name)
{
  Service_settings settings;
  Common::JSON_parser parser(json);
  // Text that does not open with an object gives the defaults, under which others may update,
  // delete and query.
  if (parser.next_token() != Token::start_object)
    return settings;
  while (parser.next_token() == Token::field_name) {
    // Copied before the parser moves on, since current_string() then gives the value's text
    // instead of the name.
    const std::string member = parser.current_string();
    const Token value = parser.next_token();
    if (member == "relationships") {
      read_relationships(parser, related_name, settings);
    } else if (member == "fields") {
      read_fields(parser, settings);
    } else if (member == "ownershipBasedAccessControlForFeatures" && value == Token::start_object) {
      // A value that is not an object, such as null, falls through to the later branches and
      // leaves the defaults.
      read_ownership(parser, settings);
    } else if (is_container(value)) {
      parser.skip_children();
    } else if (member == "enableZDefaults") {
      settings.z_defaults_enabled = value == Token::value_true;
    } else if (member == "zDefault") {
      settings.z_default = parser.current_double_value();
    } else if (member == "allowGeometryUpdates" && value == Token::value_false) {
      settings.allow_geometry_updates = false;
    }
  }
  return settings;
}

} // namespace

void Table::read_service_definition_()
{
  // The optional doubles as the "already read" mark, so an empty map must still be stored when
  // there is nothing to read.
  if (service_relationships_)
    return;
  const char* definition_sql = nullptr;
  const char* related_sql = nullptr;
  const char* column = nullptr;
  // GDB_ServiceLayerInfo is consulted only when GDB_ServiceItems does not exist, not when that
  // table merely lacks a row for this dataset.
  if (db_->exists_(Item_type::table_item_type, "GDB_ServiceItems")) {
    definition_sql = "select ItemInfo from GDB_ServiceItems where DatasetName = ? collate nocase";
    related_sql = "select DatasetName from GDB_ServiceItems where ItemId = ?";
    column = "ItemInfo";
  } else if (db_->exists_(Item_type::table_item_type, "GDB_ServiceLayerInfo")) {
    definition_sql =
        "select LayerInfo from GDB_ServiceLayerInfo where DatasetName = ? collate nocase";
    related_sql = "select DatasetName from GDB_ServiceLayerInfo where LayerId = ?";
    column = "LayerInfo";
  } else {
    service_relationships_.emplace();
    return;
  }
  Cursor definition = db_->query(definition_sql);
  // The stored DatasetName is compared as plain text, so any quotes around the table's own name
  // have to come off first.
  definition.bind(1, unquote_name(definition_.get_name()));
  if (!definition.next()) {
    service_relationships_.emplace();
    return;
  }
  const std::string json = definition[column];
  Cursor related_name = db_->query(related_sql);
  const Service_settings settings = read_settings(json, related_name);

  // Service relationships meet the local classes by the dataset at the
  // other end and the key field the class joins on.
  std::map<long long, std::string> relationships;
  if (db_->has_catalog_dataset_()) {
    Catalog_item_reference item{Item_type::table_item_type, definition_.get_name()};
    db_->get_catalog_dataset_().for_each_relationship_class(
        item, [&](Relationship_class_definition& relationship) {
          const auto origin = settings.relationships.find(relationship.get_origin_table());
          // Here the dataset at the other end is the class's origin, so this table must be the
          // destination, and the service's key field is compared with the class's foreign key.
          if (origin != settings.relationships.end() && !origin->second.origin &&
              item_names_equal(origin->second.key_field, relationship.get_origin_foreign_key())) {
            relationships[origin->second.id] = relationship.get_name();
            return false;
          }
          const auto destination =
              settings.relationships.find(relationship.get_destination_table());
          // The mirror case: this table is the origin, so the key field is compared with the
          // class's primary key.
          if (destination != settings.relationships.end() && destination->second.origin &&
              item_names_equal(destination->second.key_field,
                               relationship.get_origin_primary_key()))
            relationships[destination->second.id] = relationship.get_name();
          return false;
        });
  }
  allow_geometry_updates_ = settings.allow_geometry_updates;
  read_only_fields_ = settings.read_only_fields;
  others_may_update_ = settings.others_may_update;
  others_may_delete_ = settings.others_may_delete;
  others_may_query_ = settings.others_may_query;
  // Enabled without a value means 0.0. A zDefault of 5 with enableZDefaults false leaves
  // z_default_ untouched.
  if (settings.z_defaults_enabled)
    z_default_ = settings.z_default ? *settings.z_default : 0.0;
  // Assigned last: if parsing or matching throws, the mark stays unset and the next call reads the
  // definition again.
  service_relationships_ = std::move(relationships);
}

// Hands out the table's own set by reference, so a change made by the caller stays in the table.
std::set<std::string, iless>& Table::get_read_only_fields_()
{
  read_service_definition_();
  return read_only_fields_;
}

bool Table::allow_others_to_query_()
{
  read_service_definition_();
  return others_may_query_;
}

namespace {

// The object-id column, or the row id of a table without one.
std::string quoted_oid(const Table_definition& definition)
{
  const std::string oid = definition.get_field_name(Value_type::OID);
  return oid.empty() ? std::string("rowid") : requoted_name(oid);
}

// The rows whose creator is the editor (ASCII letters in any case), the
// anonymous user or nobody; a null creator is someone else's.
std::string owned_condition(const std::string& creator)
{
  // ?1 is numbered so that a caller can give its other parameters their own numbers. For a null
  // creator all three comparisons yield NULL, which a WHERE rejects and a sum ignores.
  const std::string c = requoted_name(creator);
  return "(" + c + " = ?1 COLLATE NOCASE or " + c + " = '" + Wexo_Anonymous + "' or " + c +
         " = '')";
}

} // namespace

bool Table::can_update(long long object_id)
{
  // Without editor tracking, or with last_upload_as_transaction_time_ set, ownership is not looked
  // at and the definition is not even read.
  if (!definition_.get_editor_tracking_enabled() || last_upload_as_transaction_time_)
    return true;
  read_service_definition_();
  if (others_may_update_)
    return true;
  Cursor owned = db_->query("SELECT 1 FROM " + requoted_name(definition_.get_name()) + " WHERE " +
                            quoted_oid(definition_) + " = ?2 AND " +
                            owned_condition(definition_.get_creator_field()));
  owned.bind(1, editor_name_);
  owned.bind(2, object_id);
  // No row comes back for someone else's row or for an id that does not exist, so both are
  // refused.
  return owned.next();
}

bool Table::can_delete(long long object_id)
{
  return can_delete_({object_id});
}

bool Table::can_delete_(const std::vector<long long>& object_ids)
{
  if (!definition_.get_editor_tracking_enabled() || last_upload_as_transaction_time_)
    return true;
  read_service_definition_();
  if (others_may_delete_)
    return true;
  return owned_rows_only_(object_ids);
}

// True when some listed row exists and every listed row that exists is the
// editor's own.
bool Table::owned_rows_only_(const std::vector<long long>& object_ids)
{
  std::unique_ptr<Database_command> command = db_->create_database_command_();
  // Must come before set_sql, because the name it returns is part of the statement, and before
  // bind_rows, which throws without it.
  const std::string rows = command->setup_bind_rows();
  // Counts the listed rows that exist and, beside them, those the editor owns. With ids 4, 5 and
  // 9, where 9 does not exist and only 4 is owned, it gives 2 and 1, so the answer is false. The
  // coalesce turns the NULL sum of no rows, or of only null creators, into 0.
  command->set_sql("SELECT count(*), coalesce(sum(" +
                   owned_condition(definition_.get_creator_field()) + "), 0) FROM " +
                   requoted_name(definition_.get_name()) + " WHERE " + quoted_oid(definition_) +
                   " IN " + rows);
  command->prepare(Database_command::Type::query, nullptr);
  command->bind(1, editor_name_);
  command->bind_rows(object_ids);
  if (!command->next())
    return false;
  const long long listed = command->get_as_int64(0);
  return listed > 0 && command->get_as_int64(1) == listed;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
