// The test host of a service tile layer: it fetches each requested tile
// from the test server with libcurl on its own threads and answers through
// set_tile as the public tiled layer does (a failed fetch with length -1).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "curl_fetcher.h"
#include "map_renderer/service_tile_layer.h"
#include "test_map_service.h"

namespace map_renderer_test {

// Records each tile request, fetches the tile in the background and passes the answer to the
// attached layer on the fetching thread. The layer is held weakly, so attach must come before the
// first request, and answers for a layer that is gone are dropped. Cancelling is only recorded:
// the transfer still runs and its answer is still delivered. mutex_ guards the two records, which
// are handed out as copies.
class Service_tile_host
    : public Wexo_ostrel::Map_renderer::Service_tile_layer::Tile_request_callback {
public:
  using Key = std::tuple<int, int, int>; // level, row, column
  using Layer = Wexo_ostrel::Map_renderer::Service_tile_layer;

  Service_tile_host(std::string base_url, int threads = 4)
      : base_url_(std::move(base_url)), fetcher_(threads)
  {
  }
  // Queued answers capture this, so they must all have run before any member goes away.
  ~Service_tile_host() { fetcher_.wait_idle(); }

  void attach(const std::shared_ptr<Layer>& layer) { layer_ = layer; }

  void request_tile(std::int32_t level, std::int32_t column, std::int32_t row) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored as level, row, column, although the callback's arguments come as level, column,
      // row. The request is recorded before the throw below, so a refused one still shows in
      // requested().
      requested_.emplace_back(level, row, column);
    }
    if (throw_on_request)
      throw std::runtime_error("host cannot take the request");
    fetcher_.fetch(base_url_ + Test_map_service::tile_path(level, row, column),
                   [this, level, row, column](long status, std::vector<unsigned char> body) {
                     // Locking keeps the layer alive until set_tile returns.
                     auto layer = layer_.lock();
                     if (!layer)
                       return;
                     if (status == 200)
                       layer->set_tile(level, column, row, body.data(), std::int32_t(body.size()));
                     else
                       layer->set_tile(level, column, row, nullptr, -1);
                   });
  }
  void cancel_tile(std::int32_t level, std::int32_t column, std::int32_t row) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_.emplace_back(level, row, column);
  }

  void wait_idle() { fetcher_.wait_idle(); }
  std::vector<Key> requested() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
  }
  std::vector<Key> cancelled() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
  }

  std::atomic<bool> throw_on_request{false};

private:
  std::string base_url_;
  std::weak_ptr<Layer> layer_;
  mutable std::mutex mutex_;
  std::vector<Key> requested_;
  std::vector<Key> cancelled_;
  // Declared last, so it is destroyed first and its threads are joined while the members they use
  // still exist.
  Curl_fetcher fetcher_;
};

} // namespace map_renderer_test
