// Relating and unrelating rows of an open relationship class, relationship
// attributes, and the query of the rows related to a list of rows. Keys are
// read through a sub-select of the key field by object id, so callers name
// rows by object id whatever the class's keys are; values and ids are
// always bound, never written into the SQL.
#include "geodatabase/relationship_class.h"

#include "geodatabase/catalog_lookup.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/table.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr int component = Common::component_geodatabase;

// A table as edits and reads of this layer name it, in a definition's form
// (requoted_name makes the SQL of it): its edit view when it is
// change-tracked, so archived versions are neither counted nor changed.
std::string current_rows(std::shared_ptr<Database>& db, const std::string& table)
{
  const std::shared_ptr<Table> open = db->open<Table>(table);
  return open->describe().get_change_tracked() ? held_name(get_table_view(db, table)) : table;
}

// Takes over the spatial part of a filter only. The where clause and the subfields stay behind
// because get_related sets its own on the joined query and applies the caller's filter to the
// target table separately.
void copy_spatial_filter(const Query_filter& from, Query_filter& to)
{
  // A relation without a geometry, or a geometry without a relation, is not copied; the relate
  // string below is carried independently of both.
  if (from.get_spatial_relation_() && from.get_search_geometry_())
    to.set_search_geometry(*from.get_spatial_relation_(), from.get_search_geometry_(),
                           from.get_input_spatial_ref_());
  if (from.get_relate_string_())
    to.set_spatial_relation_string(*from.get_relate_string_());
  to.set_output_spatial_reference(from.get_output_spatial_ref_());
}

} // namespace

// Yields the SQL that stands for one row's key. Both forms hold exactly one placeholder, so a
// caller binds one object id whatever the key is. When key and object id are the same field the
// result is a bare "?"; for a key field CODE and object id ID it is (select CODE from T where ID =
// ?). If no such row exists the sub-select is null, and a comparison with it matches nothing.
std::string get_key_query(const std::string& table, const std::string& key_field,
                          const std::string& oid_field)
{
  // Should two spellings of one field fail to match here, the sub-select still yields the same id
  // for an existing row.
  if (unquote_name(key_field) == unquote_name(oid_field))
    return "?";
  return "(select " + requoted_name(key_field) + " from " + requoted_name(table) + " where " +
         requoted_name(oid_field) + " = ?)";
}

// The position is both input and output: it enters as the placeholder of the first value and
// leaves one past the last, so three values starting at 2 take 2, 3 and 4 and leave 5. The caller
// must have written its placeholders in the iteration order of the same Row_values.
void bind_field_values(Binding& command, const Row_values& values, int& position)
{
  // This pass comes first so that a refused value throws before anything has been bound to the
  // command.
  for (const auto& entry : values)
    if (entry.second.get_type() == Value_type::geometry ||
        entry.second.get_type() == Value_type::raster)
      throw Field_not_supported_on_relationship_class_exception("", component);
  for (const auto& entry : values) {
    const Row_value& value = entry.second;
    switch (value.get_type()) {
    // Nothing is bound for a null, since SQLite reads an unbound parameter as null. The position
    // still advances below, which keeps the later values on their own placeholders.
    case Value_type::null:
      break;
    case Value_type::int16:
      command.bind(position, static_cast<short>(value));
      break;
    case Value_type::int32:
      command.bind(position, static_cast<int>(value));
      break;
    case Value_type::int64:
    case Value_type::OID:
      command.bind(position, static_cast<long long>(value));
      break;
    case Value_type::GUID:
    case Value_type::globalID:
      command.bind(position, static_cast<boost::uuids::uuid>(value));
      break;
    case Value_type::float32:
      command.bind(position, static_cast<float>(value));
      break;
    case Value_type::float64:
      command.bind(position, static_cast<double>(value));
      break;
    case Value_type::date:
      command.bind(position, static_cast<Common::Date_time>(value));
      break;
    case Value_type::text:
    case Value_type::XML:
      command.bind(position, static_cast<std::string>(value));
      break;
    case Value_type::blob:
      command.bind(position, static_cast<std::vector<unsigned char>>(value));
      break;
    case Value_type::geometry:
    case Value_type::raster:
      break; // refused above
    }
    ++position;
  }
}

