// Replica bookkeeping on definition values: what each direction allows,
// the moment changes count from, recording and acknowledging uploads per
// replica and per layer, recording downloads, taking the exchange record
// back, and the sync errors of attachment rows.
#include "geodatabase/sync_utility.h"

#include "geodatabase/geodatabase_exception.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Common::Date_time;

// Builds a moment from the same millisecond count the client generations hold, so a generation of
// 2000 compares equal to at(2000).
Date_time at(std::int64_t milliseconds)
{
  return Date_time(std::chrono::milliseconds(milliseconds));
}

// Generations are not set here. The tests rely on their starting at 0, as for the attachment table
// in the acknowledgement test.
Sync_dataset_definition layer(const std::string& name, std::int64_t id, Sync_direction direction,
                              bool attachment = false)
{
  Sync_dataset_definition dataset;
  dataset.set_name(name);
  dataset.layer_id = id;
  dataset.direction = direction;
  dataset.is_attachment = attachment;
  return dataset;
}

// The tests address these datasets by index, so their order matters. Parcels has an upload pending
// (500 against 400), its attachment table shares layer id 0, Roads can only download, and Notes is
// fully acknowledged at 600.
Sync_replica_definition per_layer_replica()
{
  Sync_replica_definition replica;
  replica.sync_model = Sync_model::per_layer;
  replica.sync_datasets = {layer("Parcels", 0, Sync_direction::bidirectional),
                           layer("Parcels__ATTACH", 0, Sync_direction::bidirectional, true),
                           layer("Roads", 1, Sync_direction::download),
                           layer("Notes", 2, Sync_direction::upload)};
  replica.sync_datasets[0].replica_client_upload_gen = 500;
  replica.sync_datasets[0].replica_client_acknowledge_upload_gen = 400;
  replica.sync_datasets[3].replica_client_upload_gen = 600;
  replica.sync_datasets[3].replica_client_acknowledge_upload_gen = 600;
  return replica;
}

TEST(Sync_utility, directions_allow_uploads_and_downloads)
{
  const struct {
    Sync_direction direction;
    bool upload, download;
  } cases[] = {{Sync_direction::bidirectional, true, true},
               {Sync_direction::upload, true, false},
               {Sync_direction::download, false, true},
               {Sync_direction::snapshot, false, true},
               {Sync_direction::none, false, false}};
  // Each direction is tried on a replica and on a single dataset, because the two have separate
  // overloads that must agree. Snapshot behaves like download here, and none allows neither.
  for (const auto& c : cases) {
    Sync_replica_definition replica;
    replica.direction = c.direction;
    EXPECT_EQ(c.upload, can_upload(replica)) << static_cast<int>(c.direction);
    EXPECT_EQ(c.download, can_download(replica)) << static_cast<int>(c.direction);
    const Sync_dataset_definition dataset = layer("T", 0, c.direction);
    EXPECT_EQ(c.upload, can_upload(dataset));
    EXPECT_EQ(c.download, can_download(dataset));
  }
}

TEST(Sync_utility, lookups_by_name)
{
  Sync_replica_definition replica = per_layer_replica();
  // The lookup ignores letter case and surrounding quotes, so "roads" in quotes finds Roads.
  EXPECT_TRUE(can_download(replica, "\"roads\""));
  EXPECT_FALSE(can_download(replica, "Notes"));
  // A name that no dataset has gives false instead of an exception.
  EXPECT_FALSE(can_download(replica, "Rivers"));
  EXPECT_TRUE(is_attachment_table(replica, "PARCELS__attach"));
  EXPECT_FALSE(is_attachment_table(replica, "Rivers"));
  replica.sync_model = Sync_model::per_replica;
  replica.direction = Sync_direction::snapshot;
  // With one direction for the whole replica the name is not looked up, so even Rivers, which is
  // not in the list, may download.
  EXPECT_TRUE(can_download(replica, "Rivers"));
}

TEST(Sync_utility, last_upload_moment)
{
  Sync_replica_definition replica;
  replica.replica_client_upload_gen = 2000;
  replica.replica_client_acknowledge_upload_gen = 1000;
  // With default_moment the flag chooses: true gives the last upload (2000), false the
  // acknowledged one (1000). An explicit choice wins over the flag, as the next two checks show by
  // passing the opposite flag.
  EXPECT_EQ(at(2000), get_last_upload_time(replica, "", Difference_from::default_moment, true));
  EXPECT_EQ(at(1000), get_last_upload_time(replica, "", Difference_from::default_moment, false));
  EXPECT_EQ(at(2000), get_last_upload_time(replica, "", Difference_from::last_upload, false));
  EXPECT_EQ(at(1000),
            get_last_upload_time(replica, "", Difference_from::last_acknowledged_upload, true));

  const Sync_replica_definition layers = per_layer_replica();
  // Per layer the moment comes from the named dataset, matched without regard to case: 500 for the
  // upload of Parcels and 400 for its acknowledgement.
  EXPECT_EQ(at(500), get_last_upload_time(layers, "parcels", Difference_from::last_upload, false));
  EXPECT_EQ(at(400),
            get_last_upload_time(layers, "Parcels", Difference_from::default_moment, false));
  // An unknown dataset yields the default moment, not an error.
  EXPECT_EQ(Date_time(),
            get_last_upload_time(layers, "Rivers", Difference_from::last_upload, true));
}

