-- The QML feature table tests' queries, run by SQLite itself over the
-- rows of the geodatabase fixture (qt_api/gdb/tests/data/wells_rows.json,
-- the file the tests import), so that the expected object ids come from
-- SQLite's evaluation of the same where clauses. Run in this folder:
--   sqlite3 < wells_table_queries.sql > wells_table_query_ids.tsv
-- Each line: case, where clause, the matching object ids ascending.
CREATE TABLE wells AS
  SELECT json_extract(value, '$.attributes.OBJECTID') AS OBJECTID,
         json_extract(value, '$.attributes.Name') AS Name,
         json_extract(value, '$.attributes.Kind') AS Kind,
         json_extract(value, '$.attributes.Depth') AS Depth,
         json_extract(value, '$.attributes.Status') AS Status
  FROM json_each(readfile('../../../qt_api/gdb/tests/data/wells_rows.json'), '$.features');
.mode tabs
SELECT 'kind_1', 'Kind = 1', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE Kind = 1 ORDER BY OBJECTID);
SELECT 'kind_2', 'Kind = 2', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE Kind = 2 ORDER BY OBJECTID);
SELECT 'status_2', 'Status = 2', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE Status = 2 ORDER BY OBJECTID);
SELECT 'north', 'Name = ''north''', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE Name = 'north' ORDER BY OBJECTID);
