-- What the replica tests read back from a geodatabase file. Every value is
-- quoted so that NULL and text are told apart; the times edits stamp are
-- left out, a GUID an edit made is only checked for its braced upper-case
-- form, and an archived row is told from the current one by its end date.
SELECT 'wells', quote(OBJECTID), quote(Name), quote(Kind), quote(Depth), quote(Status), quote(Drilled),
       quote(Owner), CASE WHEN GlobalID LIKE '{11111111-%' THEN quote(GlobalID)
                          WHEN GlobalID GLOB '{[0-9A-F]*}' AND upper(GlobalID) = GlobalID AND length(GlobalID) = 38
                          THEN 'made' ELSE quote(GlobalID) END,
       quote(gdb_archive_oid),
       gdb_to_date = julianday('9999-12-31 23:59:59'), length(SHAPE)
  FROM Wells ORDER BY gdb_archive_oid;
SELECT 'current', quote(OBJECTID), quote(Name) FROM Wells_evw ORDER BY OBJECTID;
SELECT 'inspections', quote(FID), quote(Note), quote("order"), quote(Visit) FROM Inspections ORDER BY FID;
SELECT 'attachments', quote(ATTACHMENTID), quote(REL_GLOBALID), quote(CONTENT_TYPE), quote(ATT_NAME),
       quote(DATA_SIZE), quote(hex(DATA)),
       CASE WHEN GLOBALID GLOB '{[0-9A-F]*}' AND upper(GLOBALID) = GLOBALID AND length(GLOBALID) = 38
            THEN 'made' ELSE quote(GLOBALID) END, gdb_to_date = julianday('9999-12-31 23:59:59')
  FROM Wells__ATTACH ORDER BY gdb_archive_oid;
SELECT 'row ids', quote(name), quote(seq) FROM sqlite_sequence WHERE name IN ('Wells', 'Wells__ATTACH', 'Inspections') ORDER BY name;
