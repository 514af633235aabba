// Acknowledging an upload sent row by row: the service's answer renumbers
// the rows it gave new ids (and every foreign key to them), raises the
// table's acknowledged generation, and moves the history of the rows whose
// edits stay pending past that generation, so that they still count as
// changes to send next time.
#include "geodatabase/database.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/catalog_dataset.h"
#include "geodatabase/difference_cursor.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/table.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

const Common::Component component = Common::component_geodatabase;

// Stored day numbers closer than this are one moment (86 ms).
constexpr double same_day_number = 0.000001;

// The first 10 ms step after the generation whose stored day number can be
// told apart from the generation's.
Common::Date_time redating_time(std::int64_t generation)
{
  const double day = Common::Date_time::from_unix_milliseconds(generation).to_julian_date();
  std::int64_t moment = generation;
  while (std::fabs(Common::Date_time::from_unix_milliseconds(moment).to_julian_date() - day) <
         same_day_number)
    moment += 10;
  return Common::Date_time::from_unix_milliseconds(moment);
}

struct Version {
  double from;
  double to;
  long long archive_oid;
};

} // namespace

void Database::acknowledge_upload(std::int64_t generation, const std::string& table,
                                  const std::vector<Id_pair>& id_pairs,
                                  const std::vector<std::int64_t>& row_ids)
{
  std::unique_ptr<Transaction> transaction = create_transaction();
  transaction->start();

  std::shared_ptr<Table> opened = open<Table>(table);
  // Taken before the renumbering and re-dating change the table.
  const long long deleted =
      opened->get_deleted_rows_count(Difference_from::last_acknowledged_upload);
  const Table_definition definition = opened->describe();
  // The definition's name is unquoted once, by requoted_name and each call
  // given it: the plain name of a table in quotes of its own, handed on,
  // would be taken for the table named without them.
  const std::string t = requoted_name(definition.get_name());
  const std::string oid_field = definition.get_field_name(Value_type::OID);
  const std::string o = requoted_name(oid_field);

  if (!id_pairs.empty()) {
    // Through ids no row holds, so that pairs which chain or collide,
    // (5, 6) then (6, 7), still move each row once.
    Cursor lowest = query("select coalesce(min(" + o + "), 0) as low from " + t);
    lowest.next();
    const long long floor = std::min(0LL, static_cast<long long>(lowest["low"])) - 1;
    Command renumber = create_command("update " + t + " set " + o + " = ? where " + o + " = ?");
    std::vector<Command> keys = create_foreign_key_updaters_(t, unquote_name(oid_field));
    const auto move = [&](long long from, long long to) {
      renumber.bind(1, to);
      renumber.bind(2, from);
      renumber.execute();
      renumber.clear_bindings();
      for (Command& key : keys) {
        key.bind(1, to);
        key.bind(2, from);
        key.execute();
        key.clear_bindings();
      }
    };
    // Only pairs that chain need the detour: a row must not move on as
    // the first id of a later pair.
    std::set<std::int64_t> firsts;
    for (const Id_pair& pair : id_pairs)
      firsts.insert(pair.first);
    const bool chained = std::any_of(id_pairs.begin(), id_pairs.end(), [&](const Id_pair& pair) {
      return pair.first != pair.second && firsts.count(pair.second) != 0;
    });
    long long largest = 0;
    for (std::size_t i = 0; i < id_pairs.size(); ++i) {
      const long long detour = floor - static_cast<long long>(i);
      move(id_pairs[i].first, chained ? detour : id_pairs[i].second);
      largest = std::max<long long>(largest, id_pairs[i].second);
    }
    if (chained)
      for (std::size_t i = 0; i < id_pairs.size(); ++i)
        move(floor - static_cast<long long>(i), id_pairs[i].second);
    // Later local inserts must not take an id the service gave.
    update_oid_generator(definition.get_name(), largest);
  }

  // The deleted attachments of the listed rows, read against the
  // acknowledged upload before this call raises it.
  std::string attachments;
  std::vector<std::int64_t> attachment_ids;
  const std::shared_ptr<Attachment_manager>& manager = opened->get_attachment_manager_();
  if (!row_ids.empty() && definition.get_attachments_enabled() && deleted > 0 && manager) {
    attachments = manager->get_attachment_table_name();
    std::shared_ptr<Table> attachment_table = open<Table>(attachments);
    const Table_definition attachment_definition = attachment_table->describe();
    const std::string a = requoted_name(attachment_definition.get_name());
    const std::string a_oid = requoted_name(attachment_definition.get_field_name(Value_type::OID));
    // Attachments of any version of the row: a row deleted before the
    // generation is matched through its last version, which the change
    // queries' join to current rows would miss.
    const bool by_object_id = find_by_name(attachment_definition.get_fields_(), "REL_OBJECTID") !=
                              attachment_definition.get_fields_().end();
    Cursor of_row =
        query("select distinct " + a_oid + " as id from " + a + " where " +
              (by_object_id ? std::string("REL_OBJECTID = ?")
                            : "REL_GLOBALID in (select " +
                                  requoted_name(definition.get_field_name(Value_type::globalID)) +
                                  " from " + t + " where " + o + " = ?)"));
    std::set<long long> of_listed;
    for (const std::int64_t id : row_ids) {
      of_row.reset();
      of_row.clear_bindings();
      of_row.bind(1, static_cast<long long>(id));
      while (of_row.next())
        of_listed.insert(static_cast<long long>(of_row["id"]));
    }
    {
      Difference_cursor gone =
          attachment_table->get_deleted_rows(Difference_from::last_acknowledged_upload);
      while (gone.next())
        if (of_listed.count(gone.get_id()) != 0)
          attachment_ids.push_back(gone.get_id());
    }
  }

  Sync_replica_definition replica;
  if (!catalog_ || !catalog_->get_replica_definition(replica))
    throw Replica_does_not_exist_exception("", component);
  if (replica.sync_model == Sync_model::per_layer) {
    replica.alter_sync_dataset(definition.get_name(), [&](Sync_dataset_definition& dataset) {
      dataset.replica_client_acknowledge_upload_gen =
          std::max(dataset.replica_client_acknowledge_upload_gen, generation);
    });
    catalog_->update_replica_definition(replica);
  } else if (replica.replica_client_acknowledge_upload_gen < generation) {
    replica.replica_client_acknowledge_upload_gen = generation;
    catalog_->update_replica_definition(replica);
  }

  if (!row_ids.empty()) {
    const double g = Common::Date_time::from_unix_milliseconds(generation).to_julian_date();
    const double moved = redating_time(generation).to_julian_date();
    const double end_of_time =
        Common::Date_time::from_string("9999-12-31 23:59:59").to_julian_date();
    Cursor versions = query("select gdb_to_date, gdb_from_date, gdb_archive_oid from " + t +
                            " where " + o + " = ? order by gdb_from_date desc");
    Command set_end =
        create_command("update " + t + " set gdb_to_date = ? where gdb_archive_oid = ?");
    Command set_begin =
        create_command("update " + t + " set gdb_from_date = ? where gdb_archive_oid = ?");
    Command drop = create_command("delete from " + t + " where gdb_archive_oid = ?");
    const auto run = [](Command& command, double day, long long archive_oid) {
      command.bind(1, day);
      command.bind(2, archive_oid);
      command.execute();
      command.clear_bindings();
    };
    for (const std::int64_t id : row_ids) {
      std::vector<Version> found;
      versions.reset();
      versions.clear_bindings();
      versions.bind(1, static_cast<long long>(id));
      while (versions.next())
        found.push_back({static_cast<double>(versions["gdb_from_date"]),
                         static_cast<double>(versions["gdb_to_date"]),
                         static_cast<long long>(versions["gdb_archive_oid"])});
      if (found.empty())
        continue;
      if (found.front().to < end_of_time - same_day_number) {
        // Deleted: the deletion moves past the generation.
        run(set_end, moved, found.front().archive_oid);
        continue;
      }
      const auto first_before =
          std::find_if(found.begin(), found.end(), [&](const Version& v) { return v.from < g; });
      if (first_before == found.end())
        continue;
      if (moved < first_before->to) {
        run(set_begin, moved, first_before->archive_oid);
      } else {
        // Superseded already by the re-dating moment: it goes, and the
        // version before it reaches up to that moment, so the row still
        // reads as updated after the generation.
        drop.bind(1, first_before->archive_oid);
        drop.execute();
        drop.clear_bindings();
      }
      if (first_before + 1 != found.end())
        run(set_end, moved, (first_before + 1)->archive_oid);
    }
  }
  if (!attachments.empty())
    acknowledge_upload(generation, attachments, {}, attachment_ids);
  transaction->commit();
  // The open table answers temporary ids only once the file holds the
  // new ones.
  if (!id_pairs.empty()) {
    std::vector<std::pair<long long, long long>> assigned;
    assigned.reserve(id_pairs.size());
    for (const Id_pair& pair : id_pairs)
      assigned.emplace_back(pair.first, pair.second);
    opened->row_ids_changed_(assigned);
  }
}

void Database::acknowledge_upload(std::int64_t generation,
                                  const std::map<std::string, std::vector<Id_pair>>& id_pairs,
                                  const std::map<std::string, std::vector<std::int64_t>>& row_ids)
{
  for (const auto& table : id_pairs) {
    const auto ids = row_ids.find(table.first);
    acknowledge_upload(generation, table.first, table.second,
                       ids == row_ids.end() ? std::vector<std::int64_t>{} : ids->second);
  }
  for (const auto& table : row_ids)
    if (id_pairs.count(table.first) == 0)
      acknowledge_upload(generation, table.first, {}, table.second);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
