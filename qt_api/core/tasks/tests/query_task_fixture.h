// Fixtures shared by query_task_test.cpp and query_task_concurrency_test.cpp.
#pragma once

#include "qt_api/feature_set.h"
#include "qt_api/query_task.h"
#include "qt_api/related_record_set.h"

#include "local_service.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QUrlQuery>

#include <atomic>
#include <memory>

using namespace Gavlin;

using Gavlin_test::Http_request;

using Gavlin_test::Http_response;

using Gavlin_test::Local_service;

namespace {

// A query reply with `count` point features.
inline QByteArray features_reply(int count)
{
  // Tests count on these two fields being present even when there are no features.
  QByteArray out = R"({"displayFieldName":"NAME","geometryType":"wexoGeometryPoint",)"
                   R"("spatialReference":{"wkid":4326},"fields":[)"
                   R"({"name":"OBJECTID","type":"wexoFieldTypeOID","alias":"OBJECTID"},)"
                   R"({"name":"NAME","type":"wexoFieldTypeString","alias":"Name","length":20}],)"
                   R"("features":[)";
  for (int i = 0; i < count; ++i) {
    // The comma goes before every feature but the first, so a count of 0 still gives a valid empty
    // array.
    if (i)
      out += ',';
    // OBJECTID counts from 1 and NAME from 0: the first feature is 1, "n0" at (-180, -90). The
    // remainders keep coordinates in degree range, so i = 200 gives x 20 and y -70.
    out += "{\"attributes\":{\"OBJECTID\":" + QByteArray::number(i + 1) + ",\"NAME\":\"n" + QByteArray::number(i) +
           "\"},\"geometry\":{\"x\":" + QByteArray::number(i % 360 - 180) +
           ",\"y\":" + QByteArray::number(i % 180 - 90) + "}}";
  }
  return out + "]}";
}

} // namespace
