// The statements of the delta system tables. The CREATE texts are kept in
// each file's schema, so they must stay exactly as they are, blanks included.
#pragma once

namespace Wexo_ostrel {
namespace Geodatabase {
namespace Delta_statements {

// SQLite goes by the declared type names only for affinity: int16 and int32 give INTEGER, uuidtext
// gives TEXT, realdate gives REAL, and the length in TEXT(255) is not enforced. Many blanks sit at
// the joins between the literals, so rewrapping the lines can change the stored text.
constexpr const char* create_data_changes =
    "CREATE TABLE GDB_DataChanges                          (ID                    INTEGER PRIMARY "
    "KEY AUTOINCREMENT,                          ParentConnectionInfo   TEXT(255),                 "
    "         ParentID               int32,                          ReplicaGUID            "
    "uuidtext,                          ReplicaModelType       int32,                          "
    "Major                  int32,                          Minor                  int32,          "
    "                Bugfix                 int32,                          SourceGenStart         "
    "int32,                          SourceGenEnd           int32,                          "
    "TargetGen              int32,                          ReplicaState           int16,          "
    "                MessageType            int16,                          SourceMyTime           "
    "realdate,                          ServerGen              TEXT(20));";
// Name and Type refuse NULL; insert_dataset binds both and leaves ParentDB, ParentOwner and TopoID
// NULL.
constexpr const char* create_data_changes_datasets =
    "CREATE TABLE GDB_DataChangesDatasets                          (ID                    INTEGER "
    "PRIMARY KEY AUTOINCREMENT,                          ParentDB               TEXT(255),         "
    "                 ParentOwner            TEXT(255),                          Name              "
    "     TEXT(255) NOT NULL,                          Type                   int16 NOT NULL,      "
    "                    TopoID                 int32,                          LayerID            "
    "    int32,                          ServerGen              TEXT(20));";
// This layout has no ObjectType column, so edit_object_type_column finds no row for a table
// created from it.
constexpr const char* create_data_changes_edit_results =
    "CREATE TABLE GDB_DataChangesEditResults                         (ID                     "
    "INTEGER PRIMARY KEY AUTOINCREMENT,                         ObjectId                int64,     "
    "                    ObjectGuid              uuidtext,                         Success         "
    "        int32,                         Code                    int32,                         "
    "Description             TEXT(255),                         ChangeType              int32,     "
    "                    SyncedLayerId           int32);";
// RecordsetClassID holds a GDB_Items rowid, as the join in delta_tables shows. No foreign key is
// declared, so SQLite does not check either reference.
constexpr const char* create_data_changes_deltas =
    "CREATE TABLE GDB_DataChangesDeltas                          (ID                    INTEGER "
    "PRIMARY KEY AUTOINCREMENT,                          RecordsetClassID       int32 NOT NULL,    "
    "                      ChangeType             int16 NOT NULL,                          "
    "ChangedDatasetID       int32 NOT NULL);";
// ID is left out so that SQLite assigns it; the other unnamed columns stay NULL.
constexpr const char* insert_data_changes =
    "insert into GDB_DataChanges                                              (ReplicaGUID, "
    "ServerGen) values(?, ?);";
constexpr const char* insert_dataset =
    "insert into GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) values(?, ?, ?, ?);";
// Both type parameters may match; a caller with a single type can bind it twice.
constexpr const char* delta_rowid =
    "SELECT rowid as rowid FROM GDB_Items WHERE Name = ? and Type IN (?,?);";
// Binds the item's rowid, the change type and the dataset's ID in that order; a NULL in any of
// them fails the insert.
constexpr const char* insert_delta = "insert into GDB_DataChangesDeltas (RecordsetClassID, "
                                     "ChangeType, ChangedDatasetID) values(?,?,?)";
// The GUID is compared as text, byte for byte, so it must be bound in the same case and bracing as
// insert_data_changes stored it. No row and a row with a NULL ServerGen are different answers.
constexpr const char* server_gen = "SELECT ServerGen from GDB_DataChanges                          "
                                   "               WHERE ReplicaGUID = ?;";
constexpr const char* changed =
    "select ID, Name, Type, LayerID, ServerGen from GDB_DataChangesDatasets";
// One row per delta table of the dataset bound as the single parameter. Entries whose item is gone
// drop out: with classes 17 and 18 recorded for dataset 3 but only rowid 17 in GDB_Items, one row
// comes back.
constexpr const char* delta_tables =
    "SELECT A.Name as Name, B.ChangeType as ChangeType                                        FROM "
    "(SELECT ChangeType, RecordsetClassID                                               FROM "
    "GDB_DataChangesDeltas                                               WHERE ChangedDatasetID = "
    "?                                               AND RecordsetClassID in (                     "
    "                               SELECT rowid FROM GDB_Items)) B                                "
    "         JOIN GDB_Items A                                         ON A.rowid = "
    "B.RecordsetClassID;";
// Table names ignore case in SQLite but = on text does not, hence the collation.
constexpr const char* edit_table = "select 1 from sqlite_master where type = 'table' and name = "
                                   "'GDB_DataChangesEditResults' collate nocase";
// A missing table also gives no row here, not an error; only edit_table tells the two cases apart.
constexpr const char* edit_object_type_column =
    "select 1 from pragma_table_info('GDB_DataChangesEditResults') where name = 'ObjectType' "
    "collate nocase";

} // namespace Delta_statements
} // namespace Geodatabase
} // namespace Wexo_ostrel
