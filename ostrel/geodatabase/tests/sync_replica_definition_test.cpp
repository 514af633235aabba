// Replica and replicated-dataset documents: what each writes and leaves
// out, how tolerant the readers are of the optional elements and how
// strict of the required ones, the name matching of the dataset list, and
// the address a stored document may keep.
#include "geodatabase/sync_replica_definition.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

using namespace Wexo_ostrel::Geodatabase;
using Wexo_ostrel::Common::Date_time;

// With GAVLIN_REPLICA_DOCUMENT_DIR set, every document written is also
// saved there, for the well-formedness check run by CTest.
std::string document_of(const Item_definition& definition, bool with_namespaces = true)
{
  Xml_writer writer;
  definition.write_(writer, with_namespaces);
  std::string document(writer.get_bytes(), writer.get_byte_len());
  if (const char* dir = std::getenv("GAVLIN_REPLICA_DOCUMENT_DIR")) {
    static int count = 0;
    std::ofstream(std::string(dir) + "/" + std::to_string(++count) + ".xml", std::ios::binary)
        << document;
  }
  return document;
}

template <typename Definition>
void read_into(Definition& definition, const std::string& text)
{
  Xml_reader reader;
  ASSERT_TRUE(reader.load(text.data(), static_cast<int>(text.size())));
  definition.read_(reader);
}

Sync_dataset_definition parcels()
{
  Sync_dataset_definition dataset;
  dataset.set_name("Parcels");
  dataset.set_dataset_id_(7);
  dataset.dataset_type = dataset_type_feature_class;
  dataset.layer_id = 3;
  dataset.layer_name = "Parcels layer";
  dataset.where_clause = "AREA > 10 & OWNER <> 'x'";
  dataset.query_option = "wexoRowsTypeFilter";
  dataset.replica_server_gen = 41;
  dataset.replica_client_download_gen = 1000;
  dataset.replica_client_upload_gen = 2000;
  dataset.replica_client_acknowledge_upload_gen = 1500;
  dataset.has_attachments = true;
  dataset.direction = Sync_direction::download;
  return dataset;
}

// The dataset before any generation was given to it or stored for it.
Sync_dataset_definition unsynchronised_parcels()
{
  Sync_dataset_definition dataset = parcels();
  dataset.replica_server_gen = 0;
  dataset.replica_client_download_gen = 0;
  dataset.replica_client_upload_gen = 0;
  dataset.replica_client_acknowledge_upload_gen = 0;
  return dataset;
}

Sync_replica_definition field_replica(Sync_model model)
{
  Sync_replica_definition replica;
  replica.set_name("FieldWork");
  replica.set_dataset_id_(12);
  replica.replica_id = boost::uuids::string_generator()("{1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F9}");
  replica.service_name = "https://example.test/server/rest/services/Field/FeatureServer";
  replica.owner = "surveyor";
  replica.spatial_relation = "wexoSpatialRelIntersects";
  replica.sync_model = model;
  replica.direction = Sync_direction::upload;
  replica.returns_attachments = false;
  replica.creation_date = Date_time(std::chrono::milliseconds(1600000000000));
  replica.last_sync_date = Date_time(std::chrono::milliseconds(1600000123000));
  replica.replica_server_gen = 99;
  replica.replica_client_download_gen = 11;
  replica.replica_client_upload_gen = 22;
  replica.replica_client_acknowledge_upload_gen = 21;
  Sync_dataset_definition attachments;
  attachments.set_name("Parcels__ATTACH");
  attachments.dataset_type = dataset_type_table;
  attachments.is_attachment = true;
  attachments.query_option = "wexoRowsTypeFilter";
  Sync_dataset_definition related;
  related.set_name("ParcelOwners");
  related.dataset_type = dataset_type_relationship_class;
  related.rel_extract_direction = "wexoRelExtractDirectionForward";
  replica.sync_datasets = {parcels(), attachments, related};
  return replica;
}

TEST(Sync_replica_definition, documents_read_back_equal)
{
  for (Sync_model model : {Sync_model::per_replica, Sync_model::per_layer}) {
    const Sync_replica_definition written = field_replica(model);
    Sync_replica_definition read;
    if (model == Sync_model::per_layer) {
      // Per-layer documents carry no replica generations; the reader keeps
      // whatever the target held.
      read.replica_server_gen = written.replica_server_gen;
      read.replica_client_download_gen = written.replica_client_download_gen;
      read.replica_client_upload_gen = written.replica_client_upload_gen;
      read.replica_client_acknowledge_upload_gen = written.replica_client_acknowledge_upload_gen;
    }
    const std::string document = document_of(written);
    read_into(read, document);
    EXPECT_EQ(written, read) << document;
    EXPECT_EQ(model == Sync_model::per_replica,
              document.find("<ReplicaServerGen>99<") != std::string::npos);
  }
}

