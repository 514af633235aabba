-- Rows read by table_query_test.cpp, run (as `sqlite3 file < table_query_rows.sql`
-- would run it) after the test made the change-tracked feature class Roads
-- (OBJECTID, NAME, GlobalID, SHAPE) through the table schema.
--
-- Roads as a file holds it after edits: current versions end at the
-- infinite date, archived ones earlier; object 2 was deleted. Written out of
-- object-id order on purpose; no row has a shape.
insert into Roads (OBJECTID, NAME, GlobalID, SHAPE, gdb_from_date, gdb_to_date) values
  (3, 'Third', '{30000000-0000-4000-8000-000000000000}', null, 2460000.5,
   julianday('9999-12-31 23:59:59')),
  (1, 'First, before', '{10000000-0000-4000-8000-000000000000}', null, 2460000.5, 2460001.5),
  (2, 'Second, deleted', '{20000000-0000-4000-8000-000000000000}', null, 2460000.5, 2460002.5),
  (1, 'First', '{10000000-0000-4000-8000-000000000000}', null, 2460001.5,
   julianday('9999-12-31 23:59:59'));
-- A table without object-id field, known to SQLite only, and a plain view.
create table Notes (body text, rank integer);
insert into Notes values ('b', 2), ('a', 1), ('c', 3);
create view Ranked as select rank, body from Notes where rank > 1;
