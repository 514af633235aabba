// The read side of an open table: filters compiled to one prepared select
// over the table (or its edit view), the row count, the spatial-index
// question, the extent (scanned once and stored), and the select lists of
// the change queries.
#include "geodatabase/table.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/query_filter.h"

#include "geometry/envelope.h"

#include <mutex>
#include <utility>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

using Semantics = Geometry::Vertex_description::Semantics;

// Widens the stored extent of the layer (GDB_Layers, or gpkg_contents in a
// GeoPackage). A bound of a new layer is still null, and SQL's min and max
// of a null are null: such a bound takes the envelope's value.
void widen_stored_extent(std::shared_ptr<Database>& db, const std::string& table,
                         const Geometry::Envelope& envelope)
{
  // An empty envelope leaves the stored row alone. get_extent counts on this: it passes an
  // envelope it never filled when update_extent_ returns false.
  if (envelope.is_empty())
    return;
  const bool geodatabase = db->get_catalog_dataset_().is_geodatabase();
  std::unique_ptr<Database_command> command = db->create_database_command_();
  // SQLite's two-argument min and max return null if either argument is null, hence the coalesce.
  // With an envelope minimum of 4, a stored minx of 10 becomes 4, a stored 2 stays 2, and a null
  // becomes min(4, 4) = 4. These four bounds can therefore only grow.
  command->set_sql(
      geodatabase
          ? "update GDB_Layers set minx = min(?1, coalesce(minx, ?1)), maxx = max(?2, "
            "coalesce(maxx, ?2)), miny = min(?3, coalesce(miny, ?3)), maxy = max(?4, "
            "coalesce(maxy, ?4)), minz = min(?5, coalesce(minz, ?5)), maxz = max(?6, "
            "coalesce(maxz, ?6)), minm = min(?7, coalesce(minm, ?7)), maxm = max(?8, "
            "coalesce(maxm, ?8)) where table_name = ?9 collate nocase"
          : "update gpkg_contents set min_x = min(?1, coalesce(min_x, ?1)), max_x = max(?2, "
            "coalesce(max_x, ?2)), min_y = min(?3, coalesce(min_y, ?3)), max_y = max(?4, "
            "coalesce(max_y, ?4)) where table_name = ?5 collate nocase");
  command->prepare(Database_command::Type::update, nullptr);
  command->bind(1, envelope.get_xmin());
  command->bind(2, envelope.get_xmax());
  command->bind(3, envelope.get_ymin());
  command->bind(4, envelope.get_ymax());
  // Only the geodatabase statement has z and m parameters. The GeoPackage one ends at ?5, which is
  // its table name, so these numbers must not be bound there.
  if (geodatabase) {
    if (envelope.has_attribute(Semantics::enum_z)) {
      const Geometry::Envelope_1D z = envelope.query_interval(Semantics::enum_z, 0);
      command->bind(5, z.vmin);
      command->bind(6, z.vmax);
    }
    if (envelope.has_attribute(Semantics::enum_m)) {
      const Geometry::Envelope_1D m = envelope.query_interval(Semantics::enum_m, 0);
      command->bind(7, m.vmin);
      command->bind(8, m.vmax);
    }
  }
  // The name is compared as a text value, not used as an identifier, so it goes in without quotes.
  // Its number follows the last bound of whichever statement was chosen: 9 or 5.
  command->bind(geodatabase ? 9 : 5, unquote_name(table));
  command->execute();
}

// The table, or the edit view a tracked table is read through.
std::string read_name(std::shared_ptr<Database>& db, const Table_definition& definition)
{
  // The name comes back without SQL quoting; both callers pass it through quote_identifier before
  // putting it in a statement.
  return definition.get_change_tracked() ? get_table_view(db, definition.get_name())
                                         : unquote_name(definition.get_name());
}

} // namespace

Cursor Table::query(const Query_filter& filter)
{
  if (!definition_.get_change_tracked())
    return query_(filter, requoted_name(definition_.get_name()), true);
  // Both settings must be on the filter before query_ runs, because query_ asks the filter for the
  // finished SQL text.
  filter.force_order_by_();
  filter.set_view_base_table_(definition_.get_name());
  return query_(filter, quote_name(get_table_view(db_, definition_.get_name())), true);
}

Cursor Table::query_(const Query_filter& filter, const std::string& table_expression,
                     bool system_fields)
{
  std::unique_ptr<Database_command> command = db_->create_database_command_();
  // Set before get_sql_ on either branch, and set to an empty name when there is no spatial index,
  // so that a filter used earlier on another table does not bring that table's index name along.
  filter.set_spindex_name_(has_spindex() ? definition_.get_spatial_index_name() : std::string());
  const std::string oid = definition_.get_field_name(Value_type::OID);
  const std::string global_id = definition_.get_field_name(Value_type::globalID);
  const std::string geometry = definition_.get_field_name(Value_type::geometry);
  // Without an object-id field the row is identified by SQLite's own rowid. prepare_query_ makes
  // the same substitution on the command, and the two must agree.
  if (system_fields)
    command->set_sql(
        filter.get_sql_(table_expression, oid.empty() ? "rowid" : oid, global_id, geometry, ""));
  else
    command->set_sql(filter.get_sql_(table_expression, "", "", "", ""));
  return prepare_query_(filter, command);
}

Cursor Table::query_(const Query_filter& filter, const std::string& table_expression,
                     std::unique_ptr<Database_command>& command)
{
  // This overload fills a command the caller made. Clearing the index name matters when the filter
  // has been through the other overload, which may have left one in it.
  filter.set_spindex_name_("");
  command->set_sql(filter.get_sql_(table_expression, "", "", "", ""));
  return prepare_query_(filter, command);
}