TEST(Sync_replica_definition, per_layer_document_leaves_replica_generations)
{
  Sync_replica_definition read;
  read.replica_server_gen = 5;
  read.replica_client_download_gen = 6;
  read.replica_client_upload_gen = 7;
  read.replica_client_acknowledge_upload_gen = 8;
  read_into(read, document_of(field_replica(Sync_model::per_layer)));
  EXPECT_EQ(Sync_model::per_layer, read.sync_model);
  EXPECT_EQ(5, read.replica_server_gen);
  EXPECT_EQ(6, read.replica_client_download_gen);
  EXPECT_EQ(7, read.replica_client_upload_gen);
  EXPECT_EQ(8, read.replica_client_acknowledge_upload_gen);
}

TEST(Sync_replica_definition, reading_twice_does_not_duplicate_datasets)
{
  const std::string document = document_of(field_replica(Sync_model::per_replica));
  Sync_replica_definition read;
  read_into(read, document);
  read_into(read, document);
  ASSERT_EQ(3u, read.sync_datasets.size());
  EXPECT_EQ("Parcels", read.sync_datasets[0].get_name());
}

// A per-replica document written by another client, element by element,
// with the optional parts left out.
std::string replica_document(const std::string& generations, const std::string& datasets)
{
  return "<GPSyncReplica xsi:type=\"typens:GPSyncReplica\"><ReplicaName>main.R</ReplicaName>"
         "<ID>4</ID><ReplicaID>{1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F9}</ReplicaID>"
         "<ServiceName>s</ServiceName><Owner>o</Owner><Role>wexoReplicaRoleChild</Role>"
         "<SyncModel>wexoSyncModelPerReplica</SyncModel>"
         "<CreationDate>2020-09-13T12:26:40.000000</CreationDate>"
         "<LastSyncDate>2020-09-13T12:26:40.000000</LastSyncDate>" +
         generations +
         "<ReturnsAttachments>true</ReturnsAttachments><SpatialRelation>r</SpatialRelation>"
         "<GPSyncDatasets xsi:type=\"typens:ArrayOfGPSyncDataset\">" +
         datasets + "</GPSyncDatasets></GPSyncReplica>";
}

const std::string generations_without_acknowledge =
    "<ReplicaServerGen>3</ReplicaServerGen><ReplicaClientDownloadGen>4</ReplicaClientDownloadGen>"
    "<ReplicaClientUploadGen>5</ReplicaClientUploadGen>";

std::string dataset_document(const std::string& type, const std::string& tail)
{
  return "<GPSyncDataset xsi:type=\"typens:GPSyncDataset\"><DatasetID>9</DatasetID>"
         "<DatasetName>main.\"Trees\"</DatasetName><DatasetType>" +
         type + "</DatasetType><UseGeometry>false</UseGeometry>" + tail + "</GPSyncDataset>";
}

TEST(Sync_replica_definition, optional_replica_elements)
{
  Sync_replica_definition read;
  read.replica_client_acknowledge_upload_gen = 77;
  read.direction = Sync_direction::snapshot;
  read_into(read, replica_document(generations_without_acknowledge, ""));
  EXPECT_EQ("R", read.get_name());
  EXPECT_EQ(4, read.get_dataset_id());
  EXPECT_EQ(3, read.replica_server_gen);
  EXPECT_EQ(5, read.replica_client_upload_gen);
  EXPECT_EQ(77, read.replica_client_acknowledge_upload_gen);
  EXPECT_EQ(Sync_direction::snapshot, read.direction);
  EXPECT_TRUE(read.sync_datasets.empty());

  // A child of another name ends the list, the full name of a dataset too.
  const std::string table =
      dataset_document(dataset_type_table, "<IncludeRelated>true</IncludeRelated>"
                                           "<QueryOption>q</QueryOption>");
  read_into(read, replica_document(generations_without_acknowledge,
                                   table + "<typens:GPSyncDataset/>" + table));
  ASSERT_EQ(1u, read.sync_datasets.size());
  EXPECT_EQ("Trees", read.sync_datasets[0].get_name());
}

TEST(Sync_replica_definition, malformed_replica_documents)
{
  const std::string cases[] = {
      "<GPSyncReplica/>",
      "<GPSyncDataset><DatasetID>1</DatasetID></GPSyncDataset>",
      // The generations of a per-replica document are required.
      replica_document("<ReplicaServerGen>3</ReplicaServerGen>", ""),
      // The dataset list is required.
      replica_document(generations_without_acknowledge, "")
              .substr(
                  0,
                  replica_document(generations_without_acknowledge, "").find("<GPSyncDatasets")) +
          "<Other/></GPSyncReplica>",
  };
  for (const std::string& document : cases) {
    Sync_replica_definition read;
    try {
      read_into(read, document);
      ADD_FAILURE() << document;
    } catch (const Bad_xml_exception& error) {
      EXPECT_EQ(3003, error.code());
    }
  }
}

