-- A changed dataset of type 5, which names no kind of dataset (1, 2, 3
-- and 7 do).
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES ('Parcels', 5, 0, '1');
