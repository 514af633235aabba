// The replica and replicated-dataset values and their documents. Readers
// follow the documents' fixed element order; anything out of place is
// Bad_xml_exception.
#include "geodatabase/sync_replica_definition.h"

#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

#include <algorithm>
#include <array>

namespace Wexo_ostrel {
namespace Geodatabase {

const char local_replica_name[] = "local replica";

namespace {

constexpr auto component = Common::component_geodatabase;

constexpr std::array<const char*, 5> direction_texts = {
    "wexoSyncDirectionBidirectional", "wexoSyncDirectionUpload", "wexoSyncDirectionDownload",
    "wexoSyncDirectionSnapshot", "wexoSyncDirectionNone"};

constexpr const char* model_per_layer = "wexoSyncModelPerLayer";
constexpr const char* model_per_replica = "wexoSyncModelPerReplica";
constexpr const char* unsupported_dataset = "Dataset type not supported for local replica";

void clear_catalog_fields(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                          std::string& dataset_info1, std::string& dataset_info2,
                          std::string& text1, std::string& text2, int& properties)
{
  path.clear();
  dataset_subtype1 = -1;
  dataset_subtype2 = -1;
  dataset_info1.clear();
  dataset_info2.clear();
  text1.clear();
  text2.clear();
  properties = 0;
}

void begin_document(Xml_writer& writer, const char* name, const char* full_name,
                    bool with_namespaces)
{
  writer.begin_start_element(with_namespaces ? full_name : name);
  writer.add_attribute(Xml_types::XSITYPE, full_name);
  if (with_namespaces)
    add_namespaces(writer);
  writer.end_start_element();
}

// The four generations, in the order both documents keep them.
void write_generations(Xml_writer& writer, std::int64_t server, std::int64_t download,
                       std::int64_t upload, std::int64_t acknowledged_upload)
{
  write_element(writer, "ReplicaServerGen", static_cast<long long>(server));
  write_element(writer, "ReplicaClientDownloadGen", static_cast<long long>(download));
  write_element(writer, "ReplicaClientUploadGen", static_cast<long long>(upload));
  write_element(writer, "ReplicaClientAcknowledgeUploadGen",
                static_cast<long long>(acknowledged_upload));
}

// The root must be the kind's element, with children.
void enter_document(Xml_reader& reader, const char* name, const char* full_name)
{
  if (!reader.is_element_name_equals(name) && !reader.is_element_name_equals(full_name))
    throw_bad_xml();
  if (!reader.move_to_inner())
    throw_bad_xml();
}

} // namespace

const char* sync_direction_text(Sync_direction direction)
{
  const auto index = static_cast<std::int32_t>(direction);
  if (index < 0 || index >= static_cast<std::int32_t>(direction_texts.size()))
    throw Common::Internal_error_exception("", component);
  return direction_texts[static_cast<std::size_t>(index)];
}

Sync_direction sync_direction_from_text(const std::string& text)
{
  for (std::size_t i = 0; i < direction_texts.size(); ++i)
    if (text == direction_texts[i])
      return static_cast<Sync_direction>(i);
  throw Common::Internal_error_exception("", component);
}

// Datasets.

Sync_dataset_definition
Sync_dataset_definition::create_local_replica_dataset(const Item_definition& item, Item_type type)
{
  Sync_dataset_definition dataset;
  const Item_type kind = item.get_item_type();
  if (kind == Item_type::table_item_type) {
    if (type == Item_type::relationship_class_item_type)
      dataset.dataset_type = dataset_type_relationship_class;
    else if (!static_cast<const Table_definition&>(item)
                  .get_field_name(Value_type::geometry)
                  .empty())
      dataset.dataset_type = dataset_type_feature_class;
    else
      dataset.dataset_type = dataset_type_table;
  } else if (kind == Item_type::relationship_class_item_type) {
    dataset.dataset_type = dataset_type_relationship_class;
  } else {
    throw Common::Not_implemented_exception(unsupported_dataset, component);
  }
  dataset.set_name(item.get_name());
  dataset.clear_change_tracking_();
  dataset.set_dataset_id_(item.get_dataset_id());
  dataset.direction = Sync_direction::bidirectional;
  dataset.use_geometry = true;
  dataset.include_related = true;
  dataset.query_option = "wexoRowsTypeFilter";
  return dataset;
}

Item_type Sync_dataset_definition::get_dataset_type() const
{
  if (dataset_type == dataset_type_table || dataset_type == dataset_type_feature_class)
    return Item_type::table_item_type;
  if (dataset_type == dataset_type_relationship_class)
    return Item_type::relationship_class_item_type;
  throw Common::Not_implemented_exception(unsupported_dataset, component);
}

void Sync_dataset_definition::get_catalog_dataset_fields_(
    std::string& path, int& dataset_subtype1, int& dataset_subtype2, std::string& dataset_info1,
    std::string& dataset_info2, std::string& text1, std::string& text2, int& properties) const
{
  clear_catalog_fields(path, dataset_subtype1, dataset_subtype2, dataset_info1, dataset_info2,
                       text1, text2, properties);
}

void Sync_dataset_definition::write_(Xml_writer& writer, bool with_namespaces) const
{
  const char* root = with_namespaces ? Xml_types::SYNC_DATASET_FULL_NAME : Xml_types::SYNC_DATASET;
  begin_document(writer, Xml_types::SYNC_DATASET, Xml_types::SYNC_DATASET_FULL_NAME,
                 with_namespaces);
  write_element(writer, "DatasetID", get_dataset_id());
  write_element(writer, "DatasetName", get_name());
  write_element(writer, "DatasetType", dataset_type);
  if (layer_id >= 0)
    write_element(writer, "LayerID", static_cast<long long>(layer_id));
  if (!layer_name.empty())
    write_element(writer, "LayerName", layer_name);
  write_element(writer, "Direction", sync_direction_text(direction));
  // A dataset the service has not yet given a generation may still carry
  // its starting upload moments (a per-layer replica's download): they are
  // kept, or the edits already in the file would count as changes.
  if (replica_server_gen > 0 || replica_client_download_gen != 0 ||
      replica_client_upload_gen != 0 || replica_client_acknowledge_upload_gen != 0) {
    write_generations(writer, replica_server_gen, replica_client_download_gen,
                      replica_client_upload_gen, replica_client_acknowledge_upload_gen);
  }
  write_element(writer, "UseGeometry", use_geometry);
  write_element(writer, "Where", where_clause);
  if (dataset_type == dataset_type_relationship_class)
    write_element(writer, "RelExtractDirection", rel_extract_direction);
  write_element(writer, "IncludeRelated", include_related);
  write_element(writer, "QueryOption", query_option);
  if (is_attachment)
    write_element(writer, "IsAttachment", true);
  if (has_attachments)
    write_element(writer, "HasAttachments", true);
  writer.add_end_element(root);
}

void Sync_dataset_definition::read_(Xml_reader& reader)
{
  enter_document(reader, Xml_types::SYNC_DATASET, Xml_types::SYNC_DATASET_FULL_NAME);
  set_dataset_id_(reader.read_int64("DatasetID", true));
  set_name(held_name(unqualify(reader.read_string("DatasetName", true))));
  dataset_type = reader.read_string("DatasetType", true);
  if (reader.is_element_name_equals("LayerID"))
    layer_id = reader.read_int64("LayerID", true);
  if (reader.is_element_name_equals("LayerName"))
    layer_name = reader.read_string("LayerName", true);
  if (reader.is_element_name_equals("Direction"))
    direction = sync_direction_from_text(reader.read_string("Direction", true));
  // A dataset without a server generation has never been synchronised;
  // its client moments are left as they were.
  replica_server_gen = 0;
  if (reader.is_element_name_equals("ReplicaServerGen"))
    replica_server_gen = reader.read_int64("ReplicaServerGen", true);
  if (reader.is_element_name_equals("ReplicaClientDownloadGen"))
    replica_client_download_gen = reader.read_int64("ReplicaClientDownloadGen", true);
  if (reader.is_element_name_equals("ReplicaClientUploadGen"))
    replica_client_upload_gen = reader.read_int64("ReplicaClientUploadGen", true);
  if (reader.is_element_name_equals("ReplicaClientAcknowledgeUploadGen"))
    replica_client_acknowledge_upload_gen =
        reader.read_int64("ReplicaClientAcknowledgeUploadGen", true);
  use_geometry = reader.read_bool("UseGeometry", true);
  if (reader.is_element_name_equals("Where"))
    where_clause = reader.read_string("Where", true);
  if (dataset_type == dataset_type_relationship_class)
    rel_extract_direction = reader.read_string("RelExtractDirection", true);
  include_related = reader.read_bool("IncludeRelated", true);
  query_option = reader.read_string("QueryOption", false);
  if (reader.move_next()) {
    if (reader.is_element_name_equals("IsAttachment")) {
      is_attachment = reader.read_bool("IsAttachment", false);
      reader.move_next();
    }
    if (reader.is_element_name_equals("HasAttachments"))
      has_attachments = reader.read_bool("HasAttachments", false);
  }
  reader.move_out_of_inner();
}

bool Sync_dataset_definition::operator==(const Sync_dataset_definition& other) const
{
  return names_equal(get_name(), other.get_name()) && get_dataset_id() == other.get_dataset_id() &&
         layer_name == other.layer_name && where_clause == other.where_clause &&
         dataset_type == other.dataset_type &&
         rel_extract_direction == other.rel_extract_direction &&
         query_option == other.query_option && layer_id == other.layer_id &&
         replica_server_gen == other.replica_server_gen &&
         replica_client_upload_gen == other.replica_client_upload_gen &&
         replica_client_acknowledge_upload_gen == other.replica_client_acknowledge_upload_gen &&
         replica_client_download_gen == other.replica_client_download_gen &&
         include_related == other.include_related && use_geometry == other.use_geometry &&
         is_attachment == other.is_attachment && has_attachments == other.has_attachments &&
         direction == other.direction;
}

// Replicas.

Sync_replica_definition& Sync_replica_definition::operator=(const Sync_replica_definition& other)
{
  if (this == &other)
    return *this;
  set_name(other.get_name());
  set_dataset_id_(other.get_dataset_id());
  owner = other.owner;
  service_name = other.service_name;
  spatial_relation = other.spatial_relation;
  replica_id = other.replica_id;
  replica_client_upload_gen = other.replica_client_upload_gen;
  replica_client_acknowledge_upload_gen = other.replica_client_acknowledge_upload_gen;
  replica_client_download_gen = other.replica_client_download_gen;
  replica_server_gen = other.replica_server_gen;
  returns_attachments = other.returns_attachments;
  sync_model = other.sync_model;
  direction = other.direction;
  creation_date = other.creation_date;
  last_sync_date = other.last_sync_date;
  query_geometry = other.query_geometry;
  sync_datasets = other.sync_datasets;
  return *this;
}

void Sync_replica_definition::get_catalog_dataset_fields_(
    std::string& path, int& dataset_subtype1, int& dataset_subtype2, std::string& dataset_info1,
    std::string& dataset_info2, std::string& text1, std::string& text2, int& properties) const
{
  clear_catalog_fields(path, dataset_subtype1, dataset_subtype2, dataset_info1, dataset_info2,
                       text1, text2, properties);
}

void Sync_replica_definition::write_(Xml_writer& writer, bool with_namespaces) const
{
  const char* root = with_namespaces ? Xml_types::SYNC_REPLICA_FULL_NAME : Xml_types::SYNC_REPLICA;
  begin_document(writer, Xml_types::SYNC_REPLICA, Xml_types::SYNC_REPLICA_FULL_NAME,
                 with_namespaces);
  write_element(writer, "ReplicaName", get_name());
  write_element(writer, "ID", get_dataset_id());
  write_element(writer, "ReplicaID", replica_id);
  write_element(writer, "ServiceName", strip_service_credentials(service_name));
  write_element(writer, "Owner", owner);
  write_element(writer, "Role", "wexoReplicaRoleChild");
  write_element(writer, "SyncModel",
                sync_model == Sync_model::per_layer ? model_per_layer : model_per_replica);
  write_element(writer, "Direction", sync_direction_text(direction));
  write_element(writer, "CreationDate", creation_date.to_string(false));
  write_element(writer, "LastSyncDate", last_sync_date.to_string(false));
  if (sync_model == Sync_model::per_replica) {
    write_generations(writer, replica_server_gen, replica_client_download_gen,
                      replica_client_upload_gen, replica_client_acknowledge_upload_gen);
  }
  write_element(writer, "ReturnsAttachments", returns_attachments);
  write_element(writer, "SpatialRelation", spatial_relation);
  query_geometry.write(writer);
  writer.begin_start_element(Xml_types::SYNC_DATASETS);
  writer.add_attribute(Xml_types::XSITYPE, Xml_types::SYNC_DATASETS_FULL_NAME);
  writer.end_start_element();
  for (const Sync_dataset_definition& dataset : sync_datasets)
    dataset.write_(writer, false);
  writer.add_end_element(Xml_types::SYNC_DATASETS);
  writer.add_end_element(root);
}

void Sync_replica_definition::read_(Xml_reader& reader)
{
  enter_document(reader, Xml_types::SYNC_REPLICA, Xml_types::SYNC_REPLICA_FULL_NAME);
  set_name(unqualify(reader.read_string("ReplicaName", true)));
  set_dataset_id_(reader.read_int64("ID", true));
  replica_id = reader.read_guid("ReplicaID", true);
  service_name = reader.read_string("ServiceName", true);
  owner = reader.read_string("Owner", true);
  reader.skip_element("Role", true);
  sync_model = reader.read_string("SyncModel", true) == model_per_layer ? Sync_model::per_layer
                                                                        : Sync_model::per_replica;
  if (reader.is_element_name_equals("Direction"))
    direction = sync_direction_from_text(reader.read_string("Direction", true));
  creation_date = Common::Date_time::from_string(reader.read_string("CreationDate", true));
  last_sync_date = Common::Date_time::from_string(reader.read_string("LastSyncDate", true));
  // Per-layer replicas keep their generations on the datasets.
  if (sync_model == Sync_model::per_replica) {
    replica_server_gen = reader.read_int64("ReplicaServerGen", true);
    replica_client_download_gen = reader.read_int64("ReplicaClientDownloadGen", true);
    replica_client_upload_gen = reader.read_int64("ReplicaClientUploadGen", true);
    if (reader.is_element_name_equals("ReplicaClientAcknowledgeUploadGen"))
      replica_client_acknowledge_upload_gen =
          reader.read_int64("ReplicaClientAcknowledgeUploadGen", true);
  }
  returns_attachments = reader.read_bool("ReturnsAttachments", true);
  spatial_relation = reader.read_string("SpatialRelation", true);
  query_geometry.read(reader);
  if (!reader.is_element_name_equals(Xml_types::SYNC_DATASETS))
    throw_bad_xml();
  // The document is the whole list: a definition read twice must not hold
  // its datasets twice.
  sync_datasets.clear();
  if (reader.move_to_inner()) {
    do {
      if (!reader.is_element_name_equals(Xml_types::SYNC_DATASET))
        break;
      Sync_dataset_definition dataset;
      dataset.read_(reader);
      dataset.clear_change_tracking_();
      sync_datasets.push_back(std::move(dataset));
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  reader.move_out_of_inner();
}

void Sync_replica_definition::alter_sync_dataset(const Sync_dataset_definition& dataset)
{
  const auto found = find_by_name(sync_datasets, dataset.get_name());
  if (found == sync_datasets.end())
    throw Replica_does_not_exist_exception("", component);
  *found = dataset;
}

void Sync_replica_definition::alter_sync_dataset(
    const std::string& name, const std::function<void(Sync_dataset_definition&)>& change)
{
  const auto found = find_by_name(sync_datasets, name);
  if (found == sync_datasets.end())
    throw Replica_does_not_exist_exception("", component);
  change(*found);
}

bool Sync_replica_definition::operator==(const Sync_replica_definition& other) const
{
  return names_equal(get_name(), other.get_name()) && get_dataset_id() == other.get_dataset_id() &&
         owner == other.owner && service_name == other.service_name &&
         spatial_relation == other.spatial_relation && replica_id == other.replica_id &&
         replica_client_upload_gen == other.replica_client_upload_gen &&
         replica_client_acknowledge_upload_gen == other.replica_client_acknowledge_upload_gen &&
         replica_client_download_gen == other.replica_client_download_gen &&
         replica_server_gen == other.replica_server_gen &&
         returns_attachments == other.returns_attachments && sync_model == other.sync_model &&
         direction == other.direction && creation_date == other.creation_date &&
         last_sync_date == other.last_sync_date && query_geometry == other.query_geometry &&
         sync_datasets == other.sync_datasets;
}

// Names.

Name_equals::Name_equals(const std::string& name) : name_(unquote_name(name)) {}

bool Name_equals::operator()(const Sync_dataset_definition& dataset) const
{
  // A sync round looks every table up by name among the replica's
  // datasets: names without quotes, nearly all of them, are compared where
  // they stand instead of copied first.
  const std::string& name = dataset.get_name();
  if (!is_quoted_name(name))
    return names_equal(name, name_);
  return names_equal(unquote_name(name), name_);
}

std::vector<Sync_dataset_definition>::iterator
find_by_name(std::vector<Sync_dataset_definition>& datasets, const std::string& name)
{
  return std::find_if(datasets.begin(), datasets.end(), Name_equals(name));
}

std::string strip_service_credentials(const std::string& url)
{
  std::string result = url;
  // User information: between "//" and the first "@" of the authority.
  const std::size_t scheme = result.find("://");
  if (scheme != std::string::npos) {
    const std::size_t authority = scheme + 3;
    const std::size_t authority_end = result.find_first_of("/?#", authority);
    const std::size_t at = result.rfind(
        '@', authority_end == std::string::npos ? std::string::npos : authority_end - 1);
    if (at != std::string::npos && at >= authority)
      result.erase(authority, at + 1 - authority);
  }
  // Token parameters of the query, whatever their letter case.
  const std::size_t query = result.find('?');
  if (query == std::string::npos)
    return result;
  const std::size_t fragment = result.find('#', query);
  const std::string head = result.substr(0, query);
  const std::string tail = fragment == std::string::npos ? "" : result.substr(fragment);
  const std::string parameters = result.substr(
      query + 1, (fragment == std::string::npos ? result.size() : fragment) - query - 1);
  std::string kept;
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t end = parameters.find('&', start);
    if (end == std::string::npos)
      end = parameters.size();
    const std::string parameter = parameters.substr(start, end - start);
    const std::string key = parameter.substr(0, parameter.find('='));
    if (!parameter.empty() && !names_equal(key, "token")) {
      if (!kept.empty())
        kept += '&';
      kept += parameter;
    }
    start = end + 1;
  }
  return kept.empty() ? head + tail : head + '?' + kept + tail;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
