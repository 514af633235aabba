// Times the frames the window shows while the map animates: the gaps
// between swapped frames inside each timed stretch, summed up as the count,
// median and 95th percentile, over all stretches and over the stretches of
// each kind (pans, zooms, ...). Frames arrive on the render thread.
#pragma once

#include <QString>

#include <chrono>
#include <map>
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
  // tiles load stay out of the figures. A stretch of a named kind counts
  // in the whole and in its kind's figures.
  void begin_stretch(const QString& kind = QString());
  void end_stretch();
  Frame_summary summary() const;
  // The figures of one kind's stretches; zeros for a kind never timed.
  Frame_summary summary(const QString& kind) const;
  // "frames N", "median_ms M", "p95_ms P", one a line, then the same three
  // for each kind with its name in front ("pan_frames N", ...), kinds in
  // alphabetical order; false if unwritten.
  bool write(const QString& path) const;

private:
  void frame_swapped_();

  mutable std::mutex mutex_;
  bool timing_ = false;
  bool have_last_ = false;
  std::chrono::steady_clock::time_point last_;
  std::vector<double> gaps_ms_;
  QString kind_;
  std::map<QString, std::vector<double>> kind_gaps_ms_;
};

} // namespace map_viewer
