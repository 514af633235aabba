// The service tile layer against the in-process test server: its tiling
// scheme and the arguments it refuses, the cache file as a second SQLite
// connection sees it, requests answered by the host or from the cache, and
// on a map the cancellations, the clears and the coarser stand-ins.

#include <gtest/gtest.h>

#include "service_tile_layer_fixture.h"

namespace {

using mr::Service_tile_layer;
using mr::Tile_key;

using map_renderer_test::Rgb8;
using map_renderer_test::Service_tile_host;
using map_renderer_test::Test_http_server;
using map_renderer_test::Test_map_service;

using map_renderer_test::file_exists;

// Takes the first three bytes of the centre pixel in memory order and leaves out the fourth. The
// comparison with tile_color therefore needs a 32-bit bitmap that stores red first.
Rgb8 centre_rgb(const SkBitmap& b)
{
  const auto* p =
      reinterpret_cast<const unsigned char*>(b.getAddr32(b.width() / 2, b.height() / 2));
  return {p[0], p[1], p[2]};
}

TEST(Service_tile_layer, RowIdsPutTheRowHighAndTheColumnUnsignedLow)
{
  // The id is row * 2^32 plus the column read as an unsigned 32-bit number: 5 * 4294967296 + 7 =
  // 21474836487. Column -1 becomes 4294967295, so row 1 gives 8589934591; a sign-extended -1 would
  // spill into the row half and make rows collide.
  const struct {
    int row, column;
    std::int64_t id;
  } cases[] = {{5, 7, 21474836487LL},
               {0, 0, 0},
               {0, -1, 4294967295LL},
               {1, -1, 8589934591LL},
               {-1, 0, -4294967296LL}};
  for (const auto& c : cases)
    EXPECT_EQ(Service_tile_layer::row_id(c.row, c.column), c.id) << c.row << " " << c.column;
}

TEST_F(Service_tile_test, InitializeRefusesBadSchemesAndKeepsTheReferenceItWasGiven)
{
  // Each array has a single bad entry, at index 1, 2, 3 or 4, so a check of the first level alone
  // would let them through.
  const double zero[] = {16, 0, 4, 2, 1, 0.5};
  const double negative[] = {16, 8, -4, 2, 1, 0.5};
  const double infinite[] = {16, 8, 4, std::numeric_limits<double>::infinity(), 1, 0.5};
  const double nan[] = {16, 8, 4, 2, std::nan(""), 0.5};
  const struct {
    const char* what;
    const double* scales;
    const double* resolutions;
    int count, dpi, width, height;
  } refused[] = {
      {"no scales", nullptr, resolutions, levels, 96, 16, 16},
      {"no resolutions", scales, nullptr, levels, 96, 16, 16},
      {"no levels", scales, resolutions, 0, 96, 16, 16},
      {"no dpi", scales, resolutions, levels, 0, 16, 16},
      {"no width", scales, resolutions, levels, 96, -16, 16},
      {"no height", scales, resolutions, levels, 96, 16, 0},
      {"zero resolution", scales, zero, levels, 96, 16, 16},
      {"negative resolution", scales, negative, levels, 96, 16, 16},
      {"infinite resolution", scales, infinite, levels, 96, 16, 16},
      {"resolution not a number", scales, nan, levels, 96, 16, 16},
  };
  // Every case gets its own layer and its own reference, so the pointer comparison below shows
  // that a refused call still keeps exactly the reference it was given.
  for (const auto& c : refused) {
    auto l = Service_tile_layer::create(nullptr, host);
    EXPECT_EQ(l->type(), mr::Layer::Type::service_tile);
    auto sr = world_reference();
    EXPECT_FALSE(l->initialize(sr, {-512, 512}, {-512, -512, 512, 512}, c.scales, c.resolutions,
                               c.count, c.dpi, c.width, c.height))
        << c.what;
    EXPECT_FALSE(l->is_initialized()) << c.what;
    EXPECT_EQ(l->spatial_reference(), sr) << c.what;
    EXPECT_TRUE(l->levels_of_detail().empty()) << c.what;
  }
  // A refused call does not use up the layer: the same one is initialized successfully just below.
  EXPECT_FALSE(layer->initialize(nullptr, {-512, 512}, {-512, -512, 512, 512}, scales, resolutions,
                                 levels, 96, 16, 16));
  EXPECT_EQ(layer->spatial_reference(), nullptr);

  ASSERT_TRUE(initialize(layer));
  const auto lods = layer->levels_of_detail();
  ASSERT_EQ(lods.size(), std::size_t(levels));
  // Level 3 by hand: resolution 2, inverse 1 / 2 = 0.5, and 16 pixels * 2 units = 32.
  EXPECT_EQ(lods[3].m_level, 3);
  EXPECT_EQ(lods[3].m_scale, 7559);
  EXPECT_EQ(lods[3].m_resolution_y, 2);
  EXPECT_EQ(lods[3].m_inverse_resolution, 0.5);
  EXPECT_EQ(lods[3].m_tile_map_width, 32);
  // Without a path there is no cache, and that is no failure.
  EXPECT_FALSE(layer->has_cache());
  // A bad scheme returns false, but a second initialize on a working layer throws. FAIL covers the
  // case where nothing is thrown.
  try {
    initialize(layer);
    FAIL() << "a second initialize was taken";
  } catch (const Wexo_ostrel::Common::Invalid_call_exception& e) {
    EXPECT_STREQ(e.message(), "Layer has already been initialized!");
  }
}

TEST_F(Service_tile_test, TheCacheHoldsOneTablePerLevel)
{
  // A path given before initialize makes the cache at initialize.
  layer->set_cache_path(cache_file());
  // The tables depend on the number of levels, so the path alone is just remembered until
  // initialize.
  EXPECT_FALSE(layer->has_cache());
  ASSERT_TRUE(initialize(layer));
  ASSERT_TRUE(layer->has_cache());
  Cache_reader reader(cache_file());
  ASSERT_TRUE(reader.is_open());
  std::vector<std::string> expected;
  for (int n = 0; n < levels; ++n)
    expected.push_back("CREATE TABLE lod_" + std::to_string(n) +
                       " (rowid INTEGER PRIMARY KEY, data BLOB)");
  // Compares the number of tables, their order and the exact SQL text, so even a change of spacing
  // in the CREATE statement shows here.
  EXPECT_EQ(reader.table_sql(), expected);
}

// The cache is bounded: storing past the limit drops the tiles stored
// first, across levels, and a replaced tile counts once at its new size.
TEST_F(Service_tile_test, TheCacheKeepsWithinItsLimitDroppingTheOldestTilesFirst)
{
  ready();
  EXPECT_EQ(layer->cache_size_limit(), 256 * 1024 * 1024);
  // Zero and negative limits are ignored and leave the default of 256 MiB in place.
  layer->set_cache_size_limit(0);
  layer->set_cache_size_limit(-5);
  EXPECT_EQ(layer->cache_size_limit(), 256 * 1024 * 1024);
  layer->set_cache_size_limit(300);
  const std::vector<unsigned char> hundred(100, 7);
  ASSERT_TRUE(layer->store_tile_in_cache_(0, 0, 0, hundred.data(), 100));
  ASSERT_TRUE(layer->store_tile_in_cache_(1, 1, 0, hundred.data(), 100));
  ASSERT_TRUE(layer->store_tile_in_cache_(2, 2, 0, hundred.data(), 100));
  // Exactly 300 bytes at a limit of 300 still fits; trimming starts above the limit.
  EXPECT_EQ(layer->cached_bytes(), 300);
  // The first tile again, now smaller: replaced in place, nothing dropped.
  ASSERT_TRUE(layer->store_tile_in_cache_(0, 0, 0, hundred.data(), 50));
  // 300 - 100 + 50 = 250: the old size is taken off before the new one is added.
  EXPECT_EQ(layer->cached_bytes(), 250);
  // Two more tiles: the oldest (level 1, then level 2) go; the replaced
  // first tile counts from its new store.
  ASSERT_TRUE(layer->store_tile_in_cache_(3, 3, 0, hundred.data(), 100));
  // Each of these two stores goes to 250 + 100 = 350, over the limit, and drops one 100-byte tile
  // to return to 250. What remains is 50 + 100 + 100, for levels 0, 3 and 4.
  ASSERT_TRUE(layer->store_tile_in_cache_(4, 4, 0, hundred.data(), 100));
  EXPECT_EQ(layer->cached_bytes(), 250);
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(layer->get_tile_from_cache_(out, 0, 0, 0));
  EXPECT_FALSE(layer->get_tile_from_cache_(out, 1, 1, 0));
  EXPECT_FALSE(layer->get_tile_from_cache_(out, 2, 2, 0));
  EXPECT_TRUE(layer->get_tile_from_cache_(out, 3, 3, 0));
  EXPECT_TRUE(layer->get_tile_from_cache_(out, 4, 4, 0));
  Cache_reader reader(cache_file());
  EXPECT_EQ(reader.total_rows(), 3u);
  // A lower limit trims at once.
  layer->set_cache_size_limit(120);
  // From 250, dropping the level 0 tile leaves 200 and dropping level 3 leaves 100, which is
  // within 120. The newest tile survives.
  EXPECT_EQ(layer->cached_bytes(), 100);
  EXPECT_TRUE(layer->get_tile_from_cache_(out, 4, 4, 0));
}

TEST_F(Service_tile_test, ATileIsFetchedOnceCachedAsSentAndThenServedFromTheCache)
{
  ready();
  // The first request goes through the whole path: cache miss, host, server, decoding and storing.
  auto first = ask(2, 5, 7);
  ASSERT_EQ(first->m_state, Request::delivered);
  ASSERT_TRUE(first->m_bitmap);
  EXPECT_EQ(first->m_bitmap->width(), tile_pixels);
  EXPECT_EQ(centre_rgb(*first->m_bitmap), Test_map_service::tile_color(2, 5, 7));
  EXPECT_EQ(fetches(2, 5, 7), 1);
  EXPECT_EQ(layer->pending_count(), 0u);

  {
    // The block closes this second connection before the layer is used again.
    Cache_reader reader(cache_file());
    const auto rows = reader.rows(2);
    ASSERT_EQ(rows.size(), 1u);
    // The row id again: row 5 in the high half, column 7 in the low half.
    EXPECT_EQ(rows[0].first, 5 * 4294967296LL + 7);
    // The stored blob equals the PNG the service sent, byte for byte, so the layer caches the
    // answer itself and not a re-encoded bitmap.
    EXPECT_EQ(rows[0].second, service.tile_png(2, 5, 7));
    EXPECT_EQ(reader.total_rows(), 1u);
  }

  auto again = ask(2, 5, 7);
  EXPECT_EQ(again->m_state, Request::delivered);
  ASSERT_TRUE(again->m_bitmap);
  EXPECT_EQ(centre_rgb(*again->m_bitmap), Test_map_service::tile_color(2, 5, 7));
  EXPECT_EQ(fetches(2, 5, 7), 1);
  // The host was not even asked the second time; the server count alone would not show that.
  EXPECT_EQ(host->requested().size(), 1u);

  // The same row and column on another level is another tile.
  ask(3, 5, 7);
  EXPECT_EQ(fetches(3, 5, 7), 1);
  EXPECT_EQ(Cache_reader(cache_file()).rows(3).size(), 1u);
}

TEST_F(Service_tile_test, AnswersWithoutATileAreNotCached)
{
  ready();
  service.set_missing({{1, 0, 1}});
  service.set_broken({{1, 0, 2}});

  // No tile at the service: a transparent tile of the tile size.
  auto missing = ask(1, 0, 1);
  // A tile the service does not have counts as a valid answer, so the request is delivered with a
  // blank image instead of failing.
  ASSERT_EQ(missing->m_state, Request::delivered);
  ASSERT_TRUE(missing->m_bitmap);
  EXPECT_EQ(missing->m_bitmap->width(), tile_pixels);
  EXPECT_EQ(missing->m_bitmap->height(), tile_pixels);
  EXPECT_EQ(*missing->m_bitmap->getAddr32(3, 3), 0u);

  // Bytes that are no image: no image.
  auto broken = ask(1, 0, 2);
  EXPECT_EQ(broken->m_state, Request::no_image);
  EXPECT_FALSE(broken->m_bitmap);

  EXPECT_EQ(Cache_reader(cache_file()).total_rows(), 0u);
  ask(1, 0, 1);
  ask(1, 0, 2);
  // Because neither answer was stored, the repeated requests reach the server again; a cached
  // answer would leave these counts at 1.
  EXPECT_EQ(fetches(1, 0, 1), 2);
  EXPECT_EQ(fetches(1, 0, 2), 2);
}

TEST_F(Service_tile_test, AZeroByteBlobIsAMissAndAnUndecodableOneIsNoImage)
{
  ready();
  {
    // Writes rows into the layer's cache file behind its back, through a writable connection: an
    // empty blob for column 1 and four bytes that are no image for column 2. It is closed before
    // the layer reads.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(cache_file().c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT INTO lod_1 VALUES (" +
                            std::to_string(Service_tile_layer::row_id(1, 1)) + ", x''), (" +
                            std::to_string(Service_tile_layer::row_id(1, 2)) + ", x'00112233')";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  auto empty = ask(1, 1, 1);
  EXPECT_EQ(empty->m_state, Request::delivered);
  // The empty blob is treated as no entry, so the tile comes from the server.
  EXPECT_EQ(fetches(1, 1, 1), 1);

  auto undecodable = ask(1, 1, 2);
  EXPECT_EQ(undecodable->m_state, Request::no_image);
  // A blob with bytes in it counts as a hit even when it cannot be decoded: the request fails and
  // the server is not asked.
  EXPECT_EQ(fetches(1, 1, 2), 0);
}

TEST_F(Service_tile_test, TheHostIsAskedOncePerKeyAndStrayAnswersChangeNothing)
{
  ready();
  // Holding the answers keeps the first request pending while the second for the same key arrives.
  // Without it the first could be finished and cached already, and the second would be a plain
  // cache hit.
  server.hold([](const std::string&) { return true; });
  auto first = Request::create(Tile_key(2, 1, 1, 1));
  auto second = Request::create(Tile_key(2, 1, 1, 1));
  layer->process_tile_request_(first);
  layer->process_tile_request_(second);
  server.wait_for_held(1);
  EXPECT_EQ(host->requested().size(), 1u);
  EXPECT_EQ(layer->pending_count(), 1u);
  server.release_held();
  host->wait_idle();
  EXPECT_EQ(first->m_state, Request::delivered);
  // The second request was not queued, as the pending count of 1 shows, so the answer does not
  // touch it and it stays waiting.
  EXPECT_EQ(second->m_state, Request::waiting);
  EXPECT_EQ(fetches(2, 1, 1), 1);

  // Never asked for: neither used nor cached.
  const auto png = service.tile_png(2, 3, 3);
  layer->set_tile(2, 3, 3, png.data(), int(png.size()));
  // The one row is tile (1, 1) from the request above; the unasked tile (3, 3) added none.
  EXPECT_EQ(Cache_reader(cache_file()).rows(2).size(), 1u);

  // A cancelled request is dropped when its answer comes.
  server.hold([](const std::string&) { return true; });
  auto cancelled = Request::create(Tile_key(2, 2, 2, 2));
  layer->process_tile_request_(cancelled);
  server.wait_for_held(1);
  // Has to be set while the answer is still held, or the tile could be delivered before the
  // cancellation is seen.
  cancelled->m_cancelled = true;
  server.release_held();
  host->wait_idle();
  EXPECT_EQ(cancelled->m_state, Request::waiting);
  EXPECT_EQ(Cache_reader(cache_file()).rows(2).size(), 1u);
}

TEST_F(Service_tile_test, AnAnswerTakesThePendingRequestsOfItsRowAndSourceColumnInKeyOrder)
{
  ready();
  // The host's own fetches wait, so only the answers given here arrive.
  server.hold([](const std::string&) { return true; });
  // Source column 1 of row 1 at level 2 drawn at three columns (one west of
  // the origin), beside keys that differ in one number only.
  const std::vector<Tile_key> matching = {{2, 1, -3, 1}, {2, 1, 1, 1}, {2, 1, 5, 1}};
  // The other keys are queued before the matching ones, so an answer that simply took the oldest
  // request would pick a wrong one.
  const std::vector<Tile_key> others = {
      {2, 1, 2, 2}, {2, 0, 1, 1}, {2, 2, 1, 1}, {3, 1, 1, 1}, {1, 1, 1, 1}};
  std::vector<std::shared_ptr<Request>> wanted, unwanted;
  for (const Tile_key& k : others)
    unwanted.push_back(Request::create(k));
  for (const Tile_key& k : matching)
    wanted.push_back(Request::create(k));
  for (const auto& r : unwanted)
    layer->process_tile_request_(r);
  for (const auto& r : wanted)
    layer->process_tile_request_(r);
  // 3 matching and 5 other requests. All must be pending before the first answer, or the loop
  // below would prove nothing.
  ASSERT_EQ(layer->pending_count(), matching.size() + others.size());

  const auto png = service.tile_png(2, 1, 1);
  // Each set_tile serves one request, the lowest key first: the first answer takes drawn column
  // -3, the second column 1, the third column 5. The inner loop also checks that the later ones
  // are still waiting.
  for (std::size_t answered = 1; answered <= wanted.size(); ++answered) {
    layer->set_tile(2, 1, 1, png.data(), int(png.size()));
    for (std::size_t i = 0; i < wanted.size(); ++i)
      EXPECT_EQ(wanted[i]->m_state, i < answered ? Request::delivered : Request::waiting)
          << "answer " << answered << ", key " << wanted[i]->m_key;
    for (const auto& r : unwanted)
      EXPECT_NE(r->m_state, Request::delivered) << "answer " << answered << ", key " << r->m_key;
  }
  // One more finds nothing pending under that tile.
  layer->set_tile(2, 1, 1, png.data(), int(png.size()));
  // Of the 8 pending requests the 3 matching ones are gone and the 5 others untouched.
  EXPECT_EQ(layer->pending_count(), others.size());
  // The host's own fetches are still held; they have to finish, since TearDown waits for the host
  // to be idle.
  server.release_held();
}

TEST_F(Service_tile_test, AHostThatThrowsFailsTheRequestAndIsAskedAgainLater)
{
  ready();
  host->throw_on_request = true;
  auto failed = ask(1, 1, 1);
  EXPECT_EQ(failed->m_state, Request::no_image);
  // The failed key must leave the pending list. The host is asked once per pending key, so an
  // entry left behind would keep the next request from reaching it.
  EXPECT_EQ(layer->pending_count(), 0u);
  host->throw_on_request = false;
  auto next = ask(1, 1, 1);
  EXPECT_EQ(next->m_state, Request::delivered);
  // The host also records the call that threw, hence two.
  EXPECT_EQ(host->requested().size(), 2u);
}

TEST_F(Service_tile_test, ANewCachePathStartsEmptyAndDeletesTheOldFile)
{
  ready();
  ask(0, 0, 0);
  // Setting the path already in use is no change: the file and its row stay.
  layer->set_cache_path(cache_file());
  EXPECT_EQ(Cache_reader(cache_file()).rows(0).size(), 1u);

  // Whatever lay at the new path is replaced.
  {
    FILE* f = std::fopen(cache_file("other.db").c_str(), "w");
    std::fputs("not a database", f);
    std::fclose(f);
  }
  layer->set_cache_path(cache_file("other.db"));
  EXPECT_FALSE(file_exists(cache_file()));
  ASSERT_TRUE(layer->has_cache());
  EXPECT_EQ(Cache_reader(cache_file("other.db")).total_rows(), 0u);
  ask(0, 0, 0);
  // Tiles are not carried over to the new file, so the same tile is fetched a second time.
  EXPECT_EQ(fetches(0, 0, 0), 2);

  // The cache file lives no longer than its layer. The reset in TearDown then finds an empty
  // pointer, which does no harm.
  layer.reset();
  EXPECT_FALSE(file_exists(cache_file("other.db")));
}

} // namespace