// The id and shape field names of both ends are looked up once and kept for later SQL. The body
// reads definition_ because the parameter has already been moved from.
Relationship_class::Relationship_class(std::shared_ptr<Database>& db,
                                       Relationship_class_definition definition)
    : definition_(std::move(definition)), db_(db)
{
  const Table_definition origin = db_->describe<Table>(definition_.get_origin_table());
  origin_oid_ = origin.get_field_name(Value_type::OID);
  origin_global_id_ = origin.get_field_name(Value_type::globalID);
  origin_shape_ = origin.get_field_name(Value_type::geometry);
  const Table_definition destination = db_->describe<Table>(definition_.get_destination_table());
  destination_oid_ = destination.get_field_name(Value_type::OID);
  destination_global_id_ = destination.get_field_name(Value_type::globalID);
  destination_shape_ = destination.get_field_name(Value_type::geometry);
}

// Only the definition is replaced. The id names kept by the constructor are changed through
// update_ids_.
void Relationship_class::update_definition_(const Relationship_class_definition& definition, bool)
{
  definition_ = definition;
}

void Relationship_class::update_ids_(const std::string& table, const std::string& oid_field,
                                     const std::string& global_id_field)
{
  // A class of a table to itself has both ends in the one table.
  const bool origin = item_names_equal(table, definition_.get_origin_table());
  const bool destination = item_names_equal(table, definition_.get_destination_table());
  if (origin) {
    origin_oid_ = oid_field;
    origin_global_id_ = global_id_field;
  }
  // The test fails only when the table is the origin alone. For a class of a table to itself both
  // blocks run, so the two ends stay in step.
  if (destination || !origin) {
    destination_oid_ = oid_field;
    destination_global_id_ = global_id_field;
  }
}

// Operations fetch the database through this method, so using a class whose db_ is empty ends in
// an exception and not in a null dereference.
const std::shared_ptr<Database>& Relationship_class::database_() const
{
  if (!db_)
    throw Invalid_argument_exception("the relationship class is closed", component);
  return db_;
}

// A change-tracked class is written through its view, any other under its own name. Callers pass
// the result through requoted_name before it enters the SQL.
std::string Relationship_class::written_table_() const
{
  std::shared_ptr<Database> db = database_();
  if (definition_.get_change_tracked())
    return get_table_view(db, definition_.get_name());
  return unquote_name(definition_.get_name());
}

// The single placeholder takes the origin's object id. As the key is read from current_rows, an
// origin row that survives only as an archived version yields null.
std::string Relationship_class::origin_key_query_() const
{
  std::shared_ptr<Database> db = database_();
  return get_key_query(current_rows(db, definition_.get_origin_table()),
                       definition_.get_origin_primary_key(), origin_oid_);
}

std::string Relationship_class::destination_key_query_() const
{
  std::shared_ptr<Database> db = database_();
  return get_key_query(current_rows(db, definition_.get_destination_table()),
                       definition_.get_destination_primary_key(), destination_oid_);
}

// Acts on one-to-one classes only, by counting the rows whose foreign key already holds this
// origin's key: relationship rows where there is a table, destination rows otherwise. It must run
// before the write, which would otherwise be counted itself. Relating an already related pair
// again throws too, because the count is then 1.
void Relationship_class::enforce_cardinality_(const long long& origin_id) const
{
  if (definition_.get_cardinality() != Relationship_class_definition::Cardinality::one_to_one)
    return;
  std::shared_ptr<Database> db = database_();
  const std::string table = definition_.requires_table_()
                                ? written_table_()
                                : current_rows(db, definition_.get_destination_table());
  Cursor count =
      db->query("select count(*) from " + requoted_name(table) + " where " +
                requoted_name(definition_.get_origin_foreign_key()) + " = " + origin_key_query_());
  count.bind(1, origin_id);
  count.next();
  // The column has no alias, so it is fetched by the text of its expression, which must stay spelt
  // as in the query.
  if (static_cast<long long>(count["count(*)"]) != 0)
    throw Relationship_class_one_to_one_exception("", component);
}

