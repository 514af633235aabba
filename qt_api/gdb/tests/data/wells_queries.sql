-- The rows of wells_rows.json as a plain table, and each local query case
-- of local_query_test.cpp written by hand in SQL. Run:
--   sqlite3 < wells_queries.sql > wells_query_ids.csv
CREATE TABLE wells(OBJECTID INTEGER, Name TEXT, Kind INTEGER, Depth REAL, Status INTEGER, X REAL, Y REAL);
INSERT INTO wells VALUES
 (1, 'north', 1, 120.5, 1, 10, 20), (2, 'south', 2, 30, 2, 30, 5), (3, 'east', 1, 75, 1, 50, 60),
 (4, 'west', 2, NULL, 1, 70, 80), (5, 'center', 1, 200, 2, 55, 55), (6, NULL, 3, 10, NULL, 90, 10),
 (7, 'north', 2, 120.5, 1, 15, 25), (8, 'far', 1, 50, 2, 95, 95);
.mode csv
SELECT 'where_only', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE Kind = 1 ORDER BY OBJECTID);
SELECT 'or_where_with_ids', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE (Kind = 1 OR Status = 2) AND OBJECTID IN (3, 4) ORDER BY OBJECTID);
SELECT 'ids_only', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE OBJECTID IN (5, 3, 99) ORDER BY OBJECTID);
SELECT 'where_on_nulls', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE Depth > 60 OR Name IS NULL ORDER BY OBJECTID);
SELECT 'envelope_intersects', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE X BETWEEN 0 AND 52 AND Y BETWEEN 0 AND 62 ORDER BY OBJECTID);
SELECT 'where_and_geometry', group_concat(OBJECTID, ' ') FROM (SELECT OBJECTID FROM wells WHERE Kind = 2 AND X BETWEEN 0 AND 52 AND Y BETWEEN 0 AND 62 ORDER BY OBJECTID);
SELECT 'no_match', '';
