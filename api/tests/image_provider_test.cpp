// Images served by wrappers: URLs that lead back to their source, requests
// that name no living source, one provider per engine with the oldest living
// one as the fallback, and requests from the image-loading thread while
// sources come and go.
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

QString request_id_of(const QUrl& url)
{
  // What the engine passes to the provider: the URL behind "image://<id>/".
  return url.toString().mid(QStringLiteral("image://TorvikRuntimeImageProvider/").size());
}

} // namespace

TEST(Quenfel_image_provider, urls_lead_back_to_their_source)
{
  QmlImageProvider provider;
  Swatch_source source;
  source.setImageProvider(&provider);
  const QUrl a = source.requestImageUrl("swatch");
  const QUrl b = source.requestImageUrl("other");
  const QUrl c = source.requestImageUrl("swatch");
  ASSERT_TRUE(a.isValid());
  EXPECT_EQ(a, c);
  const QString id = QmlImageProvider::idToString(source.registrationId());
  EXPECT_EQ(id.size(), 36);
  // (URL hosts are case-insensitive; the engine looks providers up in lower case.)
  EXPECT_EQ(a, QUrl("image://TorvikRuntimeImageProvider/" + id + "/swatch"));
  EXPECT_EQ(b, QUrl("image://TorvikRuntimeImageProvider/" + id + "/other"));

  QSize size;
  EXPECT_EQ(provider.requestImage(request_id_of(a), &size, QSize(4, 3)).size(), QSize(4, 3));
  EXPECT_EQ(size, QSize(4, 3));
  // The id in braces finds the same source.
  EXPECT_FALSE(provider.requestImage("{" + id + "}/swatch", &size, QSize()).isNull());
  // Requests beyond the cap are served at the cap.
  EXPECT_EQ(provider.requestImage(request_id_of(a), &size, QSize(100000, 5000)).size(), QSize(4096, 4096));

  Log_capture log;
  EXPECT_TRUE(provider.requestImage(id + "/", &size, QSize()).isNull()); // empty name: asked, unhandled
  EXPECT_TRUE(log.contains("Unhandled image request:"));
  EXPECT_TRUE(provider.requestImage(id + "/a/b", &size, QSize()).isNull());
  EXPECT_TRUE(log.contains("Invalid image request:"));
  const char* unknown[] = {"00000000-0000-0000-0000-000000000001/swatch", "not-a-uuid/swatch"};
  for (const char* request : unknown)
    EXPECT_TRUE(provider.requestImage(request, &size, QSize()).isNull()) << request;
  EXPECT_EQ(log.count("Invalid source id:"), 2);
}

TEST(Quenfel_image_provider, a_gone_source_answers_nothing)
{
  QmlImageProvider provider;
  QString request;
  {
    Swatch_source source;
    source.setImageProvider(&provider);
    request = request_id_of(source.requestImageUrl("swatch"));
  }
  Log_capture log;
  QSize size;
  EXPECT_TRUE(provider.requestImage(request, &size, QSize()).isNull());
  EXPECT_TRUE(log.contains("Invalid source id:"));
}

TEST(Quenfel_image_provider, one_provider_per_engine_and_a_living_fallback)
{
  Log_capture log;
  auto first = make_engine();
  std::unique_ptr<QObject> a(create(*first, "import QtQml 2.2\nimport Torvik.Runtime 10.26\nQtObject {}\n"));
  ASSERT_TRUE(a);
  auto second = make_engine();
  std::unique_ptr<QObject> b(create(*second, "import QtQml 2.2\nimport Torvik.Runtime 10.26\nQtObject {}\n"));
  ASSERT_TRUE(b);
  auto* p1 = static_cast<QmlImageProvider*>(first->imageProvider("TorvikRuntimeImageProvider"));
  auto* p2 = static_cast<QmlImageProvider*>(second->imageProvider("TorvikRuntimeImageProvider"));
  ASSERT_TRUE(p1 && p2);
  EXPECT_NE(p1, p2);
  EXPECT_EQ(QCoreApplication::instance()->property("TorvikRuntimeImageProvider").value<void*>(), p1);
  EXPECT_EQ(log.count("Global image provider already regsitered"), 1);

  // A source without a QML context falls back to the oldest living
  // provider; once the first engine goes, that is the second one.
  a.reset();
  first.reset();
  EXPECT_EQ(QCoreApplication::instance()->property("TorvikRuntimeImageProvider").value<void*>(), p2);
  Swatch_source orphan;
  const QUrl url = orphan.requestImageUrl("swatch");
  ASSERT_TRUE(url.isValid());
  QSize size;
  EXPECT_FALSE(p2->requestImage(request_id_of(url), &size, QSize()).isNull());

  // With no provider alive at all, there is no URL, and no crash.
  b.reset();
  second.reset();
  Swatch_source alone;
  EXPECT_TRUE(alone.requestImageUrl("swatch").isEmpty());
  EXPECT_TRUE(log.contains("No global image provider regsitered"));
  EXPECT_TRUE(log.contains("Not registered"));
  EXPECT_FALSE(QCoreApplication::instance()->property("TorvikRuntimeImageProvider").isValid());
}

TEST(Quenfel_image_provider_concurrency, requests_while_sources_come_and_go)
{
  QmlImageProvider provider;
  Swatch_source keeper;
  keeper.setImageProvider(&provider);
  const QString kept = request_id_of(keeper.requestImageUrl("swatch"));
  std::atomic<bool> stop{false};
  std::vector<QString> ids; // written before the thread starts
  for (int i = 0; i < 64; ++i)
    ids.push_back(QStringLiteral("%1/swatch").arg(QmlImageProvider::idToString(QUuid::createUuid())));
  std::atomic<int> served{0};
  std::thread loader([&] {
    QSize size;
    for (int round = 0; round < 2000 && !stop; ++round) {
      if (!provider.requestImage(kept, &size, QSize(2, 2)).isNull())
        ++served;
      provider.requestImage(ids[round % ids.size()], &size, QSize(2, 2));
    }
  });
  for (int i = 0; i < 300; ++i) {
    auto source = std::make_unique<Swatch_source>();
    source->setImageProvider(&provider);
    const QString id = request_id_of(source->requestImageUrl("swatch"));
    QSize size;
    EXPECT_FALSE(provider.requestImage(id, &size, QSize(1, 1)).isNull());
  }
  stop = true;
  loader.join();
  EXPECT_GT(served.load(), 0);
}
