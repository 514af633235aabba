#!/usr/bin/env python3
# Regenerates change_tracking_schema.txt: the sqlite3 shell's ".schema" of a
# file holding the tracked feature class Roads (OBJECTID, NAME, GlobalID,
# SHAPE) with its edit view and the three triggers, the texts written out
# here step by step as geodatabase files store them. The tests compare the
# view and trigger statements of files made by the storage layer with these.
import os
import subprocess
import tempfile

INF = "julianday('9999-12-31 23:59:59')"
TABLE = '"Roads"'
VIEW = '"Roads_evw"'
OID = '"OBJECTID"'
FIELDS = ['"OBJECTID"', '"NAME"', '"GlobalID"', '"SHAPE"']
CURRENT = " between (" + INF + " - 0.000001 ) and (" + INF + " +  0.000001)"
COLUMNS = "".join(f + "," for f in FIELDS) + "gdb_from_date,gdb_to_date)"

table = ('create table "Roads" ("OBJECTID" integer not null, "NAME" text (50), '
         '"GlobalID" uuidtext not null, "SHAPE" blob, '
         '"gdb_from_date" realdate default (gdb_transaction_time()), '
         '"gdb_to_date" realdate default (' + INF + '), '
         '"gdb_archive_oid" integer primary key autoincrement)')

view = ("create view " + VIEW + " as select " + ",".join(FIELDS) + " from " + TABLE +
        " where gdb_to_date = " + INF)

values = []
for f in FIELDS:
    values.append("IFNULL(NEW." + f + ", Next_RowID(NULL, " + TABLE + "))" if f == OID else "NEW." + f)
insert = ('create trigger "Roads_evw_insert" instead of insert on ' + VIEW +
          " begin insert into " + TABLE + " (" + COLUMNS + " VALUES(" +
          "".join(v + "," for v in values) + "gdb_transaction_time()," + INF + "); end;")

kept = {'"OBJECTID"', '"GlobalID"'}
update = ('create trigger "Roads_evw_update" instead of update on ' + VIEW +
          " begin update or ignore " + TABLE + " set gdb_to_date = gdb_transaction_time() where " +
          OID + " = OLD." + OID + " and gdb_to_date" + CURRENT + "; replace into " + TABLE +
          " (" + COLUMNS + " VALUES(" +
          "".join(("OLD." if f in kept else "NEW.") + f + "," for f in FIELDS) +
          "(select max(gdb_to_date) from " + TABLE + " where " + OID + " = OLD." + OID +
          " and gdb_to_date < " + INF + ")," + INF + ");end;")

delete = ('create trigger "Roads_evw_delete" instead of delete on ' + VIEW + " begin delete from " +
          TABLE + " where " + OID + "= OLD." + OID + " AND gdb_from_date between "
          "( gdb_transaction_time() - 0.000001 ) and ( gdb_transaction_time() + 0.000001 );"
          "update " + TABLE + " set gdb_to_date = gdb_transaction_time() where " + OID +
          " = OLD." + OID + " and gdb_to_date" + CURRENT + "; end;")

here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "roads.db")
    script = ";\n".join([table, view]) + ";\n" + "\n".join([insert, update, delete]) + "\n"
    subprocess.run(["sqlite3", path], input=script, text=True, check=True)
    schema = subprocess.run(["sqlite3", path, ".schema"], text=True, check=True,
                            capture_output=True).stdout
with open(os.path.join(here, "change_tracking_schema.txt"), "w") as out:
    out.write(schema)
