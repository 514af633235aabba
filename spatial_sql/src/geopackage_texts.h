// The texts of the GeoPackage metadata tables and of the triggers that guard
// their values, as the GeoPackage encoding gives them (the time defaults read
// 'now', the form GeoPackage readers check for). In the texts %U
// stands for the plain name of a referenced or guarded table, %s for the
// geometry-type column name and %% for one percent sign.
#pragma once

namespace Gavlin_spatial_sql {
namespace geopackage_texts {

// Supplies two kinds of SQL fragment: table bodies that start at the opening parenthesis, and
// trigger texts that start at the trigger's name, so the CREATE words and a table's own name have
// to be put in front. Texts with placeholders need a formatting pass that knows %U, which
// sqlite3_mprintf does not, and takes names in the order they stand in the text. The triggers
// check on insert and update what the column declarations leave open. Neighbouring string pieces
// join with nothing between them, so a space at a break, as in "PRIMARY " before "KEY", is part of
// the SQL.
constexpr const char* gpkg_spatial_ref_sys_definition =
    "(srs_name                  TEXT NOT NULL,srs_id                    INTEGER NOT NULL PRIMARY "
    "KEY,orga"
    "nization              TEXT NOT NULL,organization_coordsys_id  INTEGER NOT NULL,definition     "
    "      "
    "     TEXT NOT NULL,description               TEXT)";
// The one %U is the table that srs_id refers to. srs_id and the four bounds may be NULL, and a
// NULL srs_id passes the foreign key. identifier is UNIQUE but nullable, and SQLite lets several
// NULLs stand side by side there. The time default is an expression in parentheses, so it is
// worked out anew for each inserted row; %f writes seconds with three decimals, so 9.25 seconds
// end in 09.250Z.
constexpr const char* gpkg_contents_definition =
    "(table_name   TEXT NOT NULL PRIMARY KEY,data_type    TEXT NOT NULL,identifier   TEXT "
    "UNIQUE,descript"
    "ion  TEXT DEFAULT '',last_change  DATETIME NOT NULL DEFAULT "
    "(strftime('%%Y-%%m-%%dT%%H:%%M:%%fZ','now'))"
    ",min_x        DOUBLE,min_y        DOUBLE,max_x        DOUBLE,max_y        DOUBLE,srs"
    "_id       INTEGER,CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES %U (srs_id))";
// Names go in by position: first the geometry-type column (%s), then the table that holds
// table_name, then the one that holds srs_id. Swapping the last two still creates the table, since
// SQLite does not look at parent tables then; later writes fail once foreign keys are enforced.
// uk_gc_table_name is stricter than the primary key: after ('roads','geom'), a row
// ('roads','centre') has a new key pair but is refused, so a table has at most one geometry column
// here.
constexpr const char* gpkg_geometry_columns_definition =
    "(table_name  TEXT NOT NULL,column_name TEXT NOT NULL,%s          TEXT NOT NULL,srs_id      "
    "INTEGER N"
    "OT NULL,z           TINYINT NOT NULL,m           TINYINT NOT NULL,CONSTRAINT pk_geom_cols "
    "PRIMARY KE"
    "Y (table_name, column_name),CONSTRAINT uk_gc_table_name UNIQUE (table_name),CONSTRAINT "
    "fk_gc_tn FORE"
    "IGN KEY (table_name) REFERENCES %U (table_name),CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) "
    "REFERENCES"
    " %U (srs_id))";
// Has no placeholders. table_name and column_name may be NULL, and SQLite counts NULLs as
// different from each other in a UNIQUE constraint. Two rows (NULL, NULL, 'x') are therefore both
// accepted, so whoever registers an extension for the whole file has to look for an existing row
// first.
constexpr const char* gpkg_extensions_definition =
    "(table_name      TEXT,column_name     TEXT,extension_name  TEXT NOT NULL,definition      TEXT "
    "NOT NU"
    "LL,scope           TEXT NOT NULL,CONSTRAINT ge_tce UNIQUE "
    "(table_name,column_name,extension_name))";
// Allows one row per column of a table, through the pair key. Only table_name has a foreign key;
// constraint_name is plain text, so SQLite does not check that a constraint of that name exists,
// nor does it stop one from being deleted while a row here still names it.
constexpr const char* gpkg_data_columns_definition =
    "(table_name      TEXT NOT NULL,column_name     TEXT NOT NULL,name            TEXT,title       "
    "    TE"
    "XT,description     TEXT,mime_type       TEXT,constraint_name TEXT,CONSTRAINT pk_gdc PRIMARY "
    "KEY (tab"
    "le_name,column_name),CONSTRAINT fk_gdc_tn FOREIGN KEY (table_name) REFERENCES %U "
    "(table_name))";
// One constraint may span several rows: ('colour','enum','red') and ('colour','enum','blue') both
// stand, while a second 'red' is refused. Rows with a NULL value are not held apart by gdcc_ntv.
// The SQL comment within the text is kept by SQLite as part of the stored CREATE statement, so
// editing it changes the schema text of new files.
constexpr const char* gpkg_data_column_constraints_definition =
    "(constraint_name TEXT NOT NULL,constraint_type TEXT NOT NULL /* 'range' || 'enum' | 'glob' "
    "*/,value "
    "          TEXT,min             NUMERIC,minIsInclusive  BOOLEAN,max             "
    "NUMERIC,maxIsInclusiv"
    "e  BOOLEAN,description     TEXT,CONSTRAINT gdcc_ntv UNIQUE "
    "(constraint_name,constraint_type,value))";
// AUTOINCREMENT keeps the id of a deleted record from being handed out again, so a leftover
// reference by id cannot come to mean a different record. The default 'dataset' is one of the
// values metadata_triggers accept; a new default has to be in their lists too, or inserts that
// leave md_scope out would abort.
constexpr const char* gpkg_metadata_definition =
    "(id                    INTEGER CONSTRAINT m_pk PRIMARY KEY ASC                      "
    "AUTOINCREMENT NO"
    "T NULL UNIQUE,md_scope              TEXT NOT NULL DEFAULT 'dataset',md_standard_uri       "
    "TEXT NOT N"
    "ULL,mime_type             TEXT NOT NULL DEFAULT 'text/xml',metadata              TEXT NOT "
    "NULL DEFAULT '')";
// Both %U are the same table, the one whose id is referred to, so its name is needed twice.
// md_parent_id may be NULL for a record without a parent, while md_file_id may not. The doubled
// percent signs must go through formatting: used as it stands, strftime would read %%Y as an
// escaped percent sign and store the literal text %Y instead of the year. No primary key is
// declared, so rows are told apart by SQLite's implicit rowid.
constexpr const char* gpkg_metadata_reference_definition =
    "(reference_scope  TEXT NOT NULL,table_name       TEXT,column_name      TEXT,row_id_value     "
    "INTEGER"
    ",timestamp        DATETIME NOT NULL DEFAULT (strftime('%%Y-%%m-%%dT%%H:%%M:%%fZ','now'))"
    ",md_file_id       INTEGER NOT NULL,md_parent_id     INTEGER,CONSTRAINT crmr_mfi_fk FOREIGN "
    "KEY (md_f"
    "ile_id) REFERENCES %U(id),CONSTRAINT crmr_mpi_fk FOREIGN KEY (md_parent_id) REFERENCES "
    "%U(id))";
// Each zoom level of a table has one row. The text holds no CHECK clauses: the lower limits of
// zoom_level, the matrix sizes and the pixel sizes come from tile_matrix_triggers, so a table
// created without them accepts a matrix_width of 0. tile_width and tile_height have no trigger
// there and are held by NOT NULL alone.
constexpr const char* gpkg_tile_matrix_definition =
    "(table_name TEXT NOT NULL,zoom_level INTEGER NOT NULL,matrix_width INTEGER NOT "
    "NULL,matrix_height IN"
    "TEGER NOT NULL,tile_width INTEGER NOT NULL,tile_height INTEGER NOT NULL,pixel_x_size DOUBLE "
    "NOT NULL"
    ",pixel_y_size DOUBLE NOT NULL,CONSTRAINT pk_ttm PRIMARY KEY "
    "(table_name,zoom_level),CONSTRAINT fk_tt"
    "m_table_name FOREIGN KEY (table_name) REFERENCES %U(table_name))";
// The key is table_name alone, so a tile table has a single extent shared by its zoom levels.
// Unlike in gpkg_contents_definition, srs_id and the bounds are required. The first %U is the
// table with table_name, the second the one with srs_id.
constexpr const char* gpkg_tile_matrix_set_definition =
    "(table_name TEXT NOT NULL PRIMARY KEY,srs_id     INTEGER NOT NULL,min_x      DOUBLE NOT "
    "NULL,min_y  "
    "    DOUBLE NOT NULL,max_x      DOUBLE NOT NULL,max_y      DOUBLE NOT NULL,CONSTRAINT "
    "fk_gtms_table_n"
    "ame FOREIGN KEY (table_name) REFERENCES %U (table_name),CONSTRAINT fk_gtms_srs FOREIGN KEY "
    "(srs_id) "
    "REFERENCES %U (srs_id))";
// SELECT RAISE has no FROM, so it yields a row, and aborts, only when its WHERE is true. ABORT
// undoes the running statement but leaves the transaction open. A NULL md_scope makes the
// condition NULL and passes here, leaving the refusal to the column's NOT NULL. The comparison
// minds case, so 'Dataset' is refused. The list of scopes stands four times, in the message and
// the test of both triggers, and has to be changed in all of them. Each text takes the table name
// twice.
constexpr const char* const metadata_triggers[] = {
    "'gpkg_metadata_md_scope_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT RAISE(ABORT, "
    "'insert"
    " on table %U violates constraint: md_scope must be one of undefined | fieldSession | "
    "collectionSessi"
    "on | series | dataset | featureType | feature | attributeType | attribute | tile | model | "
    "catalogue"
    " | schema | taxonomy | software | service | collectionHardware | nonGeographicDataset | "
    "dimensionGro"
    "up') WHERE NOT(NEW.md_scope IN "
    "('undefined','fieldSession','collectionSession','series','dataset','f"
    "eatureType','feature','attributeType','attribute','tile','model','catalogue','schema','"
    "taxonomy','so"
    "ftware','service','collectionHardware','nonGeographicDataset','dimensionGroup'));END",
    "'gpkg_metadata_md_scope_update' BEFORE UPDATE OF 'md_scope' ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE("
    "ABORT, 'update on table %U violates constraint: md_scope must be one of undefined | "
    "fieldSession | c"
    "ollectionSession | series | dataset | featureType | feature | attributeType | attribute | "
    "tile | mod"
    "el | catalogue | schema | taxonomy | software | service | collectionHardware | "
    "nonGeographicDataset "
    "| dimensionGroup') WHERE NOT(NEW.md_scope IN "
    "('undefined','fieldSession','collectionSession','series"
    "','dataset','featureType','feature','attributeType','attribute','tile','model','catalogue','"
    "schema',"
    "'taxonomy','software','service','collectionHardware','nonGeographicDataset','dimensionGroup'))"
    ";END",
};
// The number of %U differs: the scope and timestamp triggers take the name twice, the column_name
// and row_id_value ones three times, having two checks each. NOT binds more loosely than IN, so
// NOT NEW.reference_scope IN (...) negates the whole test. With scope 'table', a column_name of
// 'geom' aborts and NULL passes. An UPDATE OF trigger fires only when its column is in the SET
// list, so setting reference_scope alone runs just the scope check. A comma ends each trigger;
// losing one would join two texts into one entry.
constexpr const char* const metadata_reference_triggers[] = {
    "'gpkg_metadata_reference_reference_scope_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN "
    "SELECT RAI"
    "SE(ABORT, 'insert on table %U violates constraint: reference_scope must be one of "
    "\"geopackage\", \""
    "table\",\"column\",\"row\", \"row/col\"') WHERE NOT NEW.reference_scope IN "
    "('geopackage','table','co"
    "lumn','row','row/col');END",
    "'gpkg_metadata_reference_reference_scope_update' BEFORE UPDATE OF 'reference_scope' ON '%U' "
    "FOR EACH"
    " ROW BEGIN SELECT RAISE(ABORT, 'update on table %U violates constraint: reference_scope must "
    "be one "
    "of \"geopackage\", \"table\",\"column\",\"row\", \"row/col\"') WHERE NOT NEW.reference_scope "
    "IN ('ge"
    "opackage','table','column','row','row/col');END",
    "'gpkg_metadata_reference_column_name_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE(A"
    "BORT, 'insert on table %U violates constraint: column name must be NULL when reference_scope "
    "is \"ge"
    "opackage\",\"table\" or \"row\"') WHERE (NEW.reference_scope IN ('geopackage','table','row') "
    "AND NEW"
    ".column_name IS NOT NULL); SELECT RAISE(ABORT, 'insert on table %U violates constraint: "
    "column name "
    "must be defined for the specified table when reference_scope is \"column\" or \"row/col\"') "
    "WHERE (N"
    "EW.reference_scope IN ('column','row/col') AND NOT NEW.table_name IN (SELECT name FROM "
    "SQLITE_MASTER"
    " WHERE type = 'table' AND name = NEW.table_name AND sql LIKE ('%%' || NEW.column_name || "
    "'%%'))); EN"
    "D",
    "'gpkg_metadata_reference_column_name_update' BEFORE UPDATE OF column_name ON '%U' FOR EACH "
    "ROW BEGIN"
    " SELECT RAISE(ABORT, 'update on table %U violates constraint: column name must be NULL when "
    "referenc"
    "e_scope is \"geopackage\",\"table\" or \"row\"') WHERE (NEW.reference_scope IN "
    "('geopackage','table'"
    ",'row') AND NEW.column_name IS NOT NULL); SELECT RAISE(ABORT, 'update on table %U violates "
    "constrain"
    "t: column name must be defined for the specified table when reference_scope is \"column\" or "
    "\"row/c"
    "ol\"') WHERE (NEW.reference_scope IN ('column','row/col') AND NOT NEW.table_name IN (SELECT "
    "name FRO"
    "M SQLITE_MASTER WHERE type = 'table' AND name = NEW.table_name AND sql LIKE ('%%' || "
    "NEW.column_name"
    " || '%%'))); END",
    "'gpkg_metadata_reference_row_id_value_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE("
    "ABORT, 'insert on table %U violates constraint: row_id_value must be NULL when "
    "reference_scope is \""
    "geopackage\",\"table\" or \"column\"') WHERE NEW.reference_scope IN "
    "('geopackage','table','column') "
    "AND NEW.row_id_value IS NOT NULL;SELECT RAISE(ABORT, 'insert on table %U violates constraint: "
    "row_id"
    "_value must exist in specified table when reference_scope is \"row\" or \"row/col\"') WHERE "
    "NEW.refe"
    "rence_scope IN ('row','row/col') AND NOT EXISTS (SELECT rowid FROM (SELECT NEW.table_name AS "
    "table_n"
    "ame) WHERE rowid = NEW.row_id_value);END",
    "'gpkg_metadata_reference_row_id_value_update' BEFORE UPDATE OF 'row_id_value' ON '%U' FOR "
    "EACH ROW B"
    "EGIN SELECT RAISE(ABORT, 'update on table %U violates constraint: row_id_value must be NULL "
    "when ref"
    "erence_scope is \"geopackage\",\"table\" or \"column\"') WHERE NEW.reference_scope IN "
    "('geopackage',"
    "'table','column') AND NEW.row_id_value IS NOT NULL;SELECT RAISE(ABORT, 'update on table %U "
    "violates "
    "constraint: row_id_value must exist in specified table when reference_scope is \"row\" or "
    "\"row/col\""
    "') WHERE NEW.reference_scope IN ('row','row/col') AND NOT EXISTS (SELECT rowid FROM (SELECT "
    "NEW.tabl"
    "e_name AS table_name) WHERE rowid = NEW.row_id_value);END",
    "'gpkg_metadata_reference_timestamp_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE(ABO"
    "RT, 'insert on table %U violates constraint: timestamp must be a valid time in ISO 8601 "
    "\"yyyy-mm-dd"
    "Thh-mm-ss.cccZ\" form') WHERE NOT (NEW.timestamp GLOB "
    "'[1-2][0-9][0-9][0-9]-[0-1][0-9]-[1-3][0-9]T[0"
    "-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND strftime('%%s',NEW.timestamp) NOT "
    "NULL);END",
    "'gpkg_metadata_reference_timestamp_update' BEFORE UPDATE OF 'timestamp' ON '%U' FOR EACH ROW "
    "BEGIN S"
    "ELECT RAISE(ABORT, 'update on table %U violates constraint: timestamp must be a valid time in "
    "ISO 86"
    "01 \"yyyy-mm-ddThh-mm-ss.cccZ\" form') WHERE NOT (NEW.timestamp GLOB "
    "'[1-2][0-9][0-9][0-9]-[0-1][0-9"
    "]-[1-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]Z' AND "
    "strftime('%%s',NEW.timestamp) NO"
    "T NULL);END",
};
// The doubled quotes around %U escape a quote inside the SQL literal, so the message shows the
// table name in single quotes. The limits differ: zoom_level 0 passes and -1 aborts, matrix_width
// 0 aborts and 1 passes, and a pixel size may be a fraction but not 0. NULL passes these tests and
// is stopped by the columns' NOT NULL. Trigger names are fixed whatever table %U names, and SQLite
// wants them unique within a database, so the set can guard only one table in each.
constexpr const char* const tile_matrix_triggers[] = {
    "'gpkg_tile_matrix_zoom_level_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE(ABORT, 'i"
    "nsert on table ''%U'' violates constraint: zoom_level cannot be less than 0') WHERE "
    "(NEW.zoom_level "
    "< 0);END",
    "'gpkg_tile_matrix_zoom_level_update' BEFORE UPDATE OF zoom_level ON '%U' FOR EACH ROW BEGIN "
    "SELECT R"
    "AISE(ABORT, 'update on table ''%U'' violates constraint: zoom_level cannot be less than 0') "
    "WHERE (N"
    "EW.zoom_level < 0);END",
    "'gpkg_tile_matrix_matrix_width_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE(ABORT, "
    "'insert on table ''%U'' violates constraint: matrix_width cannot be less than 1') WHERE "
    "(NEW.matrix_"
    "width < 1);END",
    "'gpkg_tile_matrix_matrix_width_update' BEFORE UPDATE OF matrix_width ON '%U' FOR EACH ROW "
    "BEGIN SELE"
    "CT RAISE(ABORT, 'update on table ''%U'' violates constraint: matrix_width cannot be less than "
    "1') WH"
    "ERE (NEW.matrix_width < 1);END",
    "'gpkg_tile_matrix_matrix_height_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE(ABORT,"
    " 'insert on table ''%U'' violates constraint: matrix_height cannot be less than 1') WHERE "
    "(NEW.matri"
    "x_height < 1);END",
    "'gpkg_tile_matrix_matrix_height_update' BEFORE UPDATE OF matrix_height ON '%U' FOR EACH ROW "
    "BEGIN SE"
    "LECT RAISE(ABORT, 'update on table ''%U'' violates constraint: matrix_height cannot be less "
    "than 1')"
    " WHERE (NEW.matrix_height < 1);END",
    "'gpkg_tile_matrix_pixel_x_size_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE(ABORT, "
    "'insert on table ''%U'' violates constraint: pixel_x_size must be greater than 0') WHERE NOT "
    "(NEW.pi"
    "xel_x_size > 0);END",
    "'gpkg_tile_matrix_pixel_x_size_update' BEFORE UPDATE OF pixel_x_size ON '%U' FOR EACH ROW "
    "BEGIN SELE"
    "CT RAISE(ABORT, 'update on table ''%U'' violates constraint: pixel_x_size must be greater "
    "than 0') W"
    "HERE NOT (NEW.pixel_x_size > 0);END",
    "'gpkg_tile_matrix_pixel_y_size_insert' BEFORE INSERT ON '%U' FOR EACH ROW BEGIN SELECT "
    "RAISE(ABORT, "
    "'insert on table ''%U'' violates constraint: pixel_y_size must be greater than 0') WHERE NOT "
    "(NEW.pi"
    "xel_y_size > 0);END",
    "'gpkg_tile_matrix_pixel_y_size_update' BEFORE UPDATE OF pixel_y_size ON '%U' FOR EACH ROW "
    "BEGIN SELE"
    "CT RAISE(ABORT, 'update on table ''%U'' violates constraint: pixel_y_size must be greater "
    "than 0') W"
    "HERE NOT (NEW.pixel_y_size > 0);END",
};

} // namespace geopackage_texts
} // namespace Gavlin_spatial_sql
