-- Server generations that are no decimal numbers: a changed dataset's
-- "x12" and the replica row's "seven".
INSERT INTO GDB_DataChanges (ReplicaGUID, ServerGen) VALUES
  ('{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}', 'seven');
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES ('Parcels', 1, 0, 'x12');
