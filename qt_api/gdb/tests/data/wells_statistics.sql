-- Statistics and distinct-value cases of local_query_test.cpp by hand.
-- Run: sqlite3 < wells_statistics.sql > wells_statistics.csv
CREATE TABLE wells(OBJECTID INTEGER, Name TEXT, Kind INTEGER, Depth REAL, Status INTEGER);
INSERT INTO wells VALUES
 (1, 'north', 1, 120.5, 1), (2, 'south', 2, 30, 2), (3, 'east', 1, 75, 1), (4, 'west', 2, NULL, 1),
 (5, 'center', 1, 200, 2), (6, NULL, 3, 10, NULL), (7, 'north', 2, 120.5, 1), (8, 'far', 1, 50, 2);
.mode csv
SELECT Kind, sum(Depth) FROM wells GROUP BY Kind ORDER BY Kind;
SELECT 'distinct_names', count(*) FROM (SELECT DISTINCT Name FROM wells);
