// A tiled layer for tests over a small world: 1024 map units wide centred
// on the origin, 16-pixel tiles and four levels (8, 4, 2 and 1 units per
// pixel, so 8, 16, 32 and 64 columns). Its source answers from a table of
// PNG tiles made on first use, on a worker thread of its own, each key as
// its policy says: an image, no image, late (held until released), never,
// or by throwing. A tile's colour names its level, row and source column,
// so a pixel read back tells which tile was drawn there.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../fake_spatial_reference.h"
#include "map_renderer/tile_layer.h"
#include "platform/sk_bitmap.h"
#include "platform/sk_image_codec.h"

namespace tile_test {

namespace mr = Wexo_ostrel::Map_renderer;

constexpr double world_width = 1024.0;
constexpr int tile_pixels = 16;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb& a, const Rgb& b)
  {
    return a.r == b.r && a.g == b.g && a.b == b.b;
  }
};

inline Rgb tile_color(int level, int row, int column)
{
  return {60 + level * 50, (row * 4) % 256, (column * 4) % 256};
}

inline std::vector<unsigned char> tile_png(int level, int row, int column, int pixels = tile_pixels)
{
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, pixels, pixels);
  b.allocPixels();
  const Rgb c = tile_color(level, row, column);
  b.eraseARGB(255, unsigned(c.r), unsigned(c.g), unsigned(c.b));
  std::vector<unsigned char> png;
  SkImageEncoder::EncodeData(b, SkImageEncoder::kPNG_Type, 100, &png);
  return png;
}

// image_now decodes and answers on the request task itself.
enum class Answer { image, image_now, no_image, late, never, throw_now, unexpected_state };

class Table_tile_layer : public mr::Tile_layer {
public:
  // Tiles of `pixels` pixels keep their map size: the resolutions scale.
  explicit Table_tile_layer(Type type = Type::service_tile, int pixels = tile_pixels)
      : Tile_layer(nullptr, type), pixels_(pixels)
  {
    auto sr = std::make_shared<map_renderer_test::Fake_spatial_reference>(3857, "world", 3857);
    sr->pannable = true;
    sr->pannable_extent = Wexo_ostrel::Geometry::Envelope_2D(-512, -512, 512, 512);
    {
      std::lock_guard<std::mutex> lock(m_tiling_mutex);
      m_cache_info.set_tile_size(pixels, pixels);
      m_cache_info.m_dpi = 96;
      m_cache_info.m_origin = {-512.0, 512.0};
      m_cache_info.m_full_extent = Wexo_ostrel::Geometry::Envelope_2D(-512, -512, 512, 512);
      int level = 0;
      for (double r : {8.0, 4.0, 2.0, 1.0}) {
        r = r * tile_pixels / pixels;
        m_cache_info.add_lod(level++, r * 96 / 0.0254, r);
      }
    }
    set_spatial_reference_(sr, nullptr);
    set_initialized_(true);
    worker_ = std::thread([this] { work_(); });
  }
  ~Table_tile_layer() override { stop(); }

  void stop()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_cv_.notify_all();
    if (worker_.joinable())
      worker_.join();
  }

  // What the source answers for a key; an image by default.
  std::function<Answer(const mr::Tile_key&)> policy;
  // Called on the task thread before the request is queued.
  std::function<void(const mr::Tile_key&)> on_request;
  int max_tasks = 0; // 0: the processor count

  // Requests seen (in order), answers given.
  std::vector<mr::Tile_key> requested() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
  }
  // Requests in the order they were made (by request id), which is the
  // order the layer asked for them whatever order the tasks ran in.
  std::vector<mr::Tile_key> requested_by_id() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<int, mr::Tile_key>> v;
    for (std::size_t i = 0; i < requested_.size(); ++i)
      v.emplace_back(request_ids_[i], requested_[i]);
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<mr::Tile_key> keys;
    for (auto& e : v)
      keys.push_back(e.second);
    return keys;
  }
  // The ids of the requests seen, in the order seen.
  std::vector<int> request_ids() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_ids_;
  }
  void wait_for_answers(std::size_t n)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_answers_ = n;
    cv_.wait(lock, [&] { return answered_ >= n; });
    wanted_answers_ = std::size_t(-1);
  }
  void wait_for_requests(std::size_t n)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_requests_ = n;
    cv_.wait(lock, [&] { return requested_.size() >= n; });
    wanted_requests_ = std::size_t(-1);
  }
  void reset_answered()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answered_ = 0;
    requested_.clear();
    request_ids_.clear();
  }
  std::size_t answered() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
  }
  // Answers the held late requests with images.
  void release_late()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& r : late_)
      queue_.push_back(r);
    late_.clear();
    work_cv_.notify_all();
  }
  // The held late requests, for a test to answer on threads of its own.
  std::vector<std::shared_ptr<Tile_request>> take_late()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<Tile_request>> v(late_.begin(), late_.end());
    late_.clear();
    return v;
  }
  // Answers a request with its image on the calling thread.
  void deliver(const std::shared_ptr<Tile_request>& request) { answer_(request); }
  std::list<std::pair<std::list<mr::Tile_key>, bool>> cancellations() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancellations_;
  }
  std::function<void(const std::list<mr::Tile_key>&, bool)> on_cancel;

  using Tile_layer::m_cache_info;

