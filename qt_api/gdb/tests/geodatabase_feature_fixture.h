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

class Local_features : public gdb_test::Wells_public_geodatabase {
protected:
  // Adds count wells, named prefix and their number, of kinds 1, 2 and 3 in
  // turn, along a line of points; false when any of them was not added.
  bool add_wells(const QString& prefix, int count)
  {
    QList<Feature*> wells;
    for (int i = 0; i < count; ++i)
      wells.append(new GeodatabaseFeature({{"Name", prefix + QString::number(i)}, {"Kind", 1 + i % 3}}, table_,
                                          Point(40 + i * 0.001, 40, SpatialReference(4326))));
    return !table_->addFeatures(wells).contains(-1);
  }
};

} // namespace
