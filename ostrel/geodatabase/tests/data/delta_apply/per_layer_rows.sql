-- A per-layer delta over Wells, Pumps and Pipes (changed datasets 1 to 3,
-- layers 0 to 2), one new row each. The replica keeps no change tracking
-- on Pumps, so that table cannot be applied; the other two are, each with
-- its own server generation.
CREATE TABLE T_2_inserts ("OBJECTID" integer primary key autoincrement, "NAME" text (50),
  "GlobalID" uuidtext unique not null, "Code" int32 not null);
CREATE TABLE T_3_inserts ("OBJECTID" integer primary key autoincrement, "NAME" text (50),
  "GlobalID" uuidtext unique not null, "Code" int32 not null);
INSERT INTO GDB_Items (UUID, Type, Name, PhysicalName, Path, Definition, Properties)
  SELECT item.uuid, '{CD06BC3B-789D-4C51-AAFA-A467912B8965}', 'main.' || item.name,
         upper('main.' || item.name), '\' || item.name, replace(d.body, '@T', item.name), 1
  FROM (SELECT '{5D0C1A02-0000-4000-8000-000000000001}' AS uuid, 'T_2_inserts' AS name
        UNION ALL SELECT '{5D0C1A03-0000-4000-8000-000000000001}', 'T_3_inserts') AS item
  JOIN delta_document AS d ON d.kind = 'rows';
INSERT INTO GDB_TableRegistry (table_name, rowid_column, object_flags, registration_date,
  minimum_id) VALUES
  ('T_2_inserts', 'OBJECTID', 3, 0, 1), ('T_3_inserts', 'OBJECTID', 3, 0, 1);
INSERT INTO GDB_ColumnRegistry VALUES
  ('T_2_inserts', 'OBJECTID', 2, 0, NULL, NULL, 3, NULL),
  ('T_2_inserts', 'NAME', 5, 50, NULL, NULL, 4, NULL),
  ('T_2_inserts', 'GlobalID', 12, 38, NULL, NULL, 256, NULL),
  ('T_2_inserts', 'Code', 2, 0, NULL, NULL, 0, NULL),
  ('T_3_inserts', 'OBJECTID', 2, 0, NULL, NULL, 3, NULL),
  ('T_3_inserts', 'NAME', 5, 50, NULL, NULL, 4, NULL),
  ('T_3_inserts', 'GlobalID', 12, 38, NULL, NULL, 256, NULL),
  ('T_3_inserts', 'Code', 2, 0, NULL, NULL, 0, NULL);
INSERT INTO GDB_DataChanges (ReplicaGUID, ServerGen) VALUES
  ('{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}', '30');
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES
  ('Wells', 1, 0, '21'), ('Pumps', 1, 1, '22'), ('Pipes', 1, 2, '23');
INSERT INTO GDB_DataChangesDeltas (RecordsetClassID, ChangeType, ChangedDatasetID)
  SELECT rowid, 1, substr(Name, 8, 1) FROM GDB_Items
  WHERE Name IN ('main.T_1_inserts', 'main.T_2_inserts', 'main.T_3_inserts');
INSERT INTO T_1_inserts VALUES (1, 'new well', '{10000100-0000-4000-8000-000000000000}', 1);
INSERT INTO T_2_inserts VALUES (1, 'new pump', '{10000101-0000-4000-8000-000000000000}', 1);
INSERT INTO T_3_inserts VALUES (1, 'new pipe', '{10000102-0000-4000-8000-000000000000}', 1);
