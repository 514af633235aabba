// Times the frames the window shows while the map animates: the gaps
// between swapped frames inside each timed stretch, summed up as the count,
// median and 95th percentile. Frames arrive on the render thread.
#pragma once

#include <QString>

#include <chrono>
#include <mutex>
#include <vector>

class QQuickWindow;

namespace map_viewer {

struct Frame_summary {
  int frames = 0;
  double median_ms = 0;
  double p95_ms = 0;
};

// Median and nearest-rank 95th percentile of the gaps; zeros for none.
Frame_summary summarise(std::vector<double> gaps_ms);

class Frame_clock {
public:
  explicit Frame_clock(QQuickWindow* window);

  // Gaps count only between frames of one stretch, so the pauses while
  // tiles load stay out of the figures.
  void begin_stretch();
  void end_stretch();
  Frame_summary summary() const;
  // "frames N", "median_ms M", "p95_ms P", one a line; false if unwritten.
  bool write(const QString& path) const;

private:
  void frame_swapped_();

  mutable std::mutex mutex_;
  bool timing_ = false;
  bool have_last_ = false;
  std::chrono::steady_clock::time_point last_;
  std::vector<double> gaps_ms_;
};

}  // namespace map_viewer
