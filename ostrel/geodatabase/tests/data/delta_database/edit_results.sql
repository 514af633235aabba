-- Edit results of an upload as the service returns them: one success, a
-- result for layer 9 that the delta does not hold, an attachment failure
-- and a failure whose success flag is neither 0 nor 1. The service's
-- results table carries ObjectType (1 for an attachment) after the columns
-- of the system table.
ALTER TABLE GDB_DataChangesEditResults ADD COLUMN ObjectType int32;
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES
  ('main.Parcels', 2, 0, '5'),
  ('Parcels__ATTACH', 7, 0, '5');
INSERT INTO GDB_DataChangesEditResults
  (ObjectId, ObjectGuid, Success, Code, Description, ChangeType, SyncedLayerId, ObjectType) VALUES
  (1, '{00000000-0000-4000-8000-000000000001}', 1, 0, '', 1, 0, 0),
  (2, '{00000000-0000-4000-8000-000000000002}', 0, 1000, 'refused', 2, 9, 0),
  (3, '{00000000-0000-4000-8000-000000000003}', 0, 1001, 'too big', 1, 0, 1),
  (4, '{00000000-0000-4000-8000-000000000004}', 2, 1002, 'odd', 3, 0, 0);
