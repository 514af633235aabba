// The sync replica a geodatabase holds when it was taken offline from a
// feature service (or made as a local replica), and its replicated
// datasets: plain values with their catalog documents. The catalog stores
// the replica as one item and every dataset as an item of its own, related
// to the replica and to the table or relationship class it stands for.
//
// Generations: the server generation is the service's number; the three
// client values are moments in milliseconds since the Unix epoch, 0 for
// never. Names are matched as the catalog matches them: one level of
// quotes removed, ASCII letters without regard to case.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/query_geometry.h"

#include "common/date_time.h"

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

enum class Sync_direction : std::int32_t {
  bidirectional = 0,
  upload = 1,
  download = 2,
  snapshot = 3,
  none = 4
};

enum class Sync_model : std::int32_t { per_replica = 0, per_layer = 1 };

// The name of the replica a database keeps for its own offline edits.
extern const char local_replica_name[];

// The document texts; Common::Internal_error_exception for a value or text
// outside the five (texts compare with case).
const char* sync_direction_text(Sync_direction direction);
Sync_direction sync_direction_from_text(const std::string& text);

constexpr const char* dataset_type_table = "wexoDTTable";
constexpr const char* dataset_type_feature_class = "wexoDTFeatureClass";
constexpr const char* dataset_type_relationship_class = "wexoDTRelationshipClass";

class Sync_dataset_definition : public Item_definition {
public:
  Sync_dataset_definition() = default;
  Sync_dataset_definition(const Sync_dataset_definition&) = default;
  Sync_dataset_definition(Sync_dataset_definition&&) = default;
  Sync_dataset_definition& operator=(const Sync_dataset_definition&) = default;
  Sync_dataset_definition& operator=(Sync_dataset_definition&&) = default;

  // The entry a local replica makes for one of its items: a table (as a
  // relationship class when type says so) or a relationship class.
  // Common::Not_implemented_exception for any other item.
  static Sync_dataset_definition create_local_replica_dataset(const Item_definition& item,
                                                              Item_type type);

  Item_type get_item_type() const override { return Item_type::sync_dataset_item_type; }
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  void read_(Xml_reader& reader) override;
  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;

  // The kind of the replicated item: tables and feature classes are table
  // items. Common::Not_implemented_exception for any other dataset type.
  Item_type get_dataset_type() const;

  // Every member and the name, names without regard to case.
  bool operator==(const Sync_dataset_definition& other) const;
  bool operator!=(const Sync_dataset_definition& other) const { return !(*this == other); }

  std::string layer_name;
  std::string where_clause;
  std::string dataset_type;
  std::string rel_extract_direction;
  std::string query_option;
  std::int64_t layer_id = -1;
  std::int64_t replica_server_gen = 0;
  std::int64_t replica_client_upload_gen = 0;
  std::int64_t replica_client_acknowledge_upload_gen = 0;
  std::int64_t replica_client_download_gen = 0;
  bool include_related = true;
  bool use_geometry = true;
  bool is_attachment = false;
  bool has_attachments = false;
  Sync_direction direction = Sync_direction::bidirectional;
};

class Sync_replica_definition : public Item_definition {
public:
  Sync_replica_definition() = default;
  Sync_replica_definition(const Sync_replica_definition&) = default;
  // The name is given through set_name, so the target's current name
  // becomes its previous one; every member is copied.
  Sync_replica_definition& operator=(const Sync_replica_definition& other);

  Item_type get_item_type() const override { return Item_type::sync_replica_item_type; }
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  // The dataset list is replaced by the document's, never appended to.
  void read_(Xml_reader& reader) override;
  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;

  // The entry of the same name takes the argument's name, id and members.
  // Replica_does_not_exist_exception when no entry has the name.
  void alter_sync_dataset(const Sync_dataset_definition& dataset);
  void alter_sync_dataset(const std::string& name,
                          const std::function<void(Sync_dataset_definition&)>& change);

  // Every member, the datasets in order; names without regard to case.
  bool operator==(const Sync_replica_definition& other) const;
  bool operator!=(const Sync_replica_definition& other) const { return !(*this == other); }

  std::string owner;
  std::string service_name;
  std::string spatial_relation;
  boost::uuids::uuid replica_id{};
  std::int64_t replica_client_upload_gen = 0;
  std::int64_t replica_client_acknowledge_upload_gen = 0;
  std::int64_t replica_client_download_gen = 0;
  std::int64_t replica_server_gen = 0;
  bool returns_attachments = true;
  Sync_model sync_model = Sync_model::per_replica;
  Sync_direction direction = Sync_direction::bidirectional;
  Common::Date_time creation_date;
  Common::Date_time last_sync_date;
  Query_geometry query_geometry;
  std::vector<Sync_dataset_definition> sync_datasets;
};

// Matches an entry by name: the entry's name unquoted, ASCII letters
// without regard to case, against the held name (itself unquoted).
class Name_equals {
public:
  explicit Name_equals(const std::string& name);
  bool operator()(const Sync_dataset_definition& dataset) const;

private:
  std::string name_;
};

std::vector<Sync_dataset_definition>::iterator
find_by_name(std::vector<Sync_dataset_definition>& datasets, const std::string& name);

// The service address as a replica document may keep it: user information
// and any token parameter of the query removed, since the document is
// stored in the clear and copied with the file.
std::string strip_service_credentials(const std::string& url);

} // namespace Geodatabase
} // namespace Wexo_ostrel
