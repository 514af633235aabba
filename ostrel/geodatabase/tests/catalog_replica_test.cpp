// The replica item of a geodatabase made by the creation path: reading it
// (and serving later reads from memory, but never a store that a rollback
// undid), storing it with its dataset items and their relationships, and
// the entries a local replica makes for its tables.
#include "catalog_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/sync_replica_definition.h"

#include "common/exception.h"

#include <boost/uuid/string_generator.hpp>

namespace catalog_test {
namespace {

using gdb::Item_type;
using gdb::Sync_dataset_definition;
using gdb::Sync_replica_definition;

// Stores, reads and changes the replica item of a geodatabase and checks what lands in the item
// and link tables. SetUp registers the tables but fills replica_ in memory alone;
// store_downloaded_replica writes it, so a test decides when the file gets a replica. Reads served
// from memory are told apart from reads of the file by deleting the row with plain SQL, by opening
// the file a second time, or by rolling a transaction back. The two query helpers return sorted
// text rows, so expectations do not depend on the order of insertion.
Sync_dataset_definition entry(const std::string& name, const char* type)
{
  Sync_dataset_definition dataset;
  dataset.set_name(name);
  // Setting the name counts as a rename; clearing makes the current name the original one too, so
  // the entry does not look like a renamed dataset.
  dataset.clear_change_tracking_();
  dataset.dataset_type = type;
  dataset.query_option = "wexoRowsTypeFilter";
  return dataset;
}

class Catalog_replica_test : public Catalog_test {
protected:
  // Two tables, the replica over both, as a download leaves it.
  void SetUp() override
  {
    Catalog_test::SetUp();
    register_table(table("Parcels"));
    register_table(table("Owners", true));
    // Visits stays out of the replica at first. Tests add it later as a dataset, and its link to
    // the table then needs this item to exist.
    register_table(table("Visits", true));
    replica_.set_name("Field");
    replica_.clear_change_tracking_();
    replica_.replica_id =
        boost::uuids::string_generator()("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
    replica_.owner = "surveyor";
    replica_.spatial_relation = "wexoSpatialRelIntersects";
    replica_.returns_attachments = false;
    // The baseline for the rollback tests, which store 11 and expect 10 again after an abort.
    replica_.replica_server_gen = 10;
    // The order matters to the test that erases index 1, Owners, and then edits index 0, Parcels.
    replica_.sync_datasets = {entry("Parcels", gdb::dataset_type_feature_class),
                              entry("Owners", gdb::dataset_type_table)};
  }

  // The rows the download writes: the replica item, and the datasets
  // stored through the catalog's own store.
  void store_downloaded_replica()
  {
    // The replica item has to exist first: update_replica_definition throws when there is none.
    // The second call then adds the dataset items and their links.
    catalog().create_item({Item_type::sync_replica_item_type, replica_.get_name()}, replica_,
                          nullptr);
    catalog().update_replica_definition(replica_);
  }

  std::vector<std::string> dataset_items() const
  {
    // Selecting by type name keeps out the table items, which are stored under qualified names
    // such as main.Parcels.
    return rows("select i.Name from GDB_Items i join GDB_ItemTypes t on t.UUID = i.Type "
                "where t.Name = 'Sync Dataset' order by i.Name");
  }
  // origin name | relationship type name | destination name
  std::vector<std::string> dataset_relationships() const
  {
    // These are inner joins, so a link whose origin, destination or type row is missing would drop
    // out of the result and fail the comparison. The type filter hides the links that registering
    // the tables makes.
    return rows("select o.Name || '|' || t.Name || '|' || d.Name from GDB_ItemRelationships r "
                "join GDB_Items o on o.UUID = r.OriginID join GDB_Items d on d.UUID = r.DestID "
                "join GDB_ItemRelationshipTypes t on t.UUID = r.Type "
                "where t.Name in ('SyncDatasetInSyncReplica', 'DatasetOfSyncDataset') "
                "order by 1");
  }

  // The definition as the test wants it stored; it is not in the file until a test writes it.
  Sync_replica_definition replica_;
};

TEST_F(Catalog_replica_test, no_replica_leaves_the_argument)
{
  // Starts as a filled copy, not a blank, so a failed read that cleared or changed the argument
  // would show.
  Sync_replica_definition read = replica_;
  EXPECT_FALSE(catalog().get_replica_definition(read));
  EXPECT_EQ(replica_, read);
  // Updating does not create a missing replica, and as the next check shows, it leaves no dataset
  // items behind.
  EXPECT_THROW(catalog().update_replica_definition(replica_),
               gdb::Replica_does_not_exist_exception);
  EXPECT_EQ(std::vector<std::string>{}, dataset_items());
}

TEST_F(Catalog_replica_test, store_creates_dataset_items_and_relationships)
{
  store_downloaded_replica();
  EXPECT_EQ((std::vector<std::string>{"Owners", "Parcels"}), dataset_items());
  // The chain has two steps: the replica is the origin of the link to its dataset, and the dataset
  // is the origin of the link to the table it stands for.
  EXPECT_EQ((std::vector<std::string>{"Field|SyncDatasetInSyncReplica|Owners",
                                      "Field|SyncDatasetInSyncReplica|Parcels",
                                      "Owners|DatasetOfSyncDataset|main.Owners",
                                      "Parcels|DatasetOfSyncDataset|main.Parcels"}),
            dataset_relationships());
  expect_sound_file();

  // One added, one removed, one changed.
  replica_.sync_datasets.erase(replica_.sync_datasets.begin() + 1);
  // With Owners erased, the list is now Parcels, Visits, so index 0 on the next line is still
  // Parcels.
  replica_.sync_datasets.push_back(entry("Visits", gdb::dataset_type_table));
  replica_.sync_datasets[0].layer_id = 4;
  const std::string before = items_count();
  // The store brings items and links in line with the list: Owners loses its item and both links,
  // Visits gains them, and Parcels has its document rewritten.
  catalog().update_replica_definition(replica_);
  EXPECT_EQ((std::vector<std::string>{"Parcels", "Visits"}), dataset_items());
  EXPECT_EQ((std::vector<std::string>{"Field|SyncDatasetInSyncReplica|Parcels",
                                      "Field|SyncDatasetInSyncReplica|Visits",
                                      "Parcels|DatasetOfSyncDataset|main.Parcels",
                                      "Visits|DatasetOfSyncDataset|main.Visits"}),
            dataset_relationships());
  EXPECT_NE(std::string::npos,
            value("select Definition from GDB_Items where Name = 'Parcels' and Definition like "
                  "'%GPSyncDataset%'")
                .find("<LayerID>4</LayerID>"));
  // One dataset went and one came, so the number of items is unchanged; the value compared here
  // has to move with changes, not with rows.
  EXPECT_NE(before, items_count());
  expect_sound_file();
}

TEST_F(Catalog_replica_test, later_reads_are_served_from_memory)
{
  store_downloaded_replica();
  // Another catalog over the same file reads the stored rows.
  auto reopened = gdb::open_database(path("catalog.geodatabase"));
  Sync_replica_definition first;
  // The argument is not empty on purpose of the check: reading must replace its datasets, not
  // append to them.
  first.sync_datasets.push_back(entry("Stale", gdb::dataset_type_table));
  ASSERT_TRUE(reopened->get_catalog_dataset_().get_replica_definition(first));
  // The replica's id is its row's.
  EXPECT_EQ(value("select ObjectID from GDB_Items where Name = 'Field'"),
            std::to_string(first.get_dataset_id()));
  // The replica in memory never received its row's id, so it is set here before the two are
  // compared whole.
  replica_.set_dataset_id_(first.get_dataset_id());
  EXPECT_EQ(replica_, first);
  EXPECT_EQ("wexoSpatialRelIntersects", first.spatial_relation);
  EXPECT_FALSE(first.returns_attachments);

  // Once read, the row is not asked again: its loss goes unseen.
  storage_test::rows_of(storage_test::connection_of(reopened).handle(),
                        "delete from GDB_Items where Definition like '%GPSyncReplica%'");
  // Begins blank, so equality with the first read means that the whole definition came from
  // memory.
  Sync_replica_definition second;
  ASSERT_TRUE(reopened->get_catalog_dataset_().get_replica_definition(second));
  EXPECT_EQ(first, second);
}

TEST_F(Catalog_replica_test, rolled_back_store_is_not_served)
{
  store_downloaded_replica();
  Sync_replica_definition read;
  // Fills the memory before the transaction starts, so the abort has an older remembered
  // definition to deal with.
  ASSERT_TRUE(catalog().get_replica_definition(read));
  {
    auto transaction = db_->create_transaction();
    transaction->start();
    read.replica_server_gen = 11;
    read.sync_datasets.push_back(entry("Visits", gdb::dataset_type_table));
    catalog().update_replica_definition(read);
    // Within the transaction a read must already see the new store, though it is not committed.
    Sync_replica_definition inside;
    ASSERT_TRUE(catalog().get_replica_definition(inside));
    EXPECT_EQ(11, inside.replica_server_gen);
    transaction->abort();
  }
  Sync_replica_definition after;
  ASSERT_TRUE(catalog().get_replica_definition(after));
  // Had the definition stored in the transaction stayed in memory, this would be 11, with three
  // datasets.
  EXPECT_EQ(10, after.replica_server_gen);
  EXPECT_EQ(2u, after.sync_datasets.size());
  EXPECT_EQ((std::vector<std::string>{"Owners", "Parcels"}), dataset_items());

  // A failing store inside a transaction: the caller rolls back, and the
  // stored replica is what is read again.
  {
    auto transaction = db_->create_transaction();
    transaction->start();
    // The definition still carries generation 11 and Visits from the aborted part. The store
    // throws for the Trails entry's dataset type, so none of this may show after the abort.
    read.sync_datasets.push_back(entry("Trails", "wexoDTTopology"));
    EXPECT_THROW(catalog().update_replica_definition(read),
                 Wexo_ostrel::Common::Not_implemented_exception);
    transaction->abort();
  }
  ASSERT_TRUE(catalog().get_replica_definition(after));
  EXPECT_EQ(10, after.replica_server_gen);
  EXPECT_EQ((std::vector<std::string>{"Owners", "Parcels"}), dataset_items());
  expect_sound_file();
}

TEST_F(Catalog_replica_test, a_read_inside_a_transaction_serves_it_until_something_is_rolled_back)
{
  store_downloaded_replica();
  auto outer = db_->create_transaction();
  outer->start();
  {
    // Started while the outer transaction is open, this one acts as a savepoint: its abort undoes
    // its own work and leaves the outer one running.
    auto savepoint = db_->create_transaction();
    savepoint->start();
    Sync_replica_definition read;
    ASSERT_TRUE(catalog().get_replica_definition(read));
    read.replica_server_gen = 11;
    catalog().update_replica_definition(read);
    Sync_replica_definition inside;
    ASSERT_TRUE(catalog().get_replica_definition(inside));
    EXPECT_EQ(11, inside.replica_server_gen);
    // Read once for the transaction: the row's loss goes unseen in it.
    storage_test::rows_of(storage_test::connection_of(db_).handle(),
                          "delete from GDB_Items where Definition like '%GPSyncReplica%'");
    ASSERT_TRUE(catalog().get_replica_definition(inside));
    EXPECT_EQ(11, inside.replica_server_gen);
    savepoint->abort();
  }
  // The savepoint took the store and the deletion with it.
  Sync_replica_definition after;
  // Read while the outer transaction is still open: the remembered generation 11 must be dropped
  // at the inner abort, not at the end of the outer transaction.
  ASSERT_TRUE(catalog().get_replica_definition(after));
  EXPECT_EQ(10, after.replica_server_gen);
  outer->commit();
  // Committing the outer transaction must not bring back what the savepoint undid.
  ASSERT_TRUE(catalog().get_replica_definition(after));
  EXPECT_EQ(10, after.replica_server_gen);
  expect_sound_file();
}

TEST_F(Catalog_replica_test, stored_address_keeps_no_credentials)
{
  replica_.service_name = "https://user:pw@example.test/rest/F/FeatureServer?token=T0KEN";
  store_downloaded_replica();
  EXPECT_EQ("0", value("select count(*) from GDB_Items where Definition like '%T0KEN%' or "
                       "Definition like '%user:pw%'"));
  Sync_replica_definition read;
  ASSERT_TRUE(catalog().get_replica_definition(read));
  // The part before the host and the whole query are dropped, while scheme, host and path stay.
  EXPECT_EQ("https://example.test/rest/F/FeatureServer", read.service_name);
}

TEST_F(Catalog_replica_test, local_replica_entries)
{
  const auto entry_type = [](const gdb::Item_definition& item, Item_type type) {
    return Sync_dataset_definition::create_local_replica_dataset(item, type).dataset_type;
  };
  // For the table kind the definition decides the entry's type: this one gives a plain table,
  // while Parcels, made without the second argument, gives a feature class.
  const gdb::Table_definition plain = table("Owners", true);
  EXPECT_EQ(gdb::dataset_type_table, entry_type(plain, Item_type::table_item_type));
  // The item kind passed in takes precedence: the same table definition gives a relationship class
  // entry.
  EXPECT_EQ(gdb::dataset_type_relationship_class,
            entry_type(plain, Item_type::relationship_class_item_type));
  gdb::Table_definition parcels = table("Parcels");
  parcels.set_dataset_id_(5);
  const Sync_dataset_definition made =
      Sync_dataset_definition::create_local_replica_dataset(parcels, Item_type::table_item_type);
  EXPECT_EQ(gdb::dataset_type_feature_class, made.dataset_type);
  EXPECT_EQ("Parcels", made.get_name());
  // The entry takes over the id of the item it is made from, along with its name.
  EXPECT_EQ(5, made.get_dataset_id());
  EXPECT_EQ(-1, made.layer_id);
  EXPECT_EQ("wexoRowsTypeFilter", made.query_option);
  EXPECT_TRUE(made.use_geometry && made.include_related);
  // A replica definition passed off as a table is refused, not given a default type.
  EXPECT_THROW(entry_type(replica_, Item_type::table_item_type),
               Wexo_ostrel::Common::Not_implemented_exception);
}

} // namespace
} // namespace catalog_test