// The transaction holds the cardinality check and the write together, and an exception from either
// leaves the commit unreached. Without a relationship table the link is just the foreign key in
// the destination row, so setting it replaces an earlier origin.
void Relationship_class::create_relationship(const long long& origin_id,
                                             const long long& destination_id)
{
  std::shared_ptr<Database> db = database_();
  std::unique_ptr<Transaction> transaction = db->create_transaction();
  transaction->start();
  if (definition_.requires_table_()) {
    create_relationship(origin_id, destination_id, Row_values());
  } else {
    enforce_cardinality_(origin_id);
    const std::string destination = current_rows(db, definition_.get_destination_table());
    // Placeholders are numbered by their place in the text: the one inside the origin key comes
    // first in the set clause, the destination's object id second.
    Command update = db->create_command("update " + requoted_name(destination) + " set " +
                                        requoted_name(definition_.get_origin_foreign_key()) +
                                        " = " + origin_key_query_() + " where " +
                                        requoted_name(destination_oid_) + " = ?");
    update.bind(1, origin_id);
    update.bind(2, destination_id);
    update.execute();
  }
  transaction->commit();
}

// Writes the link as a row of the relationship table. Outside many-to-many a destination has one
// origin, so a row that already exists for it is pointed at the new origin and no second one is
// added. This overload starts no transaction; the one without values wraps it in its own.
void Relationship_class::create_relationship(const long long& origin_id,
                                             const long long& destination_id,
                                             const Row_values& values)
{
  std::shared_ptr<Database> db = database_();
  if (!definition_.requires_table_())
    throw Invalid_argument_exception("attribute values need a relationship table", component);
  const std::string written = requoted_name(written_table_());
  const std::string origin_key = origin_key_query_();
  const std::string destination_key = destination_key_query_();
  const std::string origin_fk = requoted_name(definition_.get_origin_foreign_key());
  const std::string destination_fk = requoted_name(definition_.get_destination_foreign_key());
  enforce_cardinality_(origin_id);

  bool related = false;
  // A many-to-many class skips the lookup, so a repeated pair goes on to the insert.
  if (definition_.get_cardinality() != Relationship_class_definition::Cardinality::many_to_many) {
    Cursor test = db->query("select 1 from " + written + " where " + destination_fk + " = " +
                            destination_key);
    test.bind(1, destination_id);
    related = test.next();
  }
  if (related) {
    std::string sql = "update " + written + " set " + origin_fk + " = " + origin_key;
    for (const auto& value : values)
      sql += ", " + requoted_name(value.first) + " = ?";
    sql += " where " + destination_fk + " = " + destination_key;
    Command update = db->create_command(sql);
    // The bindings follow the text: with two attributes the origin id is 1, the values are 2 and
    // 3, and the destination id in the where clause is 4.
    int position = 1;
    update.bind(position++, origin_id);
    bind_field_values(update, values, position);
    update.bind(position, destination_id);
    update.execute();
    return;
  }

  const std::string global_id = definition_.get_field_name(Value_type::globalID);
  // The name found here, or its fallback, is used only when the class is change-tracked and the
  // insert has to list the id column itself.
  std::string oid = definition_.get_field_name(Value_type::OID);
  if (oid.empty())
    oid = "RID";
  const bool tracked = definition_.get_change_tracked();
  // Both strings grow in step, one entry in the row for each column, and the binds further down
  // repeat the same order. With a global id, tracking and two attributes the placeholders are
  // global id 1, object id 2, origin 3, destination 4 and values 5 and 6; with neither of the
  // first two, the origin is 1 and the values start at 3. A column added here needs its bind at
  // the same place.
  std::string columns;
  std::string row;
  if (!global_id.empty()) {
    columns += requoted_name(global_id) + ", ";
    row += "?, ";
  }
  if (tracked) {
    columns += requoted_name(oid) + ", ";
    row += "?, ";
  }
  columns += origin_fk + ", " + destination_fk;
  row += origin_key + ", " + destination_key;
  for (const auto& value : values) {
    columns += ", " + requoted_name(value.first);
    row += ", ?";
  }
  Command insert =
      db->create_command("insert into " + written + " (" + columns + ") values (" + row + ")");
  int position = 1;
  if (!global_id.empty())
    insert.bind(position++, db->create_guid());
  // The id is generated for the class's base name, although the insert itself goes to the view.
  if (tracked)
    insert.bind(position++, generate_oid_for_base_table(db, unquote_name(definition_.get_name())));
  insert.bind(position++, origin_id);
  insert.bind(position++, destination_id);
  bind_field_values(insert, values, position);
  insert.execute();
  // Reached after an insert only; the update path above returns earlier because it adds no row.
  update_rowid_generator(db.get(), unquote_name(definition_.get_name()));
}

