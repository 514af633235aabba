// What the image-per-view layer tests share: waiting on the event loop,
// and image answers whose colour follows from the request's bounding box,
// so a frame shows which request placed its image.
#pragma once

#include <QColor>
#include <QString>
#include <QTest>

#include "qt_wait_until.h"

#include <cstdlib>
#include <functional>

namespace layers_test {

inline testing::AssertionResult wait_for(const std::function<bool()>& done)
{
  return gavlin_test::wait_with_events("the test's condition", done);
}

inline QColor colour_of_bbox(const QString& bbox)
{
  const uint h = qHash(bbox);
  return QColor(40 + h % 200, 40 + (h / 200) % 200, 40 + (h / 40000) % 200);
}

inline bool close_to(const QColor& got, const QColor& want)
{
  return std::abs(got.red() - want.red()) <= 3 && std::abs(got.green() - want.green()) <= 3 &&
         std::abs(got.blue() - want.blue()) <= 3;
}

} // namespace layers_test
