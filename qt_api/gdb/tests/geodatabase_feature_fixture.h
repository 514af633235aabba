// Fixtures shared by geodatabase_feature_test.cpp and geodatabase_feature_concurrency_test.cpp.
#pragma once

#include "gdb_test_fixture.h"

#include "geodatabase_feature_table_impl.h"

#include "qt_api/geodatabase.h"
#include "qt_api/geodatabase_feature.h"
#include "qt_api/geodatabase_feature_table.h"
#include "qt_api/geodatabase_feature_table_iterator.h"
#include "qt_api/geometry/point.h"
#include "qt_api/feature_iterator.h"
#include "qt_api/feature_result.h"
#include "qt_api/out_statistics.h"
#include "qt_api/query.h"

#include <QCoreApplication>
#include <QChildEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace Gavlin;

namespace {

class Local_features : public gdb_test::Wells_public_geodatabase {};

} // namespace
