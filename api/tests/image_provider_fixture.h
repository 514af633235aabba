// Fixtures shared by image_provider_test.cpp and image_provider_concurrency_test.cpp.
#pragma once

#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_image_provider.h>

#include <QCoreApplication>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Quenfel_test;

namespace {

// A source answering "swatch" with an image of the requested size (or 8 × 8).
class Swatch_source : public QObject, public QmlImageSource {
public:
  Swatch_source() : QmlImageSource(this) {}
  ~Swatch_source() override { unregisterImageSource(); }
  QImage requestImage(const QString& name, QSize* size, const QSize& requested) override
  {
    ++requests;
    if (name != "swatch")
      return defaultImage(name, size, requested);
    const QSize s = requested.isValid() ? requested : QSize(8, 8);
    if (size)
      *size = s;
    QImage image(s, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
  }
  std::atomic<int> requests{0};
};

inline QString request_id_of(const QUrl& url)
{
  // What the engine passes to the provider: the URL behind "image://<id>/".
  return url.toString().mid(QStringLiteral("image://TorvikRuntimeImageProvider/").size());
}

} // namespace
