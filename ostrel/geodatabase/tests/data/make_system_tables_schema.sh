#!/bin/sh
# Regenerates system_tables_schema.txt and system_tables_columns.txt: what
# the sqlite3 shell reports for a file holding only the fixed catalog tables
# (system_tables.sql, the statements as geodatabase files store them).
set -e
cd "$(dirname "$0")"
db=$(mktemp -u)
sqlite3 "$db" < system_tables.sql
sqlite3 "$db" .schema > system_tables_schema.txt
sqlite3 "$db" "select m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk from sqlite_master m, pragma_table_info(m.name) p where m.type = 'table' and m.name like 'GDB%' order by m.rowid, p.cid" > system_tables_columns.txt
rm -f "$db"
