// The item model of the geodatabase catalog: the kinds of item a catalog
// holds and the kinds of relationship between them, the fixed GUIDs the
// catalog stores for both, the references by which callers name items, and
// the bases of opened items and of item definitions.
//
// Item definitions are plain values copied between the layers. A rename is
// remembered (the previous name) until the catalog has stored it, because
// the catalog finds the stored row by the old name. Copies are new values:
// they carry no rename, so a copy can never rename the row of its source.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Database;
class Xml_reader;
class Xml_writer;

enum class Item_type : std::int32_t {
  unknown_item_type = 0,
  workspace_item_type = 1,
  table_item_type = 2,
  // Any domain; only used to query.
  domain_item_type = 3,
  range_domain_item_type = 4,
  coded_value_domain_item_type = 5,
  relationship_class_item_type = 6,
  network_dataset_item_type = 7,
  folder_item_type = 8,
  historical_marker_item_type = 9,
  sync_replica_item_type = 10,
  sync_dataset_item_type = 11,
  // Tile content of a GeoPackage; the catalog tables have no type for it.
  tiles_item_type = 12
};

enum class Relationship_type : std::int32_t {
  unknown_relationship_type = 0,
  datasets_related_through = 1,
  domain_in_dataset = 2,
  dataset_in_folder = 3,
  sync_dataset_in_sync_replica = 4,
  dataset_of_sync_dataset = 5
};

// An item as the catalog is asked about it; the name is unqualified.
struct Catalog_item_reference {
  Item_type type = Item_type::unknown_item_type;
  std::string name;

  bool operator==(const Catalog_item_reference& other) const
  {
    return type == other.type && name == other.name;
  }
  bool operator!=(const Catalog_item_reference& other) const { return !(*this == other); }
};

// One item at the other end of a catalog relationship.
struct Catalog_relationship_reference {
  Catalog_item_reference item;
  Relationship_type type = Relationship_type::unknown_relationship_type;

  bool operator==(const Catalog_relationship_reference& other) const
  {
    return item == other.item && type == other.type;
  }
  bool operator!=(const Catalog_relationship_reference& other) const { return !(*this == other); }
};

// Base of the items a database opens (tables, relationship classes,
// network datasets).
class Item {
public:
  Item() = default;
  Item(Item&&) noexcept {}
  virtual ~Item() = default;
  virtual Item_type get_item_type() const = 0;
};

// Base of every item schema. The dataset id is the item's row in the
// catalog, -1 until the definition has been read from or stored into one.
class Item_definition {
public:
  Item_definition() = default;
  explicit Item_definition(const std::string& name) : name_(name) {}
  // A copy is not renamed, whatever its source was.
  Item_definition(const Item_definition& other)
      : dataset_id_(other.dataset_id_), name_(other.name_), change_tracked_(other.change_tracked_)
  {
  }
  Item_definition(Item_definition&& other) noexcept
      : dataset_id_(other.dataset_id_), name_(std::move(other.name_)),
        change_tracked_(other.change_tracked_)
  {
  }
  virtual ~Item_definition() = default;

  virtual Item_type get_item_type() const = 0;
  // Remembers the current name as the previous one on every call.
  virtual void set_name(const std::string& name);
  // The item's document; with_namespaces declares the document namespaces
  // on the root, as a document stored on its own needs.
  virtual void write_(Xml_writer& writer, bool with_namespaces) const = 0;
  virtual void read_(Xml_reader& reader) = 0;
  // The values the catalog writes into the item's row beside the document.
  virtual void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1,
                                           int& dataset_subtype2, std::string& dataset_info1,
                                           std::string& dataset_info2, std::string& text1,
                                           std::string& text2, int& properties) const = 0;

  long long get_dataset_id() const { return dataset_id_; }
  void set_dataset_id_(long long id) { dataset_id_ = id; }
  const std::string& get_name() const { return name_; }
  bool get_change_tracked() const { return change_tracked_; }
  void set_change_tracked(bool tracked) { change_tracked_ = tracked; }
  // The name the catalog knows the item by: the previous name while a
  // rename is pending, else the current one.
  const std::string& get_original_name_() const
  {
    return previous_name_.empty() ? name_ : previous_name_;
  }
  void clear_change_tracking_() { previous_name_.clear(); }

protected:
  // For the kinds' assignments: the name, dataset id and change tracking
  // are taken, and an assigned name is not a rename (a pending rename of
  // the target stays).
  Item_definition& operator=(const Item_definition& other)
  {
    dataset_id_ = other.dataset_id_;
    name_ = other.name_;
    change_tracked_ = other.change_tracked_;
    return *this;
  }
  Item_definition& operator=(Item_definition&& other) noexcept
  {
    dataset_id_ = other.dataset_id_;
    name_ = std::move(other.name_);
    change_tracked_ = other.change_tracked_;
    return *this;
  }
  void assign_name_(const std::string& name) { name_ = name; }

private:
  long long dataset_id_ = -1;
  std::string name_;
  std::string previous_name_;
  bool change_tracked_ = false;
};

// Dataset ids match when equal or when either is -1 (not yet stored).
inline bool equal_dsid(long long first, long long second)
{
  return first == second || first == -1 || second == -1;
}

// The GUIDs stored in GDB_Items.Type for a kind, in the catalog's query
// order; empty for kinds the catalog has no type for.
std::vector<boost::uuids::uuid> map_type_to_guid(const Item_type& type);
// unknown_item_type for every GUID without a kind of its own here (the sync
// replica and sync dataset types among them: they are read by name).
Item_type map_guid_to_type(const boost::uuids::uuid& guid);
// The nil GUID outside the known kinds.
boost::uuids::uuid map_relationship_type_to_guid(const Relationship_type& type);
Relationship_type map_guid_to_relationship_type(const boost::uuids::uuid& guid);

// The name under which GDB_Items stores an item: "main." and the name
// (quoted only when required) for tables, relationship classes and network
// datasets, the plain name for the rest.
std::string qualified_catalog_name(Item_type type, const std::string& name);

// The rows a new geodatabase receives in GDB_ItemTypes and
// GDB_ItemRelationshipTypes, in their stored order (ObjectIDs from 1).
// Parents, origins and destinations are indexes into the item type rows;
// the root row has no parent (-1).
struct Item_type_row {
  const char* name;
  boost::uuids::uuid uuid;
  int parent;
};
struct Relationship_type_row {
  const char* name;
  boost::uuids::uuid uuid;
  int origin;
  int destination;
  bool is_containment;
};
const std::vector<Item_type_row>& item_type_rows();
const std::vector<Relationship_type_row>& relationship_type_rows();

// Fill the two type tables of a new geodatabase and advance their row-id
// generators past the rows written. Storage errors pass on.
void insert_item_types(Database* database);
void insert_relationship_types(Database* database);

} // namespace Geodatabase
} // namespace Wexo_ostrel
