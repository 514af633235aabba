// The upload cycle of a replica on real geodatabases: new generations that
// never repeat the previous one or an edit's stamp and never go back with
// the clock, per replica and per layer (the attachment table's dataset
// moving with deletions), acknowledgement and its refusals, the exchange
// record, and the change queries following the generations.
#include "change_fixture.h"

#include "geodatabase/attachment.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/query_filter.h"
#include "geodatabase/sync_utility.h"

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using change_test::at;
using Common::Date_time;

namespace {

// The helpers read the stored replica afresh at each call, so the tests compare what was really
// written and not a copy held from before.
class Upload_generations : public change_test::Change_test {
protected:
  Sync_replica_definition replica()
  {
    Sync_replica_definition definition;
    db_->get_sync_replica_definition_(definition);
    return definition;
  }
  // Reads, changes and writes back the whole definition through the catalog, without going through
  // an upload. Tests use it to set states such as a generation an hour ahead of the clock.
  void change_replica(const std::function<void(Sync_replica_definition&)>& change)
  {
    Sync_replica_definition definition = replica();
    change(definition);
    catalog().update_replica_definition(definition);
  }
  std::int64_t dataset_upload(const std::string& name)
  {
    // The definition is kept in a local because the dataset found is reached inside it; only the
    // number leaves the method. The name has to be one of the replica's datasets.
    Sync_replica_definition definition = replica();
    return find_by_name(definition.sync_datasets, name)->replica_client_upload_gen;
  }
  std::int64_t dataset_acknowledged(const std::string& name)
  {
    Sync_replica_definition definition = replica();
    return find_by_name(definition.sync_datasets, name)->replica_client_acknowledge_upload_gen;
  }
  static std::int64_t ms(const Date_time& moment) { return moment.to_unix_milliseconds(); }
};

TEST_F(Upload_generations, a_new_generation_follows_the_previous_one_and_every_stored_edit)
{
  std::shared_ptr<Table> table = parcels();
  // The first time becomes the upload generation, the second the acknowledged one. Equal times
  // mean that no upload is waiting.
  store_replica("Field", at(12), at(12), {"Parcels"});
  const std::int64_t first = db_->start_upload();
  // The two calls may fall within one millisecond and must still give different generations.
  const std::int64_t second = db_->start_upload();
  EXPECT_GT(first, ms(at(12)));
  EXPECT_GT(second, first);
  EXPECT_EQ(second, replica().replica_client_upload_gen);

  // The clock behind the previous generation: one past it, not back.
  const std::int64_t ahead = ms(Date_time::now()) + 3600000;
  change_replica([&](Sync_replica_definition& r) { r.replica_client_upload_gen = ahead; });
  EXPECT_EQ(ahead + 1, db_->start_upload());

  // The clock behind a stored edit: one past the edit.
  const Date_time later = Date_time::from_unix_milliseconds(ahead + 3600000);
  // The edit now lies an hour past the previous generation, ahead + 1, so it is the later of the
  // two limits and decides the result.
  edit_at(later, [&] { table->insert({{"NAME", "edited ahead"}}); });
  EXPECT_EQ(ms(later) + 1, db_->start_upload());
}

// A scripted clock: each reading is the next of the list (the last one
// again once they run out), each pause one 10 ms step counted.
TEST(Upload_generation_clock, a_generation_waits_in_steps_and_never_goes_back)
{
  // A reading is taken when it is later than the previous generation and more than 88 ms past the
  // latest write: with a write at 1000, 1088 still waits and 1089 does not. A reading that equals
  // a limit, or falls within the span, costs a pause. One behind the later of the two limits ends
  // the waiting at that limit plus one: previous 700 and write 900 give 901.
  const struct {
    const char* name;
    std::vector<std::int64_t> readings;
    std::int64_t previous;
    std::int64_t latest_write;
    std::int64_t generation;
    int steps;
  } cases[] = {
      {"a new millisecond at once", {1000}, 999, 0, 1000, 0},
      {"the previous generation's millisecond", {1000, 1010}, 1000, 0, 1010, 1},
      {"two calls in one millisecond and a clock slow to move",
       {1000, 1000, 1010},
       1000,
       0,
       1010,
       2},
      {"the latest edit's millisecond, then past the delete trigger's span",
       {1000, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090},
       0,
       1000,
       1090,
       9},
      {"within the span after the latest edit", {1088, 1098}, 0, 1000, 1098, 1},
      {"just past the span", {1089}, 0, 1000, 1089, 0},
      {"the clock stepped back behind the previous generation", {500}, 1000, 0, 1001, 0},
      {"the clock stepped back behind the latest edit", {500}, 700, 900, 901, 0},
      {"stepped back while waiting", {1000, 990}, 1000, 0, 1001, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t next = 0;
    int steps = 0;
    // No real time passes: the pause only counts. Since the last reading repeats, it has to be one
    // that settles the call, or the waiting could go on without end.
    const Generation_clock clock{
        [&] { return c.readings[std::min(next++, c.readings.size() - 1)]; }, [&] { ++steps; }};
    EXPECT_EQ(c.generation, next_upload_generation(c.previous, c.latest_write, clock));
    // The count catches a wait that is too long or missing even where the generation comes out
    // right.
    EXPECT_EQ(c.steps, steps);
  }
}

TEST_F(Upload_generations, operations_of_the_other_model_or_without_a_replica_are_refused)
{
  parcels();
  EXPECT_THROW(db_->start_upload(), Replica_does_not_exist_exception);
  EXPECT_THROW(db_->acknowledge_upload(), Replica_does_not_exist_exception);
  // Asking for the replica's info is no failure without a replica; it gives zeros where the upload
  // operations throw.
  EXPECT_EQ(0, db_->get_sync_replica_info().replica_server_gen);

  store_replica("Field", at(12), at(12), {"Parcels"});
  // Without a model argument store_replica makes a replica that syncs as a whole, so the
  // operations for single layers are refused even for a layer that exists.
  EXPECT_THROW(db_->start_upload("Parcels"), Replica_model_error_exception);
  EXPECT_THROW(db_->acknowledge_upload_per_layer({}), Replica_model_error_exception);
  // The refused calls must not have moved the generation.
  EXPECT_EQ(ms(at(12)), replica().replica_client_upload_gen);
}

TEST_F(Upload_generations, a_started_upload_is_acknowledged_once)
{
  std::shared_ptr<Table> table = parcels();
  store_replica("Field", at(12), at(12), {"Parcels"});
  try {
    // Both generations stand at 12, so there is nothing to acknowledge.
    db_->acknowledge_upload();
    ADD_FAILURE() << "nothing was waiting";
  } catch (const Replica_no_upload_to_acknowledge_exception& error) {
    EXPECT_EQ(3065, error.code());
  }
  // The edit at 14 is later than both generations, so it counts as a change.
  edit_at(at(14), [&] { table->insert({{"NAME", "local"}}); });
  EXPECT_TRUE(table->has_changes(Difference_from::default_moment));

  const std::int64_t generation = db_->start_upload();
  // Sent, not yet taken: the edit still counts against the acknowledged
  // upload.
  EXPECT_TRUE(table->has_changes(Difference_from::default_moment));
  // Measured from the last upload the edit is already covered, as the new generation is later than
  // its stamp. The two starting points differ exactly while an upload waits.
  EXPECT_FALSE(table->has_changes(Difference_from::last_upload));
  db_->acknowledge_upload();
  EXPECT_EQ(generation, replica().replica_client_acknowledge_upload_gen);
  EXPECT_FALSE(table->has_changes(Difference_from::default_moment));
  // Acknowledging made the two generations equal, so a second call finds nothing waiting.
  EXPECT_THROW(db_->acknowledge_upload(), Replica_no_upload_to_acknowledge_exception);

  // An upload generation of zero or below never counts as a waiting upload.
  for (const std::int64_t upload : {std::int64_t{0}, std::int64_t{-5}}) {
    change_replica([&](Sync_replica_definition& r) { r.replica_client_upload_gen = upload; });
    EXPECT_THROW(db_->acknowledge_upload(), Replica_no_upload_to_acknowledge_exception) << upload;
  }
}

TEST_F(Upload_generations,
       a_replica_that_cannot_upload_acknowledges_nothing_and_keeps_its_sync_date)
{
  parcels();
  // Upload at 12 and acknowledged at 10 would be a waiting upload in a replica that can send one,
  // so only the direction can explain that nothing happens below.
  store_replica("Field", at(12), at(10), {"Parcels"});
  const Date_time synced = at(11);
  for (const Sync_direction direction :
       {Sync_direction::download, Sync_direction::snapshot, Sync_direction::none}) {
    SCOPED_TRACE(sync_direction_text(direction));
    // The date is set again for each direction, so that a change made in one pass cannot hide in
    // the next.
    change_replica([&](Sync_replica_definition& r) {
      r.direction = direction;
      r.last_sync_date = synced;
    });
    // The call succeeds quietly instead of throwing, unlike one with no upload waiting. The stored
    // values then show that it wrote nothing.
    EXPECT_NO_THROW(db_->acknowledge_upload());
    const Sync_replica_definition stored = replica();
    EXPECT_EQ(ms(at(12)), stored.replica_client_upload_gen);
    EXPECT_EQ(ms(at(10)), stored.replica_client_acknowledge_upload_gen);
    EXPECT_EQ(ms(synced), ms(stored.last_sync_date));
  }
}

TEST_F(Upload_generations, per_layer_uploads_are_started_and_acknowledged_by_layer)
{
  std::shared_ptr<Table> parcels_table = parcels();
  std::shared_ptr<Table> wells = parcels("Wells");
  store_replica("Field", at(12), at(12), {"Parcels", "Wells"}, Sync_model::per_layer);
  EXPECT_THROW(db_->start_upload(), Replica_model_error_exception);
  // A layer that is not in the replica is reported as a missing replica, not as a wrong model.
  EXPECT_THROW(db_->start_upload("Roads"), Replica_does_not_exist_exception);
  EXPECT_THROW(db_->acknowledge_upload_per_layer({}), Replica_no_upload_to_acknowledge_exception);

  // The name is given in quotes and in small letters and still finds Parcels.
  const std::int64_t parcels_gen = db_->start_upload("\"parcels\"");
  EXPECT_EQ(parcels_gen, dataset_upload("Parcels"));
  // Starting one layer's upload leaves the other layer where it was.
  EXPECT_EQ(ms(at(12)), dataset_upload("Wells"));
  const std::int64_t wells_gen = db_->start_upload("Wells");

  // Layer 1 (Wells) alone; then layer 1 again waits no more and nothing
  // is stored.
  db_->acknowledge_upload_per_layer({1});
  EXPECT_EQ(wells_gen, dataset_acknowledged("Wells"));
  EXPECT_EQ(ms(at(12)), dataset_acknowledged("Parcels"));
  // Parcels is still waiting at this point, but the list names only layer 1, so the call fails and
  // must not acknowledge Parcels in passing.
  EXPECT_THROW(db_->acknowledge_upload_per_layer({1}), Replica_no_upload_to_acknowledge_exception);
  EXPECT_EQ(ms(at(12)), dataset_acknowledged("Parcels"));

  // An empty list takes every waiting layer.
  db_->acknowledge_upload_per_layer({});
  EXPECT_EQ(parcels_gen, dataset_acknowledged("Parcels"));
}

TEST_F(Upload_generations, deletions_carry_the_attachment_table_into_the_upload)
{
  std::shared_ptr<Table> table = parcels("Parcels", true, true);
  // Everything is stamped at 10, before the replica's 12, so these rows and the photo are not
  // changes to upload. Only row 1 gets an attachment.
  edit_at(at(10), [&] {
    table->insert({{"NAME", "p1"}});
    table->insert({{"NAME", "p2"}});
    Query_filter filter;
    filter.set_where_clause("OBJECTID = 1");
    Cursor row = table->query(filter);
    ASSERT_TRUE(row.next());
    Attachment photo = Attachment::create_placeholder(0, "photo", "image/jpeg", 0);
    row.add_attachment(photo);
  });
  store_replica("Field", at(12), at(12), {"Parcels", "Parcels__ATTACH"}, Sync_model::per_layer);

  // Row 2 is updated and nothing is deleted, so only the Parcels dataset moves.
  edit_at(at(14), [&] { table->update(2, {{"NAME", "p2 again"}}); });
  const std::int64_t updated = db_->start_upload("Parcels");
  EXPECT_EQ(ms(at(12)), dataset_upload("Parcels__ATTACH"));

  edit_at(at(15), [&] { table->delete_rows({1}); });
  const std::int64_t deleted = db_->start_upload("Parcels");
  EXPECT_GT(deleted, updated);
  // Both datasets get the same number, since one upload carries the row and its attachments.
  EXPECT_EQ(deleted, dataset_upload("Parcels__ATTACH"));
}

TEST_F(Upload_generations, a_table_named_in_quotes_of_its_own_starts_its_own_upload)
{
  // "Parcels" with its quotes beside Parcels: the quoted table's upload
  // takes its own dataset, and its deletion carries its own attachment
  // table, not the other one's.
  const std::string quoted = "\"\"\"Parcels\"\"\"";
  std::shared_ptr<Table> bare = parcels("Parcels", true, true);
  std::shared_ptr<Table> table = parcels(quoted, true, true);
  edit_at(at(10), [&] {
    // Both tables get a row 1 with a photo, so that a mix-up of the attachment tables would have
    // something to act on in either.
    for (const std::shared_ptr<Table>& each : {bare, table}) {
      each->insert({{"NAME", "p1"}});
      Cursor row = each->query(Query_filter());
      ASSERT_TRUE(row.next());
      Attachment photo = Attachment::create_placeholder(0, "photo", "image/jpeg", 0);
      row.add_attachment(photo);
    }
  });
  store_replica("Field", at(12), at(12),
                {"Parcels", "Parcels__ATTACH", quoted, "\"Parcels\"__ATTACH"},
                Sync_model::per_layer);

  // Only the quoted table loses its row. Stripping the quotes once too often would move the
  // datasets of the bare table, which the last two checks hold at 12.
  edit_at(at(15), [&] { table->delete_rows({1}); });
  const std::int64_t deleted = db_->start_upload(quoted);
  EXPECT_EQ(deleted, dataset_upload(quoted));
  EXPECT_EQ(deleted, dataset_upload("\"Parcels\"__ATTACH"));
  EXPECT_EQ(ms(at(12)), dataset_upload("Parcels"));
  EXPECT_EQ(ms(at(12)), dataset_upload("Parcels__ATTACH"));
}

} // namespace
