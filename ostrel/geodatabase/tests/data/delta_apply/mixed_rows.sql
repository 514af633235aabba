-- A per-replica delta for Wells: an insert of a new row, an insert of a
-- row the replica holds (it updates that row), an update of a row the
-- replica does not hold (it is inserted), an update of a row, a delete of
-- a row with a local edit not yet uploaded (kept and reported) and a
-- delete of a row nobody has (nothing happens). Object ids of the delta
-- mean nothing to the replica.
INSERT INTO GDB_DataChanges (ReplicaGUID, ServerGen) VALUES
  ('{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}', '12');
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES ('Wells', 1, 0, '11');
INSERT INTO GDB_DataChangesDeltas (RecordsetClassID, ChangeType, ChangedDatasetID)
  SELECT rowid, 1, 1 FROM GDB_Items WHERE Name = 'main.T_1_inserts';
INSERT INTO GDB_DataChangesDeltas (RecordsetClassID, ChangeType, ChangedDatasetID)
  SELECT rowid, 2, 1 FROM GDB_Items WHERE Name = 'main.T_1_updates';
INSERT INTO GDB_DataChangesDeltas (RecordsetClassID, ChangeType, ChangedDatasetID)
  SELECT rowid, 3, 1 FROM GDB_Items WHERE Name = 'main.T_1_deletes';
INSERT INTO T_1_inserts VALUES
  (900, 'x', '{10000007-0000-4000-8000-000000000000}', 70),
  (2, 'a-server', '{10000001-0000-4000-8000-000000000000}', 11);
INSERT INTO T_1_updates VALUES
  (5, 'nine', '{10000009-0000-4000-8000-000000000000}', 99),
  (2, 'b-server', '{10000002-0000-4000-8000-000000000000}', 22);
INSERT INTO T_1_deletes VALUES
  (3, '{10000003-0000-4000-8000-000000000000}'),
  (4, '{10000042-0000-4000-8000-000000000000}');
