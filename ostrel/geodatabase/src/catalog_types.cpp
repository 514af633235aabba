// The catalog's fixed type tables and the mappings between item and
// relationship kinds and their GUIDs. The tables are file-format data: a
// geodatabase written here must carry exactly these rows, in this order,
// so the rows are kept as one literal table each and everything else (the
// mappings, the inserts) reads them from there.
#include "geodatabase/catalog_types.h"

#include "geodatabase/database.h"
#include "geodatabase/gdb_utility.h"

#include <boost/uuid/nil_generator.hpp>

#include <algorithm>
#include <cstddef>

namespace Wexo_ostrel {
namespace Geodatabase {

// Remembers one step back only: after the names A, B and C the previous name is B. Setting the
// current name again makes both the same.
void Item_definition::set_name(const std::string& name)
{
  // Has to come before the assignment below, which overwrites the name being saved.
  previous_name_ = name_;
  name_ = name;
}

namespace {

// Indexes of the item type rows the mappings and relationship rows name.
enum Row : int {
  // Each value is the zero-based position of a row in item_type_texts, and nothing checks the two
  // against each other. Numbers left out, such as 4 and 10 to 12, belong to rows no code here
  // refers to by name. A row inserted in the middle of the table shifts all values after it.
  item = 0,
  folder = 1,
  resource = 2,
  dataset = 3,
  abstract_table = 5,
  relationship_class = 6,
  feature_dataset = 7,
  geometric_network = 8,
  topology = 9,
  workspace = 13,
  extension_dataset = 15,
  domain = 16,
  replica = 17,
  replica_dataset = 18,
  historical_marker = 19,
  sync_replica = 20,
  sync_dataset = 21,
  table = 22,
  feature_class = 23,
  network_dataset = 26,
  terrain = 27,
  parcel_fabric = 28,
  representation_class = 29,
  range_domain = 32,
  coded_value_domain = 33
};

// A row as written in the source. The GUID stays text here and is parsed once, when item_type_rows
// builds the rows the rest of the code uses.
struct Item_type_text {
  const char* name;
  const char* uuid;
  // Position of the parent's row in the same table, or -1 for the root, which has none.
  int parent;
};

// The order is both the order of insertion and the meaning of the Row values. Parents lead up to
// the root: Feature Class (23) to AbstractTable (5), Dataset (3), Resource (2) and Item (0). Each
// parent stands before its children, so a parent's row is already in the file when a child's is
// inserted.
const Item_type_text item_type_texts[] = {
    {"Item", "{8405ADD5-8DF8-4227-8FAC-3FCADE073386}", -1},
    {"Folder", "{F3783E6F-65CA-4514-8315-CE3985DAD3B1}", item},
    {"Resource", "{FFD09C28-FE70-4E25-907C-AF8E8A5EC5F3}", item},
    {"Dataset", "{28DA9E89-FF80-4D6D-8926-4EE2B161677D}", resource},
    {"Tin", "{FBDD7DD6-4A25-40B7-9A1A-ECC3D1172447}", dataset},
    {"AbstractTable", "{D4912162-3413-476E-9DA4-2AEFBBC16939}", dataset},
    {"Relationship Class", "{B606A7E1-FA5B-439C-849C-6E9C2481537B}", dataset},
    {"Feature Dataset", "{74737149-DCB5-4257-8904-B9724E32A530}", dataset},
    {"Geometric Network", "{73718A66-AFB9-4B88-A551-CFFA0AE12620}", dataset},
    {"Topology", "{767152D3-ED66-4325-8774-420D46674E07}", dataset},
    {"Survey Dataset", "{E6302665-416B-44FA-BE33-4E15916BA101}", dataset},
    {"Schematic Dataset", "{D5A40288-029E-4766-8C81-DE3F61129371}", dataset},
    {"Toolbox", "{DB1B697A-3BB6-426A-98A2-6EE7A4C6AED3}", dataset},
    {"Workspace", "{C673FE0F-7280-404F-8532-20755DD8FC06}", dataset},
    {"Workspace Extension", "{DC9EF677-1AA3-45A7-8ACD-303A5202D0DC}", dataset},
    {"Extension Dataset", "{77292603-930F-475D-AE4F-B8970F42F394}", dataset},
    {"Domain", "{8637F1ED-8C04-4866-A44A-1CB8288B3C63}", dataset},
    {"Replica", "{4ED4A58E-621F-4043-95ED-850FBA45FCBC}", dataset},
    {"Replica Dataset", "{D98421EB-D582-4713-9484-43304D0810F6}", dataset},
    {"Historical Marker", "{DC64B6E4-DC0F-43BD-B4F5-F22385DCF055}", dataset},
    {"Sync Replica", "{5B966567-FB87-4DDE-938B-B4B37423539D}", dataset},
    {"Sync Dataset", "{D86502F9-9758-45C6-9D23-6DD1A0107B47}", dataset},
    {"Table", "{CD06BC3B-789D-4C51-AAFA-A467912B8965}", abstract_table},
    {"Feature Class", "{70737809-852C-4A03-9E22-2CECEA5B9BFA}", abstract_table},
    {"Raster Dataset", "{5ED667A3-9CA9-44A2-8029-D95BF23704B9}", abstract_table},
    {"Raster Catalog", "{35B601F7-45CE-4AFF-ADB7-7702D3839B12}", abstract_table},
    {"Network Dataset", "{7771FC7D-A38B-4FD3-8225-639D17E9A131}", extension_dataset},
    {"Terrain", "{76357537-3364-48AF-A4BE-783C7C28B5CB}", extension_dataset},
    {"Parcel Fabric", "{A3803369-5FC2-4963-BAE0-13EFFC09DD73}", extension_dataset},
    {"Representation Class", "{A300008D-0CEA-4F6A-9DFA-46AF829A3DF2}", extension_dataset},
    {"Catalog Dataset", "{787BEA35-4A86-494F-BB48-500B96145B58}", extension_dataset},
    {"Mosaic Dataset", "{F8413DCB-2248-4935-BFE9-315F397E5110}", extension_dataset},
    {"Range Domain", "{C29DA988-8C3E-45F7-8B5C-18E51EE7BEB4}", domain},
    {"Coded Value Domain", "{8C368B12-A12E-4C7E-9638-C9C64E69E98F}", domain},
};

// The source form of a relationship type. Its two ends are positions in item_type_texts, not in
// this table, and become GUIDs only when the rows are inserted.
struct Relationship_type_text {
  const char* name;
  const char* uuid;
  int origin;
  int destination;
  bool is_containment;
};

// Positions count here too: relationship_kind_rows below picks five of these rows by bare number,
// for instance 5 for DatasetsRelatedThrough and 16 for SyncDatasetInSyncReplica. A new row
// anywhere but at the end means adjusting those numbers.
const Relationship_type_text relationship_type_texts[] = {
    {"FolderInFolder", "{0D10B3A7-2F64-45E6-B7AC-2FC27BF2133C}", folder, folder, true},
    {"ItemInFolder", "{5DD0C1AF-CB3D-4FEA-8C51-CB3BA8D77CDB}", folder, item, true},
    {"DatasetInFeatureDataset", "{A1633A59-46BA-4448-8706-D8ABE2B2B02E}", feature_dataset, dataset,
     true},
    {"DatasetInFolder", "{DC78F1AB-34E4-43AC-BA47-1C4EABD0E7C7}", folder, dataset, true},
    {"DomainInDataset", "{17E08ADB-2B31-4DCD-8FDD-DF529E88F843}", dataset, domain, false},
    {"DatasetsRelatedThrough", "{725BADAB-3452-491B-A795-55F32D67229C}", dataset, dataset, false},
    {"FeatureClassInTopology", "{D088B110-190B-4229-BDF7-89FDDD14D1EA}", topology, feature_class,
     false},
    {"FeatureClassInGeometricNetwork", "{DC739A70-9B71-41E8-868C-008CF46F16D7}", geometric_network,
     feature_class, false},
    {"FeatureClassInNetworkDataset", "{B32B8563-0B96-4D32-92C4-086423AE9962}", network_dataset,
     feature_class, false},
    {"TableInNetworkDataset", "{908A4670-1111-48C6-8269-134FDD3FE617}", network_dataset, table,
     false},
    {"FeatureClassInTerrain", "{55D2F4DC-CB17-4E32-A8C7-47591E8C71DE}", terrain, feature_class,
     false},
    {"FeatureClassInParcelFabric", "{583A5BAA-3551-41AE-8AA8-1185719F3889}", parcel_fabric,
     feature_class, false},
    {"TableInParcelFabric", "{5F9085E0-788F-4354-AE3C-34C83A7EA784}", parcel_fabric, table, false},
    {"RepresentationOfFeatureClass", "{E79B44E3-F833-4B12-90A1-364EC4DDC43E}", feature_class,
     representation_class, false},
    {"ReplicaDatasetInReplica", "{8DB31AF1-DF7C-4632-AA10-3CC44B0C6914}", replica, replica_dataset,
     true},
    {"DatasetOfReplicaDataset", "{D022DE33-45BD-424C-88BF-5B1B6B957BD3}", replica_dataset, dataset,
     false},
    {"SyncDatasetInSyncReplica", "{CC28387C-441F-4D7C-A802-41A160317FE0}", sync_replica,
     sync_dataset, true},
    {"DatasetOfSyncDataset", "{79CC71C8-B7D9-4141-9014-B6373E236ABB}", sync_dataset, dataset,
     false},
};

// Relationship kinds 1 to 5 by their rows above.
const int relationship_kind_rows[] = {5, 4, 3, 16, 17};

// The row is not checked, and a negative one would turn into a huge index, so a caller holding a
// parent of -1 has to test for it first. The reference points into the static rows and stays valid
// for the rest of the program.
const boost::uuids::uuid& item_guid(int row)
{
  return item_type_rows()[static_cast<std::size_t>(row)].uuid;
}

// Item kinds 1 to 11 with their type rows, in query order.
struct Kind_rows {
  Item_type type;
  // The second place is filled with 0 when a kind has one row. Since 0 is also the row of Item,
  // only count tells whether it is meant.
  int rows[2];
  int count;
};

// The order inside rows is the order of the GUIDs that map_type_to_guid returns: Table before
// Feature Class, range before coded value. The two domain rows serve three kinds, the general
// domain and each special one.
const Kind_rows kind_rows[] = {
    {Item_type::workspace_item_type, {workspace, 0}, 1},
    {Item_type::table_item_type, {table, feature_class}, 2},
    {Item_type::domain_item_type, {range_domain, coded_value_domain}, 2},
    {Item_type::range_domain_item_type, {range_domain, 0}, 1},
    {Item_type::coded_value_domain_item_type, {coded_value_domain, 0}, 1},
    {Item_type::relationship_class_item_type, {relationship_class, 0}, 1},
    {Item_type::network_dataset_item_type, {network_dataset, 0}, 1},
    {Item_type::folder_item_type, {folder, 0}, 1},
    {Item_type::historical_marker_item_type, {historical_marker, 0}, 1},
    {Item_type::sync_replica_item_type, {sync_replica, 0}, 1},
    {Item_type::sync_dataset_item_type, {sync_dataset, 0}, 1},
};

// The kinds a stored type GUID is read back as.
const std::pair<int, Item_type> guid_kinds[] = {
    {table, Item_type::table_item_type},
    {feature_class, Item_type::table_item_type},
    {workspace, Item_type::workspace_item_type},
    {relationship_class, Item_type::relationship_class_item_type},
    {range_domain, Item_type::range_domain_item_type},
    {coded_value_domain, Item_type::coded_value_domain_item_type},
    {folder, Item_type::folder_item_type},
    {network_dataset, Item_type::network_dataset_item_type},
    {historical_marker, Item_type::historical_marker_item_type},
};

// Advances the row-id generator of a system table past its largest rowid.
void advance_row_id_generator(Database* database, const char* table)
{
  // SQL cannot take a table name as a parameter, so it is quoted into the FROM. The same plain
  // name is bound below as a value, to find the registration.
  const std::string quoted = quote_name(table);
  // The new base is one past the largest rowid: 35 after rowids 1 to 34, and 1 for an empty table,
  // where max gives NULL and ifnull makes it 0. For a table with no entry in GDB_TableRegistry the
  // inner select yields NULL, the comparison matches nothing and no generator moves. The other
  // generator columns are left as they are.
  Command update = database->create_command(
      "UPDATE GDB_RowIDGenerators SET base_id = (SELECT ifnull(max(rowid), 0) + 1 FROM " + quoted +
      ") WHERE registration_id = (SELECT registration_id FROM GDB_TableRegistry WHERE "
      "table_name = ? COLLATE NOCASE)");
  update.bind(1, std::string(table));
  update.execute();
}

} // namespace

// Builds the parsed rows on the first call and returns the same vector from then on; C++
// guarantees that concurrent first calls build it once. Being a function's static, it is ready
// even for a caller that runs during static initialization.
const std::vector<Item_type_row>& item_type_rows()
{
  static const std::vector<Item_type_row> rows = [] {
    std::vector<Item_type_row> made;
    // Copied one for one and in order, so a Row value finds the same type here as in the literal
    // table.
    for (const Item_type_text& text : item_type_texts)
      made.push_back({text.name, from_string(text.uuid), text.parent});
    return made;
  }();
  return rows;
}

// Built once like the item types. Origin and destination are still row numbers in the result, and
// a reader has to look them up in item_type_rows.
const std::vector<Relationship_type_row>& relationship_type_rows()
{
  static const std::vector<Relationship_type_row> rows = [] {
    std::vector<Relationship_type_row> made;
    for (const Relationship_type_text& text : relationship_type_texts)
      made.push_back(
          {text.name, from_string(text.uuid), text.origin, text.destination, text.is_containment});
    return made;
  }();
  return rows;
}

// Gives two GUIDs for tables and for domains in general, one for the other listed kinds, and an
// empty vector for a kind that kind_rows lacks. Callers have to allow for the empty result.
std::vector<boost::uuids::uuid> map_type_to_guid(const Item_type& type)
{
  for (const Kind_rows& kind : kind_rows)
    if (kind.type == type) {
      std::vector<boost::uuids::uuid> guids;
      for (int i = 0; i < kind.count; ++i)
        guids.push_back(item_guid(kind.rows[i]));
      return guids;
    }
  return {};
}

// Not a full inverse of map_type_to_guid. The Table and Feature Class GUIDs both come back as the
// table kind, and a domain's GUID comes back as range or coded value, never as the general domain
// kind. A GUID outside guid_kinds, those of sync replicas and sync datasets included, gives the
// unknown kind.
Item_type map_guid_to_type(const boost::uuids::uuid& guid)
{
  for (const auto& kind : guid_kinds)
    if (item_guid(kind.first) == guid)
      return kind.second;
  return Item_type::unknown_item_type;
}

// Goes through two tables: kind 1 takes entry 0 of relationship_kind_rows, which is 5, and row 5
// is DatasetsRelatedThrough. A kind outside 1 to 5 gets the nil GUID instead of an error.
boost::uuids::uuid map_relationship_type_to_guid(const Relationship_type& type)
{
  const int value = static_cast<int>(type);
  // Must precede the lookup, because value - 1 indexes a five-element array and an enum can hold
  // numbers outside its named kinds.
  if (value < 1 || value > 5)
    return boost::uuids::nil_uuid();
  return relationship_type_rows()[static_cast<std::size_t>(relationship_kind_rows[value - 1])].uuid;
}

// Tries the five kinds through the forward mapping, so the two directions cannot drift apart.
// Relationship types that have a row but no kind, such as FolderInFolder, come back as unknown,
// and so does the nil GUID.
Relationship_type map_guid_to_relationship_type(const boost::uuids::uuid& guid)
{
  for (int value = 1; value <= 5; ++value)
    if (map_relationship_type_to_guid(static_cast<Relationship_type>(value)) == guid)
      return static_cast<Relationship_type>(value);
  return Relationship_type::unknown_relationship_type;
}

// Kinds that fall to the default keep their name untouched. For the three listed ones the prefix
// is added without looking at the name, so it must come in bare: one that already starts with
// main. would get a second prefix.
std::string qualified_catalog_name(Item_type type, const std::string& name)
{
  switch (type) {
  case Item_type::table_item_type:
  case Item_type::relationship_class_item_type:
  case Item_type::network_dataset_item_type:
    return "main." + quote_only_if_required(name);
  default:
    return name;
  }
}

// Fills GDB_ItemTypes and then moves its row-id generator. The table has to exist already, as do
// GDB_RowIDGenerators and GDB_TableRegistry, which the last step reads. No transaction is started
// here; a caller that wants all the rows or none has to hold one.
void insert_item_types(Database* database)
{
  Command insert = database->create_command(
      "INSERT INTO GDB_ItemTypes (UUID,ParentTypeID,Name) VALUES (?, ?, ?)");
  const auto& rows = item_type_rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0)
      insert.clear_bindings();
    insert.bind(1, rows[i].uuid);
    // The test keeps the root's -1 away from item_guid, which would use it as an index. The nil
    // GUID stands in because the column does not accept NULL.
    insert.bind(2, rows[i].parent < 0 ? boost::uuids::nil_uuid() : item_guid(rows[i].parent));
    insert.bind(3, std::string(rows[i].name));
    insert.execute();
  }
  // Comes after the loop because it reads the largest rowid; run earlier, it would leave the
  // generator pointing at ids these rows then take.
  advance_row_id_generator(database, "GDB_ItemTypes");
}

// The same pattern for relationship types. The GUIDs of both ends come from the rows in memory,
// not from GDB_ItemTypes, so this does not depend on insert_item_types having run.
void insert_relationship_types(Database* database)
{
  Command insert = database->create_command(
      "INSERT INTO GDB_ItemRelationshipTypes "
      "(UUID,OrigItemTypeID,DestItemTypeID,Name,ForwardLabel,BackwardLabel,IsContainment) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  const auto& rows = relationship_type_rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0)
      insert.clear_bindings();
    // The parameters follow the column list of the insert. Origin comes before destination, and a
    // swap would go unnoticed because both are plain GUIDs.
    insert.bind(1, rows[i].uuid);
    insert.bind(2, item_guid(rows[i].origin));
    insert.bind(3, item_guid(rows[i].destination));
    insert.bind(4, std::string(rows[i].name));
    insert.bind(5, std::string());
    insert.bind(6, std::string());
    // The flag is stored as the number 1 or 0, to suit the int16 column IsContainment.
    insert.bind(7, rows[i].is_containment ? 1 : 0);
    insert.execute();
  }
  advance_row_id_generator(database, "GDB_ItemRelationshipTypes");
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
