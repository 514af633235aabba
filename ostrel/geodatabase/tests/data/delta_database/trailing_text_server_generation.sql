-- A changed dataset's server generation with a blank after its digits.
INSERT INTO GDB_DataChangesDatasets (Name, Type, LayerID, ServerGen) VALUES ('Parcels', 1, 0, '12 ');
