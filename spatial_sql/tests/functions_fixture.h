// Fixtures shared by functions_test.cpp and functions_concurrency_test.cpp.
#pragma once

#include "spatial_sql/functions.h"

#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using namespace Gavlin_spatial_sql;

using namespace spatial_sql_test;

namespace {

// Creates the registry and generator tables that the Next_RowID tests share. Three tables are
// registered under ids 1 to 3, but GDB_RowidGenerators stays empty, so a test has to insert the
// generators it draws from.
constexpr const char* id_tables_sql =
    "CREATE TABLE GDB_TableRegistry (registration_id INTEGER PRIMARY KEY, table_name TEXT);"
    "CREATE TABLE GDB_RowidGenerators (registration_id INTEGER, base_id INTEGER, num_ids INTEGER, "
    "last_id INTEGER);"
    "INSERT INTO GDB_TableRegistry VALUES (1, 'Parcels'), (2, 'Roads'), (3, 'Broken');";

} // namespace