// With a relationship table the rows holding both keys are deleted, and a pair that is not related
// matches none. Without one there is no row to delete: the destination's foreign key is set to
// null and the row itself stays.
void Relationship_class::delete_relationship(const long long& origin_id,
                                             const long long& destination_id)
{
  std::shared_ptr<Database> db = database_();
  if (definition_.requires_table_()) {
    Command remove = db->create_command(
        "delete from " + requoted_name(written_table_()) + " where " +
        requoted_name(definition_.get_origin_foreign_key()) + " = " + origin_key_query_() +
        " and " + requoted_name(definition_.get_destination_foreign_key()) + " = " +
        destination_key_query_());
    remove.bind(1, origin_id);
    remove.bind(2, destination_id);
    remove.execute();
    return;
  }
  const std::string destination = current_rows(db, definition_.get_destination_table());
  Command clear = db->create_command("update " + requoted_name(destination) + " set " +
                                     requoted_name(definition_.get_origin_foreign_key()) +
                                     " = null where " + requoted_name(destination_oid_) + " = ?");
  clear.bind(1, destination_id);
  clear.execute();
}

// Changes attributes of a pair that is already related; it neither inserts a row nor touches the
// keys.
void Relationship_class::update_attributes(const long long& origin_id,
                                           const long long& destination_id,
                                           const Row_values& values)
{
  std::shared_ptr<Database> db = database_();
  // An empty set would leave "set" followed directly by "where", which is not valid SQL.
  if (values.empty())
    throw Invalid_argument_exception("no attribute values to set", component);
  std::string sql = "update " + requoted_name(written_table_()) + " set ";
  bool first = true;
  for (const auto& value : values) {
    sql += (first ? "" : ", ") + requoted_name(value.first) + " = ?";
    first = false;
  }
  sql += " where " + requoted_name(definition_.get_origin_foreign_key()) + " = " +
         origin_key_query_() + " and " + requoted_name(definition_.get_destination_foreign_key()) +
         " = " + destination_key_query_();
  Command update = db->create_command(sql);
  // The set clause precedes the where clause, so the values are bound first: two of them take 1
  // and 2, the origin id 3 and the destination id 4.
  int position = 1;
  bind_field_values(update, values, position);
  update.bind(position++, origin_id);
  update.bind(position, destination_id);
  update.execute();
}

// The overloads end in the one that takes a table name and a filter pointer; an unset optional
// becomes a null pointer there, meaning no filter.
Cursor Relationship_class::get_related(const std::string& source_table,
                                       const std::vector<long long>& object_ids,
                                       const boost::optional<const Query_filter&>& filter)
{
  return get_related(source_table, object_ids, filter ? &*filter : nullptr);
}

Cursor Relationship_class::get_related(std::shared_ptr<Table>& source_table,
                                       const std::vector<long long>& object_ids,
                                       const Query_filter* filter)
{
  return get_related(source_table->describe().get_name(), object_ids, filter);
}

Cursor Relationship_class::get_related(std::shared_ptr<Table>& source_table,
                                       const std::vector<long long>& object_ids,
                                       const boost::optional<const Query_filter&>& filter)
{
  return get_related(source_table->describe().get_name(), object_ids, filter);
}

