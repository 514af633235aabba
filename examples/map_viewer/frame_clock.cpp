// Frame gaps measured on the render thread as the frames are swapped, the
// closest the application gets to when they reach the screen.
#include "frame_clock.h"

#include <QFile>
#include <QQuickWindow>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <utility>

namespace map_viewer {

// Collects the time between swapped frames during a timed stretch and reduces the gaps to a count,
// a median and a 95th percentile. The render thread appends gaps while other threads open and
// close stretches, read figures or write them to a file, so one mutex guards the shared state.
// Gaps pile up over stretches, both in a common list and in a list per named kind.
Frame_summary summarise(std::vector<double> gaps_ms)
{
  Frame_summary s;
  if (gaps_ms.empty())
    return s;
  std::sort(gaps_ms.begin(), gaps_ms.end());
  const std::size_t n = gaps_ms.size();
  s.frames = static_cast<int>(n);
  s.median_ms = n % 2 ? gaps_ms[n / 2] : (gaps_ms[n / 2 - 1] + gaps_ms[n / 2]) / 2;
  // Nearest rank counts from 1: 30 gaps give ceil(28.5) = 29, hence index 28.
  const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
  s.p95_ms = gaps_ms[std::max<std::size_t>(rank, 1) - 1];
  return s;
}

Frame_clock::Frame_clock(QQuickWindow* window)
{
  // The direct connection runs the handler on the thread that emits the signal; a queued one would
  // time the event loop instead.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window, [this] { frame_swapped_(); },
      Qt::DirectConnection);
}

void Frame_clock::begin_stretch(const QString& kind)
{
  std::lock_guard<std::mutex> lock(mutex_);
  timing_ = true;
  // The first frame of a stretch just sets the reference, so four frames yield three gaps.
  have_last_ = false;
  kind_ = kind;
}

void Frame_clock::end_stretch()
{
  std::lock_guard<std::mutex> lock(mutex_);
  timing_ = false;
}

void Frame_clock::frame_swapped_()
{
  // Read before locking, so that waiting for the mutex does not lengthen the gap.
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!timing_)
    return;
  if (have_last_) {
    const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
    gaps_ms_.push_back(gap);
    if (!kind_.isEmpty())
      kind_gaps_ms_[kind_].push_back(gap);
  }
  last_ = now;
  have_last_ = true;
}

Frame_summary Frame_clock::summary() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return summarise(gaps_ms_);
}

Frame_summary Frame_clock::summary(const QString& kind) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = kind_gaps_ms_.find(kind);
  return found == kind_gaps_ms_.end() ? Frame_summary{} : summarise(found->second);
}

bool Frame_clock::write(const QString& path) const
{
  // summary() takes the mutex itself and std::mutex is not recursive, so this comes before the
  // lock below.
  std::vector<std::pair<QString, Frame_summary>> figures{{QString(), summary()}};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& kind : kind_gaps_ms_)
      figures.emplace_back(kind.first + QLatin1Char('_'), summarise(kind.second));
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    return false;
  QTextStream out(&file);
  for (const auto& f : figures)
    out << f.first << "frames " << f.second.frames << "\n"
        << f.first << "median_ms " << QString::number(f.second.median_ms, 'f', 2) << "\n"
        << f.first << "p95_ms " << QString::number(f.second.p95_ms, 'f', 2) << "\n";
  out.flush();
  return file.error() == QFileDevice::NoError;
}

} // namespace map_viewer