TEST(Sync_utility, per_replica_upload_and_acknowledgement)
{
  // Upload and acknowledgement start equal at 700, which is what "nothing pending" means to
  // update_last_upload_time.
  Sync_replica_definition replica;
  replica.replica_client_upload_gen = 700;
  replica.replica_client_acknowledge_upload_gen = 700;
  replica.last_sync_date = at(700);
  // Nothing pending: refused, and the sync date is not reset to 1970.
  EXPECT_THROW(update_last_upload_time(replica, true, Date_time()),
               Replica_no_upload_to_acknowledge_exception);
  EXPECT_EQ(at(700), replica.last_sync_date);
  EXPECT_EQ(700, replica.replica_client_acknowledge_upload_gen);

  update_last_upload_time(replica, false, at(900));
  EXPECT_EQ(900, replica.replica_client_upload_gen);
  EXPECT_EQ(at(900), replica.last_sync_date);
  // An acknowledgement takes its value from the recorded upload (900), not from the moment passed
  // in, so the default moment given here must not reach the replica.
  update_last_upload_time(replica, true, Date_time());
  EXPECT_EQ(900, replica.replica_client_acknowledge_upload_gen);
  EXPECT_EQ(at(900), replica.last_sync_date);

  // A replica that uploads nothing records only the sync date.
  replica.direction = Sync_direction::download;
  update_last_upload_time(replica, false, at(1200));
  EXPECT_EQ(900, replica.replica_client_upload_gen);
  EXPECT_EQ(at(1200), replica.last_sync_date);
}

TEST(Sync_utility, per_layer_acknowledgement)
{
  Sync_replica_definition replica = per_layer_replica();
  // Roads cannot upload and Notes has nothing pending.
  for (const std::vector<std::int64_t>& ids :
       {std::vector<std::int64_t>{1, 2}, std::vector<std::int64_t>{7}}) {
    // Each attempt works on its own copy, so the replica used further down keeps its starting
    // values whatever a refused call does.
    Sync_replica_definition copy = replica;
    EXPECT_THROW(update_last_upload_time_per_layer(copy, true, Date_time(), ids),
                 Replica_no_upload_to_acknowledge_exception);
  }
  // Without ids every layer is considered, and one pending layer is enough to avoid the refusal.
  // Parcels moves from 400 to 500; the attachment table, with no upload recorded, stays at 0, and
  // Notes stays at 600.
  update_last_upload_time(replica, true, Date_time());
  EXPECT_EQ(500, replica.sync_datasets[0].replica_client_acknowledge_upload_gen);
  EXPECT_EQ(0, replica.sync_datasets[1].replica_client_acknowledge_upload_gen);
  EXPECT_EQ(600, replica.sync_datasets[3].replica_client_acknowledge_upload_gen);

  // The id list limits the recording to layer 2, so Notes moves to 800 while Parcels keeps 500.
  update_last_upload_time_per_layer(replica, false, at(800), {2});
  EXPECT_EQ(800, replica.sync_datasets[3].replica_client_upload_gen);
  EXPECT_EQ(500, replica.sync_datasets[0].replica_client_upload_gen);
  // Neither per-layer call touches the sync date of the replica itself.
  EXPECT_EQ(Date_time(), replica.last_sync_date);
}

TEST(Sync_utility, downloads_by_model)
{
  Sync_replica_definition replica;
  // One call stores the server's generation (41), the download moment in milliseconds (3000) and
  // the sync date.
  update_server_gen(replica, 41, at(3000));
  EXPECT_EQ(41, replica.replica_server_gen);
  EXPECT_EQ(3000, replica.replica_client_download_gen);
  EXPECT_EQ(at(3000), replica.last_sync_date);
  Changed_dataset changed;
  changed.layer_id = 0;
  changed.server_gen = 9;
  // The overload must fit the model: a dataset's change is refused by a replica synced as a whole,
  // and a replica-wide generation is refused per layer.
  EXPECT_THROW(update_server_gen(replica, changed, at(1)), Replica_model_error_exception);

  Sync_replica_definition layers = per_layer_replica();
  const Sync_replica_definition before = layers;
  EXPECT_THROW(update_server_gen(layers, 41, at(1)), Replica_model_error_exception);
  // Comparing the whole definition shows that the refusal comes before anything is written.
  EXPECT_EQ(before, layers);
  update_server_gen(layers, changed, at(4000));
  // The layer's table and its attachment table; Notes (upload) is left.
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(9, layers.sync_datasets[i].replica_server_gen);
    EXPECT_EQ(4000, layers.sync_datasets[i].replica_client_download_gen);
  }
  changed.layer_id = 2;
  // Layer 2 exists but only uploads, so the call succeeds and changes nothing, unlike the model
  // mismatch above.
  update_server_gen(layers, changed, at(4000));
  EXPECT_EQ(0, layers.sync_datasets[3].replica_server_gen);
}