// Joins the source table, the relationship table if there is one, and the target table. Rows are
// chosen by the source's object ids, and each result row carries the target's fields, the
// relationship attributes and the source's ids, so a caller can tell which source row it belongs
// to. A target related to two of the given rows therefore appears twice.
Cursor Relationship_class::get_related(const std::string& source_table,
                                       const std::vector<long long>& object_ids,
                                       const Query_filter* filter)
{
  std::shared_ptr<Database> db = database_();
  const Relationship_class_definition& d = definition_;
  const bool with_table = d.requires_table_();
  // A class of a table to itself relates from origin to destination; its
  // related side is named apart from the source in the join.
  const bool from_origin = item_names_equal(source_table, d.get_origin_table());
  std::string o = requoted_name(d.get_origin_table());
  std::string dn = requoted_name(d.get_destination_table());
  // A join of a table with itself needs two distinct names: for PARCEL the origin keeps its name
  // and the destination side becomes PARCEL_related.
  if (item_names_equal(o, dn))
    dn = quote_identifier(unquote_name(dn) + "_related");
  const std::string c = requoted_name(d.get_name());
  // From here o and dn name the ends by role, source and target by direction. Join conditions are
  // written by role, the selected fields and the object id test by direction.
  const std::string source = from_origin ? o : dn;
  const std::string target = from_origin ? dn : o;

  std::shared_ptr<Table> origin_table = db->open<Table>(d.get_origin_table());
  std::shared_ptr<Table> destination_table = db->open<Table>(d.get_destination_table());
  std::shared_ptr<Table>& target_table = from_origin ? destination_table : origin_table;
  const Table_definition& source_definition =
      (from_origin ? origin_table : destination_table)->describe();
  const Table_definition& target_definition = target_table->describe();
  // Gives the name to read rows from. An alias is put after it, so the rest of the query can use
  // the table's own name even when a view is read.
  const auto expression = [&db](const Table_definition& table) {
    return table.get_change_tracked() ? quote_name(get_table_view(db, table.get_name()))
                                      : requoted_name(table.get_name());
  };

  // The origin foreign key is a column of the relationship table when there is one, and of the
  // destination table otherwise.
  const std::string origin_condition = qualify(o, d.get_origin_primary_key()) + " = " +
                                       qualify(with_table ? c : dn, d.get_origin_foreign_key());

  // Alternative areas are matched through a spatial index only, which a
  // join cannot use: refused rather than ignored.
  if (filter != nullptr && !filter->get_search_envelopes_().empty())
    throw Invalid_argument_exception("related-row queries take one search area", component);
  Query_filter related;
  if (filter != nullptr)
    copy_spatial_filter(*filter, related);
  const std::string source_term = expression(source_definition) + " as " + source;
  std::string target_term = expression(target_definition) + " as " + target;
  if (filter != nullptr) {
    // The column of the target that the outer join condition names. It goes along with the filter
    // because the join reads it from the sub-select: the origin key when coming from the
    // destination, else the destination key or, without a relationship table, the foreign key.
    const std::string join_key = !from_origin ? d.get_origin_primary_key()
                                 : with_table ? d.get_destination_primary_key()
                                              : d.get_origin_foreign_key();
    filter->set_spindex_name_("");
    // The caller's filter is turned into a sub-select standing in the target's place. Its
    // conditions see the target's columns alone, so an unqualified name cannot clash with one of
    // the other joined tables.
    target_term =
        "(" +
        filter->get_sql_(expression(target_definition),
                         target_definition.get_field_name(Value_type::OID), "",
                         target_definition.get_field_name(Value_type::geometry), join_key) +
        ") as " + target;
  }

  const std::string source_oid = source_definition.get_field_name(Value_type::OID);
  const std::string source_global_id = source_definition.get_field_name(Value_type::globalID);
  // All target columns keep their names. The others are renamed through make_placeholder, because
  // source and target may both have, say, a field ID.
  std::string fields = qualify(target, "*");
  if (with_table)
    for (const Field_definition& field : d.get_fields_())
      fields +=
          ", " + qualify(c, field.get_name()) + " as " + make_placeholder(c, field.get_name());
  fields += ", " + qualify(source, source_oid) + " as " + make_placeholder(source, source_oid);
  if (!source_global_id.empty())
    fields += ", " + qualify(source, source_global_id) + " as " +
              make_placeholder(source, source_global_id);

  // The join text starts with the origin in both directions, so the two table terms are sorted
  // back by role.
  const std::string& origin_term = from_origin ? source_term : target_term;
  const std::string& destination_term = from_origin ? target_term : source_term;
  std::string join;
  if (with_table) {
    join = origin_term + " join ";
    // The view is read under the class's own name, which keeps the conditions and field list valid
    // as written; for an untracked class c is the table itself.
    if (d.get_change_tracked())
      join += quote_name(get_table_view(db, d.get_name())) + " as ";
    join += c + " on (" + origin_condition + ") join " + destination_term + " on (" +
            qualify(dn, d.get_destination_primary_key()) + " = " +
            qualify(c, d.get_destination_foreign_key()) + ")";
  } else {
    join = origin_term + " join " + destination_term + " on (" + origin_condition + ")";
  }

  // The command is created before the where clause is written because that clause needs its text
  // for the bound ids. The same command goes to query_, as the ids are bound to it.
  std::unique_ptr<Database_command> command = db->create_database_command_();
  const std::string rows = command->setup_bind_rows();
  command->bind_rows(object_ids);
  related.set_subfields(fields);
  related.set_where_clause(qualify(source, source_oid) + " in " + rows);
  return target_table->query_(related, join, command);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
