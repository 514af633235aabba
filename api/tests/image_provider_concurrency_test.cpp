// Images served by wrappers: URLs that lead back to their source, requests
// that name no living source, one provider per engine with the oldest living
// one as the fallback, and requests from the image-loading thread while
// sources come and go.
//
// Here are the cases that start threads: they build into the module's
// concurrency test program, which the ThreadSanitizer tree runs; the
// others are in image_provider_test.cpp.

#include <gtest/gtest.h>

#include "image_provider_fixture.h"
#include "wait_until.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Quenfel_test;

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
  std::atomic<bool> finished{false};
  std::thread loader([&] {
    QSize size;
    for (int round = 0; round < 2000 && !stop; ++round) {
      if (!provider.requestImage(kept, &size, QSize(2, 2)).isNull())
        ++served;
      provider.requestImage(ids[round % ids.size()], &size, QSize(2, 2));
    }
    finished = true;
  });
  // Sources come and go at least 300 times, and on until the loader has
  // served the kept one (on a loaded machine it may not have run at all
  // by then) or has given up.
  const auto until = std::chrono::steady_clock::now() + gavlin_test::wait_limit;
  for (int i = 0; i < 300 || (served.load() == 0 && !finished.load() && std::chrono::steady_clock::now() < until);
       ++i) {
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
