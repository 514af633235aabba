-- A per-replica delta carrying a whole new copy of Wells: every row the
-- replica holds is replaced but the one with a local edit not yet
-- uploaded, which is kept and reported.
INSERT INTO GDB_DataChanges (ReplicaGUID, ServerGen) VALUES
  ('{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}', '13');
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES ('Wells', 1, 0, '13');
INSERT INTO GDB_DataChangesDeltas (RecordsetClassID, ChangeType, ChangedDatasetID)
  SELECT rowid, 4, 1 FROM GDB_Items WHERE Name = 'main.T_1_data';
INSERT INTO T_1_data VALUES
  (1, 's1', '{10000001-0000-4000-8000-000000000000}', 11),
  (2, 's3', '{10000003-0000-4000-8000-000000000000}', 33),
  (3, 's7', '{10000007-0000-4000-8000-000000000000}', 77);
