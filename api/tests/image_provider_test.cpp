// Images served by wrappers: URLs that lead back to their source, requests
// that name no living source, one provider per engine with the oldest living
// one as the fallback, and requests from the image-loading thread while
// sources come and go.

#include <gtest/gtest.h>

#include "image_provider_fixture.h"

using namespace Quenfel_test;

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