TEST(Sync_dataset_definition, optional_and_required_elements)
{
  struct Case {
    const char* what;
    std::string document;
    bool reads;
    bool is_attachment;
    bool has_attachments;
  };
  const Case cases[] = {
      {"ends at the query option",
       dataset_document(dataset_type_table, "<IncludeRelated>1</IncludeRelated><QueryOption>q"
                                            "</QueryOption>"),
       true, false, false},
      {"both attachment flags",
       dataset_document(dataset_type_table,
                        "<IncludeRelated>true</IncludeRelated><QueryOption>q</QueryOption>"
                        "<IsAttachment>true</IsAttachment><HasAttachments>true</HasAttachments>"),
       true, true, true},
      {"has attachments alone",
       dataset_document(dataset_type_table,
                        "<IncludeRelated>true</IncludeRelated><QueryOption>q</QueryOption>"
                        "<HasAttachments>true</HasAttachments>"),
       true, false, true},
      {"relationship class without its extract direction",
       dataset_document(dataset_type_relationship_class,
                        "<IncludeRelated>true</IncludeRelated><QueryOption>q</QueryOption>"),
       false, false, false},
      {"relationship class with its extract direction",
       dataset_document(dataset_type_relationship_class,
                        "<RelExtractDirection>f</RelExtractDirection>"
                        "<IncludeRelated>true</IncludeRelated><QueryOption>q</QueryOption>"),
       true, false, false},
      {"no query option",
       dataset_document(dataset_type_table, "<IncludeRelated>true</IncludeRelated>"), false, false,
       false},
      {"include related missing",
       dataset_document(dataset_type_table, "<QueryOption>q</QueryOption>"), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sync_dataset_definition read;
    if (!c.reads) {
      EXPECT_THROW(read_into(read, c.document), Bad_xml_exception);
      continue;
    }
    read_into(read, c.document);
    EXPECT_EQ("Trees", read.get_name());
    EXPECT_EQ(9, read.get_dataset_id());
    EXPECT_FALSE(read.use_geometry);
    EXPECT_EQ(c.is_attachment, read.is_attachment);
    EXPECT_EQ(c.has_attachments, read.has_attachments);
  }
}

TEST(Sync_dataset_definition, never_synchronised_dataset_writes_no_generations)
{
  Sync_dataset_definition written = unsynchronised_parcels();
  written.layer_id = -1;
  written.layer_name.clear();
  const std::string document = document_of(written, false);
  for (const char* absent : {"Gen>", "<LayerID>", "<LayerName>", "RelExtractDirection"})
    EXPECT_EQ(std::string::npos, document.find(absent)) << absent;
  EXPECT_EQ(0u, document.find("<GPSyncDataset xsi:type=\"typens:GPSyncDataset\">"));

  Sync_dataset_definition read;
  read.replica_server_gen = 8;
  read.replica_client_download_gen = 1;
  read.replica_client_upload_gen = 2;
  read.replica_client_acknowledge_upload_gen = 3;
  read_into(read, document);
  EXPECT_EQ(0, read.replica_server_gen);
  EXPECT_EQ(1, read.replica_client_download_gen);
  EXPECT_EQ(2, read.replica_client_upload_gen);
  EXPECT_EQ(3, read.replica_client_acknowledge_upload_gen);
  EXPECT_EQ(-1, read.layer_id);
  EXPECT_EQ(written.where_clause, read.where_clause);
}

// A per-layer replica's dataset starts with the moment of its download as
// its upload generations, before the service ever gave it a generation:
// lost on the way through the document, every edit already in the file
// would count as a change.
TEST(Sync_dataset_definition, starting_generations_survive_before_the_first_sync)
{
  Sync_dataset_definition written = unsynchronised_parcels();
  written.replica_client_upload_gen = 1577836800000;
  written.replica_client_acknowledge_upload_gen = 1577836800000;
  Sync_dataset_definition read;
  read_into(read, document_of(written, false));
  EXPECT_EQ(0, read.replica_server_gen);
  EXPECT_EQ(0, read.replica_client_download_gen);
  EXPECT_EQ(1577836800000, read.replica_client_upload_gen);
  EXPECT_EQ(1577836800000, read.replica_client_acknowledge_upload_gen);
}

TEST(Sync_dataset_definition, direction_and_model_texts)
{
  const char* texts[] = {"wexoSyncDirectionBidirectional", "wexoSyncDirectionUpload",
                         "wexoSyncDirectionDownload", "wexoSyncDirectionSnapshot",
                         "wexoSyncDirectionNone"};
  for (int value = 0; value < 5; ++value) {
    EXPECT_STREQ(texts[value], sync_direction_text(static_cast<Sync_direction>(value)));
    EXPECT_EQ(static_cast<Sync_direction>(value), sync_direction_from_text(texts[value]));
  }
  EXPECT_THROW(sync_direction_text(static_cast<Sync_direction>(5)),
               Wexo_ostrel::Common::Internal_error_exception);
  EXPECT_THROW(sync_direction_from_text("wexosyncdirectionnone"),
               Wexo_ostrel::Common::Internal_error_exception);
  const std::string per_layer = document_of(field_replica(Sync_model::per_layer));
  EXPECT_NE(std::string::npos, per_layer.find("<SyncModel>wexoSyncModelPerLayer</SyncModel>"));
  EXPECT_NE(std::string::npos, per_layer.find("<Role>wexoReplicaRoleChild</Role>"));
  EXPECT_NE(std::string::npos, document_of(field_replica(Sync_model::per_replica))
                                   .find("<SyncModel>wexoSyncModelPerReplica</SyncModel>"));
}

TEST(Sync_dataset_definition, dataset_types)
{
  Sync_dataset_definition dataset;
  const std::pair<const char*, Item_type> known[] = {
      {dataset_type_table, Item_type::table_item_type},
      {dataset_type_feature_class, Item_type::table_item_type},
      {dataset_type_relationship_class, Item_type::relationship_class_item_type}};
  for (const auto& [text, type] : known) {
    dataset.dataset_type = text;
    EXPECT_EQ(type, dataset.get_dataset_type());
  }
  dataset.dataset_type = "wexoDTTopology";
  EXPECT_THROW(dataset.get_dataset_type(), Wexo_ostrel::Common::Not_implemented_exception);
}

TEST(Sync_replica_definition, datasets_are_found_by_the_catalog_name_rule)
{
  Sync_replica_definition replica = field_replica(Sync_model::per_layer);
  // Stored unqualified when read from a qualified name.
  read_into(replica.sync_datasets[0],
            dataset_document(dataset_type_table, "<IncludeRelated>true</IncludeRelated>"
                                                 "<QueryOption>q</QueryOption>"));
  replica.sync_datasets[0].layer_id = -1;
  for (const char* name : {"trees", "\"TREES\"", "Trees"}) {
    SCOPED_TRACE(name);
    replica.alter_sync_dataset(name, [](Sync_dataset_definition& d) { ++d.layer_id; });
  }
  EXPECT_EQ(2, replica.sync_datasets[0].layer_id);

  Sync_dataset_definition changed = replica.sync_datasets[1];
  changed.set_name("PARCELS__attach");
  changed.layer_id = 30;
  replica.alter_sync_dataset(changed);
  EXPECT_EQ(30, replica.sync_datasets[1].layer_id);
  EXPECT_EQ("PARCELS__attach", replica.sync_datasets[1].get_name());

  const Sync_replica_definition before = replica;
  changed.set_name("Tree");
  EXPECT_THROW(replica.alter_sync_dataset(changed), Replica_does_not_exist_exception);
  EXPECT_THROW(replica.alter_sync_dataset("Tree", [](Sync_dataset_definition&) {}),
               Replica_does_not_exist_exception);
  EXPECT_EQ(before, replica);
  EXPECT_EQ(replica.sync_datasets.end(), find_by_name(replica.sync_datasets, "Tree"));
}

TEST(Sync_replica_definition, stored_service_address_keeps_no_credentials)
{
  const std::pair<const char*, const char*> cases[] = {
      {"https://example.test/torvik/rest/services/F/FeatureServer",
       "https://example.test/torvik/rest/services/F/FeatureServer"},
      {"https://user:secret@example.test/rest/F?token=abc&f=json",
       "https://example.test/rest/F?f=json"},
      {"https://example.test/rest/F?f=json&TOKEN=abc", "https://example.test/rest/F?f=json"},
      {"https://example.test/rest/F?token=abc", "https://example.test/rest/F"},
      {"https://example.test/rest/F?tokens=1#top", "https://example.test/rest/F?tokens=1#top"},
      {"https://example.test/rest/a@b", "https://example.test/rest/a@b"},
  };
  for (const auto& [url, stored] : cases)
    EXPECT_EQ(stored, strip_service_credentials(url)) << url;

  Sync_replica_definition replica = field_replica(Sync_model::per_replica);
  replica.service_name = "https://u:p@example.test/F?token=xyz";
  const std::string document = document_of(replica);
  EXPECT_EQ(std::string::npos, document.find("xyz"));
  EXPECT_EQ(std::string::npos, document.find("u:p"));
}

} // namespace