Cursor Table::prepare_query_(const Query_filter& filter, std::unique_ptr<Database_command>& command)
{
  const std::string geometry = definition_.get_field_name(Value_type::geometry);
  const std::string oid = definition_.get_field_name(Value_type::OID);
  // Read through the const overload: the other drops the definition's
  // name index, and queries of one table may run on several threads.
  for (const Field_definition& field : std::as_const(definition_).get_fields_()) {
    // A geometry field other than the one get_field_name returned matches no branch here and
    // leaves the command as it is, so a single field decides the spatial reference and storage.
    if (field.get_type() == Value_type::geometry && item_names_equal(field.get_name(), geometry)) {
      command->set_spatial_ref(field.get_spatial_ref());
      command->set_geometry_storage(field.get_geometry_storage());
      // The filter gets the command after its spatial reference and storage are set; keep this
      // order, and keep all of it ahead of prepare.
      filter.configure_spatial_filter_(*command);
    } else if (field.get_type() == Value_type::globalID) {
      command->set_global_id_field(field.get_name());
    } else if (field.get_type() == Value_type::OID) {
      command->set_oid_field(field.get_name());
    }
  }
  if (oid.empty())
    command->set_oid_field("rowid");
  if (definition_.get_editor_tracking_enabled())
    command->set_editor_tracking_fields(definition_.get_editor_field(),
                                        definition_.get_creator_field());
  // Map queries repeat the same text with other search boxes bound: compiling
  // it again for every hit test or redraw would cost as much as the reading.
  command->reuse_compiled_statement();
  command->prepare(Database_command::Type::query, nullptr);
  return Cursor(command, attachment_manager_);
}

long long Table::get_row_count()
{
  // A tracked table is counted through its edit view, so the number agrees with the rows query()
  // reads.
  Cursor count =
      db_->query("select count(*) from " + quote_identifier(read_name(db_, definition_)));
  // A count without grouping yields exactly one row, even for an empty table, so the result of
  // next() needs no test.
  count.next();
  // SQLite names an unaliased column after its expression, so this key must match the spelling in
  // the select above.
  return count["count(*)"];
}

bool Table::has_spindex() const
{
  for (const Index_definition& index : definition_.get_indexes_())
    if (index.get_type() == Index_definition::Index_type::spatial)
      return true;
  return false;
}

std::shared_ptr<Geometry::Envelope> Table::get_extent()
{
  std::shared_ptr<Geometry::Envelope> result;
  {
    // The lock covers only the copy. The scan below runs unlocked, so a long read does not block
    // other callers, though two threads may then scan at the same time.
    const std::lock_guard<std::mutex> lock(extent_mutex_);
    result = std::make_shared<Geometry::Envelope>(definition_.get_extent_());
  }
  // Empty means either not scanned yet or nothing to measure. A table without shapes therefore
  // repeats the probe below on each call.
  if (!result->is_empty())
    return result;
  const std::string geometry = definition_.get_field_name(Value_type::geometry);
  if (geometry.empty())
    return result;
  const std::string name = read_name(db_, definition_);
  const std::string g = requoted_name(geometry);
  // exists stops at the first shape found. When there is none, the outer select returns no row at
  // all, and the empty result is returned without a full read.
  Cursor any = db_->query("select 1 where exists (select 1 from " + quote_identifier(name) +
                          " where " + g + " is not null)");
  if (!any.next())
    return result;
  Cursor rows = query(Query_filter(g, g + " is not null", ""));
  // The reference is taken once, before the first row; each conversion in the loop reads the
  // current row's shape through it.
  Bound_row_value& shape = rows[unquote_name(geometry)];
  Geometry::Envelope envelope;
  while (rows.next()) {
    const std::shared_ptr<Geometry::Geometry> read = shape;
    if (!read)
      continue;
    read->query_envelope(envelope);
    // Merging x ranges 0 to 4 and 3 to 9 gives 0 to 9.
    result->merge(envelope);
  }
  Geometry::Envelope widened;
  {
    // The definition's extent is copied under the lock and written to the file after it is
    // released. The caller gets the scanned envelope, not this copy.
    const std::lock_guard<std::mutex> lock(extent_mutex_);
    if (definition_.update_extent_(*result))
      widened = definition_.get_extent_();
  }
  widen_stored_extent(db_, definition_.get_name(), widened);
  return result;
}

std::string select_fields(const Table_definition& definition, const std::string& prefix,
                          const std::string& alias_prefix)
{
  std::string list;
  // The prefix goes in as given, so it must be ready SQL with its dot. Prefix "b.", alias prefix
  // "b_" and field Name give b.Name AS b_Name, with the field name and the alias quoted.
  for (const Field_definition& field : definition.get_fields_())
    list += prefix + quote_name(field.get_name()) + " AS " +
            quote_name(alias_prefix + unquote_name(field.get_name())) + ",";
  // The last comma becomes a blank, so more SQL can follow directly. The test is needed because
  // back() on an empty string is undefined.
  if (!list.empty())
    list.back() = ' ';
  return list;
}

std::string select_join_fields(const Table_definition& definition, const std::string& prefix)
{
  std::string list;
  // Here the prefix is inside the quotes, as part of the column name. Given the alias prefix used
  // in select_fields, this yields the aliases made there.
  for (const Field_definition& field : definition.get_fields_())
    list += quote_name(prefix + unquote_name(field.get_name())) + ",";
  if (!list.empty())
    list.back() = ' ';
  return list;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
