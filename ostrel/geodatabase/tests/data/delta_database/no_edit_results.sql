-- A delta without the optional edit-results table: a download, or an
-- upload before the service answered.
DROP TABLE GDB_DataChangesEditResults;
INSERT INTO GDB_DataChanges (ReplicaGUID, ServerGen) VALUES
  ('{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}', '12');
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES ('Parcels', 1, 0, '12');
