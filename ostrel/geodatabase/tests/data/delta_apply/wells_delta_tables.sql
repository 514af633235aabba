-- The delta tables of changed datasets as a service writes them into a
-- delta file: one SQLite table per kind, registered in the file's catalog
-- with its table document and column registry rows. This file creates the
-- tables of changed dataset 1 (the replica table Wells) and leaves two
-- templates in the temporary table delta_document for case scripts that
-- register more (@T stands for the table's name). Runs after
-- system_tables.sql.
CREATE TEMP TABLE delta_document (kind TEXT PRIMARY KEY, body TEXT NOT NULL);
INSERT INTO delta_document VALUES
  ('rows', '<DETableInfo xsi:type="typens:DETableInfo" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:typens="urn:wexo:gavlin:geodatabase:definitions:1.0"><CatalogPath>\main.@T</CatalogPath><Name>main.@T</Name><ChildrenExpanded>false</ChildrenExpanded><DatasetType>wexoDTTable</DatasetType><DSID>0</DSID><Versioned>false</Versioned><CanVersion>false</CanVersion><ConfigurationKeyword></ConfigurationKeyword><RequiredGeodatabaseClientVersion>10.0</RequiredGeodatabaseClientVersion><HasOID>true</HasOID><OIDFieldName>OBJECTID</OIDFieldName><GPFieldInfoExs xsi:type="typens:ArrayOfGPFieldInfoEx"><GPFieldInfoEx xsi:type="typens:GPFieldInfoEx"><Name>OBJECTID</Name><Alias></Alias><ModelName></ModelName><FieldType>wexoFieldTypeOID</FieldType><IsNullable>false</IsNullable><Required>true</Required><Editable>false</Editable></GPFieldInfoEx><GPFieldInfoEx xsi:type="typens:GPFieldInfoEx"><Name>NAME</Name><Alias></Alias><ModelName></ModelName><FieldType>wexoFieldTypeString</FieldType><IsNullable>true</IsNullable></GPFieldInfoEx><GPFieldInfoEx xsi:type="typens:GPFieldInfoEx"><Name>GlobalID</Name><Alias></Alias><ModelName></ModelName><FieldType>wexoFieldTypeGlobalID</FieldType><IsNullable>false</IsNullable><Editable>false</Editable></GPFieldInfoEx><GPFieldInfoEx xsi:type="typens:GPFieldInfoEx"><Name>Code</Name><Alias></Alias><ModelName></ModelName><FieldType>wexoFieldTypeInteger</FieldType><IsNullable>false</IsNullable></GPFieldInfoEx></GPFieldInfoExs><CLSID>{7A566981-C114-11D2-8A28-006097AFF44E}</CLSID><EXTCLSID></EXTCLSID><RelationshipClassNames xsi:type="typens:Names"></RelationshipClassNames><AliasName></AliasName><ModelName></ModelName><HasGlobalID>true</HasGlobalID><GlobalIDFieldName>GlobalID</GlobalIDFieldName><RasterFieldName></RasterFieldName><ExtensionProperties xsi:type="typens:PropertySet"><PropertyArray xsi:type="typens:ArrayOfPropertySetProperty"/></ExtensionProperties><ControllerMemberships xsi:type="typens:ArrayOfControllerMembership"></ControllerMemberships><EditorTrackingEnabled>false</EditorTrackingEnabled><CreatorFieldName></CreatorFieldName><CreatedAtFieldName></CreatedAtFieldName><EditorFieldName></EditorFieldName><EditedAtFieldName></EditedAtFieldName><IsTimeInUTC>true</IsTimeInUTC><ChangeTracked>false</ChangeTracked></DETableInfo>'),
  ('keys', '<DETableInfo xsi:type="typens:DETableInfo" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:typens="urn:wexo:gavlin:geodatabase:definitions:1.0"><CatalogPath>\main.@T</CatalogPath><Name>main.@T</Name><ChildrenExpanded>false</ChildrenExpanded><DatasetType>wexoDTTable</DatasetType><DSID>0</DSID><Versioned>false</Versioned><CanVersion>false</CanVersion><ConfigurationKeyword></ConfigurationKeyword><RequiredGeodatabaseClientVersion>10.0</RequiredGeodatabaseClientVersion><HasOID>true</HasOID><OIDFieldName>OBJECTID</OIDFieldName><GPFieldInfoExs xsi:type="typens:ArrayOfGPFieldInfoEx"><GPFieldInfoEx xsi:type="typens:GPFieldInfoEx"><Name>OBJECTID</Name><Alias></Alias><ModelName></ModelName><FieldType>wexoFieldTypeOID</FieldType><IsNullable>false</IsNullable><Required>true</Required><Editable>false</Editable></GPFieldInfoEx><GPFieldInfoEx xsi:type="typens:GPFieldInfoEx"><Name>GlobalID</Name><Alias></Alias><ModelName></ModelName><FieldType>wexoFieldTypeGlobalID</FieldType><IsNullable>false</IsNullable><Editable>false</Editable></GPFieldInfoEx></GPFieldInfoExs><CLSID>{7A566981-C114-11D2-8A28-006097AFF44E}</CLSID><EXTCLSID></EXTCLSID><RelationshipClassNames xsi:type="typens:Names"></RelationshipClassNames><AliasName></AliasName><ModelName></ModelName><HasGlobalID>true</HasGlobalID><GlobalIDFieldName>GlobalID</GlobalIDFieldName><RasterFieldName></RasterFieldName><ExtensionProperties xsi:type="typens:PropertySet"><PropertyArray xsi:type="typens:ArrayOfPropertySetProperty"/></ExtensionProperties><ControllerMemberships xsi:type="typens:ArrayOfControllerMembership"></ControllerMemberships><EditorTrackingEnabled>false</EditorTrackingEnabled><CreatorFieldName></CreatorFieldName><CreatedAtFieldName></CreatedAtFieldName><EditorFieldName></EditorFieldName><EditedAtFieldName></EditedAtFieldName><IsTimeInUTC>true</IsTimeInUTC><ChangeTracked>false</ChangeTracked></DETableInfo>');
CREATE TABLE T_1_inserts ("OBJECTID" integer primary key autoincrement, "NAME" text (50),
  "GlobalID" uuidtext unique not null, "Code" int32 not null);
CREATE TABLE T_1_updates ("OBJECTID" integer primary key autoincrement, "NAME" text (50),
  "GlobalID" uuidtext unique not null, "Code" int32 not null);
CREATE TABLE T_1_deletes ("OBJECTID" integer primary key autoincrement,
  "GlobalID" uuidtext unique not null);
CREATE TABLE T_1_data ("OBJECTID" integer primary key autoincrement, "NAME" text (50),
  "GlobalID" uuidtext unique not null, "Code" int32 not null);
-- Item type "Table"; the registry rows as the table is laid out.
INSERT INTO GDB_Items (UUID, Type, Name, PhysicalName, Path, Definition, Properties)
  SELECT item.uuid, '{CD06BC3B-789D-4C51-AAFA-A467912B8965}', 'main.' || item.name,
         upper('main.' || item.name), '\' || item.name, replace(d.body, '@T', item.name), 1
  FROM (SELECT '{5D0C1A01-0000-4000-8000-000000000001}' AS uuid, 'T_1_inserts' AS name, 'rows' AS kind
        UNION ALL SELECT '{5D0C1A01-0000-4000-8000-000000000002}', 'T_1_updates', 'rows'
        UNION ALL SELECT '{5D0C1A01-0000-4000-8000-000000000003}', 'T_1_deletes', 'keys'
        UNION ALL SELECT '{5D0C1A01-0000-4000-8000-000000000004}', 'T_1_data', 'rows') AS item
  JOIN delta_document AS d ON d.kind = item.kind;
INSERT INTO GDB_TableRegistry (table_name, rowid_column, object_flags, registration_date,
  minimum_id) VALUES
  ('T_1_inserts', 'OBJECTID', 3, 0, 1), ('T_1_updates', 'OBJECTID', 3, 0, 1),
  ('T_1_deletes', 'OBJECTID', 3, 0, 1), ('T_1_data', 'OBJECTID', 3, 0, 1);
INSERT INTO GDB_ColumnRegistry VALUES
  ('T_1_inserts', 'OBJECTID', 2, 0, NULL, NULL, 3, NULL),
  ('T_1_inserts', 'NAME', 5, 50, NULL, NULL, 4, NULL),
  ('T_1_inserts', 'GlobalID', 12, 38, NULL, NULL, 256, NULL),
  ('T_1_inserts', 'Code', 2, 0, NULL, NULL, 0, NULL),
  ('T_1_updates', 'OBJECTID', 2, 0, NULL, NULL, 3, NULL),
  ('T_1_updates', 'NAME', 5, 50, NULL, NULL, 4, NULL),
  ('T_1_updates', 'GlobalID', 12, 38, NULL, NULL, 256, NULL),
  ('T_1_updates', 'Code', 2, 0, NULL, NULL, 0, NULL),
  ('T_1_deletes', 'OBJECTID', 2, 0, NULL, NULL, 3, NULL),
  ('T_1_deletes', 'GlobalID', 12, 38, NULL, NULL, 256, NULL),
  ('T_1_data', 'OBJECTID', 2, 0, NULL, NULL, 3, NULL),
  ('T_1_data', 'NAME', 5, 50, NULL, NULL, 4, NULL),
  ('T_1_data', 'GlobalID', 12, 38, NULL, NULL, 256, NULL),
  ('T_1_data', 'Code', 2, 0, NULL, NULL, 0, NULL);
