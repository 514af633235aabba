// What the label tests share: a label engine that records the features it
// is told to update, can answer "reload", stall its update on demand and
// place labels in it, a label class over the map core's label text symbol,
// a placed label's render position with settable answers, and a label
// graphic that calls back whenever a step sets its alpha.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../labels/labelable_fakes.h"
#include "labeling/label_class.h"
#include "labeling/render_position.h"
#include "map_renderer/graphics_pipeline/graphic_2d.h"
#include "map_renderer/label_text_symbol.h"
#include "test_data_dir.h"

namespace label_test {

namespace L = Wexo_ostrel::Labeling;
namespace M = Wexo_ostrel::Map_renderer;
namespace G = Wexo_ostrel::Geometry;

class Engine : public labelable_fakes::Recording_engine {
public:
  void schedule_update_features(const std::vector<L::Feature_id>& ids, const int& source) override
  {
    {
      std::lock_guard<std::mutex> lock(ids_mutex_);
      updated.push_back(ids);
    }
    Recording_engine::schedule_update_features(ids, source);
  }
  void schedule_reload_extent(const std::shared_ptr<const L::Extent>& extent) override
  {
    ++reloads;
    last_extent = extent;
    Recording_engine::schedule_reload_extent(extent);
  }
  bool does_need_to_reload(const std::shared_ptr<const L::Extent>&) const override { return true; }
  void cancel_update_labels() override { ++cancels; }
  // While stalled, update_labels waits for release(). Then `pass`, when
  // set, stands for the engine's placing, on the thread that runs it.
  void update_labels() override
  {
    {
      std::unique_lock<std::mutex> lock(stall_mutex_);
      stall_changed_.wait(lock, [this] { return !stalled_; });
    }
    Recording_engine::update_labels();
    if (pass)
      pass();
  }
  void stall()
  {
    std::lock_guard<std::mutex> lock(stall_mutex_);
    stalled_ = true;
  }
  void release()
  {
    {
      std::lock_guard<std::mutex> lock(stall_mutex_);
      stalled_ = false;
    }
    stall_changed_.notify_all();
  }
  std::vector<std::vector<L::Feature_id>> updates() const
  {
    std::lock_guard<std::mutex> lock(ids_mutex_);
    return updated;
  }

  std::function<void()> pass;
  std::atomic<int> reloads{0};
  std::atomic<int> cancels{0};
  std::shared_ptr<const L::Extent> last_extent;

private:
  mutable std::mutex ids_mutex_;
  std::vector<std::vector<L::Feature_id>> updated;
  std::mutex stall_mutex_;
  std::condition_variable stall_changed_;
  bool stalled_ = false;
};

inline std::shared_ptr<L::Label_class> text_class(const std::string& expression = "[NAME]",
                                                  const std::string& where = "")
{
  auto cls = L::Label_class::create(std::make_shared<M::Label_text_symbol_impl>(), expression);
  if (!where.empty())
    cls->set_where_clause(where);
  return cls;
}

// A label class read from the tests' label JSON (tests/data/labels).
inline std::shared_ptr<L::Label_class> json_class(const std::string& file)
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/labels/" + file);
  std::stringstream text;
  text << in.rdbuf();
  return L::Label_class::create(text.str(), std::make_shared<M::Label_text_symbol_impl>());
}

class Position : public L::Render_position<2> {
public:
  G::Point_2D anchor{0, 0};
  G::Point_2D offset{0, 0};
  double angle = 0.0;
  double opacity = 1.0;
  double min_scale = 0.0;
  double max_scale = 0.0;
  bool align_to_map = false;
  // A label along a line: its glyphs go to these graphemes.
  bool exact = false;
  std::vector<L::Grapheme_position<2>> graphemes;
  L::Grapheme_metrics metrics;

  G::Point_2D get_feature_anchor() const override { return anchor; }
  bool get_align_to_map() const override { return align_to_map; }
  void set_align_to_map(bool align) override { align_to_map = align; }
  G::Point_2D get_label_orientation() const override { return {1, 0}; }
  double get_angle_deg() const override { return angle; }
  G::Point_2D get_feature_anchor_finish() const override { return anchor; }
  G::Point_2D get_offset() const override { return offset; }
  void set_opacity(double o) override { opacity = o; }
  double get_opacity() const override { return opacity; }
  bool operator==(const L::Render_position<2>&) const override { return false; }
  bool uses_exact_positioning() const override { return exact; }
  double get_minscale() const override { return min_scale; }
  double get_maxscale() const override { return max_scale; }
  const std::vector<L::Grapheme_position<2>>& get_grapheme_positions() const override
  {
    return graphemes;
  }
  const L::Grapheme_metrics& get_grapheme_metrics() const override { return metrics; }
};

// A label graphic of a kind of its own: the step sets its alpha through
// set_alpha (not through a fade group), which calls back.
class Watched_graphic : public M::Graphic_2D {
public:
  // The key of Graphic_2D's constructor is private to it; braces make one.
  Watched_graphic() : M::Graphic_2D({}) {}
  void set_alpha(std::uint8_t alpha) override
  {
    M::Graphic_2D::set_alpha(alpha);
    if (on_alpha)
      on_alpha();
  }
  std::function<void()> on_alpha;
};

} // namespace label_test