protected:
  void process_tile_request_(const std::shared_ptr<Tile_request>& request) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requested_.push_back(request->m_key);
      request_ids_.push_back(request->m_id);
      if (requested_.size() >= wanted_requests_)
        cv_.notify_all();
    }
    if (on_request)
      on_request(request->m_key);
    const Answer a = policy ? policy(request->m_key) : Answer::image;
    if (a == Answer::throw_now) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        count_answer_();
      }
      throw std::runtime_error("source failed");
    }
    if (a == Answer::image_now) {
      answer_(request, a);
      std::lock_guard<std::mutex> lock(mutex_);
      count_answer_();
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (a == Answer::late)
      late_.push_back(request);
    else if (a != Answer::never)
      queue_.push_back(request);
    work_cv_.notify_all();
  }
  void on_cancel_requests_(const std::list<mr::Tile_key>& keys, bool all) override
  {
    if (on_cancel)
      on_cancel(keys, all);
    std::lock_guard<std::mutex> lock(mutex_);
    cancellations_.emplace_back(keys, all);
  }
  int max_request_tasks_() const override
  {
    return max_tasks > 0 ? max_tasks : Tile_layer::max_request_tasks_();
  }

private:
  void work_()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_)
        return;
      auto request = queue_.front();
      queue_.pop_front();
      lock.unlock();
      answer_(request);
      lock.lock();
      count_answer_();
    }
  }
  // Under mutex_; wakes a waiting test only once its count is reached.
  void count_answer_()
  {
    if (++answered_ >= wanted_answers_)
      cv_.notify_all();
  }
  // Queued answers ask the policy again: it may have changed meanwhile.
  void answer_(const std::shared_ptr<Tile_request>& request)
  {
    answer_(request, policy ? policy(request->m_key) : Answer::image);
  }
  void answer_(const std::shared_ptr<Tile_request>& request, Answer a)
  {
    const mr::Tile_key& k = request->m_key;
    if (a == Answer::no_image) {
      request->m_state = Tile_request::no_image;
    } else if (a == Answer::unexpected_state) {
      request->m_state = Tile_request::started;
    } else {
      const std::vector<unsigned char>& png = png_for_(k);
      request->m_bitmap = decode_bitmap_(png.data(), int(png.size()));
      request->m_state = Tile_request::delivered;
    }
    Tile_layer::process_tile_request_(request);
  }
  // A tile's PNG is made on first use and then kept, unchanged, while the
  // layer lives. A host serving tiles from memory would not take a lock
  // per look-up: the world's tiles have fixed slots (by level, row and
  // source column) that are published once made, so a read is one load.
  // Keys off the world's grid share a map under the lock.
  const std::vector<unsigned char>& png_for_(const mr::Tile_key& k)
  {
    const int slot = slot_of_(k);
    if (slot >= 0)
      if (const auto* png = slots_[std::size_t(slot)].load(std::memory_order_acquire))
        return *png;
    std::lock_guard<std::mutex> lock(table_mutex_);
    auto& png = table_[mr::Tile_key(k.m_level, k.m_row, 0, k.m_wrap_column)];
    if (png.empty()) {
      png = tile_png(k.m_level, k.m_row, k.m_wrap_column, pixels_);
      if (slot >= 0)
        slots_[std::size_t(slot)].store(&png, std::memory_order_release);
    }
    return png;
  }
  // Level l has 8 << l rows and columns; -1 off the grid.
  static int slot_of_(const mr::Tile_key& k)
  {
    if (k.m_level < 0 || k.m_level >= levels)
      return -1;
    const int n = 8 << k.m_level;
    if (k.m_row < 0 || k.m_row >= n || k.m_wrap_column < 0 || k.m_wrap_column >= n)
      return -1;
    int first = 0;
    for (int l = 0; l < k.m_level; ++l)
      first += (8 << l) * (8 << l);
    return first + k.m_row * n + k.m_wrap_column;
  }
  static constexpr int levels = 4;
  static constexpr std::size_t slot_count = 64 + 256 + 1024 + 4096;

  mutable std::mutex mutex_;
  std::condition_variable cv_, work_cv_;
  std::size_t wanted_answers_ = std::size_t(-1), wanted_requests_ = std::size_t(-1);
  std::deque<std::shared_ptr<Tile_request>> queue_, late_;
  std::vector<mr::Tile_key> requested_;
  std::vector<int> request_ids_;
  std::list<std::pair<std::list<mr::Tile_key>, bool>> cancellations_;
  std::size_t answered_ = 0;
  bool stopping_ = false;
  std::mutex table_mutex_;
  // By level, row and source column (the drawn column is 0); entries
  // never move (node-based), so the slots point into it.
  std::unordered_map<mr::Tile_key, std::vector<unsigned char>, mr::Tile_key_hash> table_;
  std::array<std::atomic<const std::vector<unsigned char>*>, slot_count> slots_{};
  std::thread worker_;
  int pixels_;
};

} // namespace tile_test
