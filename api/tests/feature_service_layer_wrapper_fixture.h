// Fixtures shared by feature_service_layer_wrapper_test.cpp and feature_service_layer_wrapper_concurrency_test.cpp.
#pragma once

#include "local_service.h"
#include "quenfel_test_support.h"
#include "qt_wait_until.h"

#include <TorvikRuntimeLib/CommonTypes/qml_layer_relationship.h>
#include <TorvikRuntimeLib/CommonTypes/qml_service_error.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_extent.h>
#include <TorvikRuntimeLib/CommonTypes/qml_time_info.h>
#include <TorvikRuntimeLib/CommonTypes/qml_user_credentials.h>
#include <TorvikRuntimeLib/Features/qml_feature_set.h>
#include <TorvikRuntimeLib/Features/qml_feature_template.h>
#include <TorvikRuntimeLib/Features/qml_field.h>
#include <TorvikRuntimeLib/Geometry/qml_graphic.h>
#include <TorvikRuntimeLib/Geometry/qml_point.h>
#include <TorvikRuntimeLib/Layers/qml_layer_factory.h>
#include <TorvikRuntimeLib/Layers/qml_torvik_feature_layer.h>

#include <qt_api/feature_set.h>
#include <qt_api/torvik_feature_layer.h>
#include <qt_api/user_credentials.h>

#include <QCoreApplication>
#include <QQmlListReference>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Quenfel_test;

using Gavlin_test::Http_response;

namespace {

inline testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  return gavlin_test::wait_with_events("the test's condition", done);
}

} // namespace