TEST(Sync_utility, exchange_record_taken_back)
{
  Sync_replica_definition replica = per_layer_replica();
  Sync_replica_info info;
  info.sync_model = Sync_model::per_layer;
  // The values are filled in by position, so their order must follow the struct's members. The
  // client's upload generation is not among them, which is why it must survive the update below.
  for (const Sync_dataset_definition& d : replica.sync_datasets)
    info.sync_dataset_infos.push_back({d.layer_id, d.replica_server_gen,
                                       d.replica_client_acknowledge_upload_gen, d.get_name(),
                                       d.direction, d.is_attachment});
  const Sync_replica_definition before = replica;
  // The result tells whether the definition changed, and an identical record gives false.
  EXPECT_FALSE(update_replica_def_from_sync_replica_info(replica, info));
  EXPECT_EQ(before, replica);

  // An acknowledgement alone must be stored; the name is matched as the
  // catalog matches names, and the layer's attachment table follows.
  info.sync_dataset_infos[0].name = "PARCELS";
  info.sync_dataset_infos[0].replica_client_acknowledge_upload_gen = 450;
  EXPECT_TRUE(update_replica_def_from_sync_replica_info(replica, info));
  EXPECT_EQ(450, replica.sync_datasets[0].replica_client_acknowledge_upload_gen);
  // The attachment table's own entry in the record still says 0; its 450 comes from the entry of
  // the table it shares layer id 0 with.
  EXPECT_EQ(450, replica.sync_datasets[1].replica_client_acknowledge_upload_gen);
  EXPECT_EQ(500, replica.sync_datasets[0].replica_client_upload_gen);

  Sync_replica_definition whole;
  Sync_replica_info whole_info;
  // Two default values already agree, so nothing changes. The three fields set next are then the
  // only cause of the true result.
  EXPECT_FALSE(update_replica_def_from_sync_replica_info(whole, whole_info));
  whole_info.replica_server_gen = 12;
  whole_info.replica_client_acknowledge_upload_gen = 34;
  whole_info.replica_id =
      boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
  EXPECT_TRUE(update_replica_def_from_sync_replica_info(whole, whole_info));
  EXPECT_EQ(12, whole.replica_server_gen);
  EXPECT_EQ(34, whole.replica_client_acknowledge_upload_gen);
  EXPECT_EQ(whole_info.replica_id, whole.replica_id);
  // The call is given no moment, so the test can only ask that the sync date is no longer the
  // default.
  EXPECT_NE(Date_time(), whole.last_sync_date);
}

TEST(Sync_utility, attachment_errors_get_their_parent)
{
  const auto guid = boost::uuids::string_generator();
  std::vector<Sync_error> errors;
  add_sync_error(errors, Replica_no_upload_to_acknowledge_exception("", 6),
                 {{guid("{00000000-0000-4000-8000-000000000001}"), 5},
                  {guid("{00000000-0000-4000-8000-000000000002}"), 6}},
                 "Parcels__ATTACH", "refused", 2, true);
  // An empty list of rows adds no error, which is why three errors are expected after rows were
  // given for two attachments and one feature.
  add_sync_error(errors, Replica_no_upload_to_acknowledge_exception("", 6), {}, "X", "", 1, false);
  add_sync_error(errors, Replica_no_upload_to_acknowledge_exception("", 6),
                 {{guid("{00000000-0000-4000-8000-000000000003}"), 5}}, "Parcels", "", 2, false);
  ASSERT_EQ(3u, errors.size());
  // The code comes from the exception, while table name and description come from the arguments.
  EXPECT_EQ(3065, errors[0].error_code);
  EXPECT_EQ("Parcels__ATTACH", errors[0].table_name);
  EXPECT_EQ("refused", errors[0].description);
  EXPECT_EQ(6, errors[1].object_id);

  const auto parent = guid("{00000000-0000-4000-8000-0000000000AA}");
  // This overload needs no database: the caller supplies the parent for the attachment with object
  // id 5. The error at index 1 has object id 6 and so keeps -1.
  add_parent_ids_for_attachments(errors, 5, "Parcels", 77, parent);
  EXPECT_EQ(parent, errors[0].parent_global_id);
  EXPECT_EQ(77, errors[0].parent_object_id);
  EXPECT_EQ("Parcels", errors[0].parent_table_name);
  EXPECT_EQ(-1, errors[1].parent_object_id);
  // Not an attachment row, though of the same object id.
  EXPECT_EQ(-1, errors[2].parent_object_id);
}

} // namespace
