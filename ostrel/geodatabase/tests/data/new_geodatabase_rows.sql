select 'GDB_Layers', layer_id, description, table_name, spatial_column, eflags, layer_mask, minx, miny, maxx, maxy, minz, minm, maxz, maxm, minimum_id, srid, base_layer_id from GDB_Layers order by rowid;
select 'GDB_TableRegistry', registration_id, table_name, rowid_column, description, object_flags, minimum_id from GDB_TableRegistry order by rowid;
select 'GDB_ColumnRegistry', * from GDB_ColumnRegistry order by rowid;
select 'GDB_RowIDGenerators', * from GDB_RowIDGenerators order by rowid;
select 'GDB_ItemTypes', * from GDB_ItemTypes order by rowid;
select 'GDB_ItemRelationshipTypes', * from GDB_ItemRelationshipTypes order by rowid;
select 'GDB_ItemRelationships', * from GDB_ItemRelationships order by rowid;
select 'GDB_Version', * from GDB_Version order by rowid;
