// Fixtures shared by graphics_layer_test.cpp and graphics_layer_concurrency_test.cpp.
#pragma once

#include "test_graphics.h"

#include "qt_api/internal/attribute_conversion.h"
#include "qt_api/internal/feature_impl.h"
#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "graphics_canvas_store.h"
#include "geometry/point.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/canvas_layer.h"
#include "map_renderer/renderer.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/internal/layer_impl.h"
#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/variant.h"
#include "qt_api/json_conversion.h"
#include "qt_api/symbols/symbols.h"
#include "qt_api/internal/renderer_impl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Gavlin::Graphic;

using layers_test::Test_graphics_layer;

// Hands out a new heap object on each call, since a graphic bound to one layer is refused by the
// others. With no parent, the caller must delete it or give it to a layer, which then owns it.
// Pass a parent to check that joining a layer takes the graphic away from its former owner.
inline Graphic* point_graphic(double x, double y, QObject* parent = nullptr)
{
  return new Graphic(Gavlin::Point(x, y), Gavlin::SimpleMarkerSymbol(Qt::red, 8), parent);
}

} // namespace
