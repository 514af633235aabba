// The tour waits inside local event loops, so the map keeps pulsing and
// the window keeps drawing while each step reads top to bottom. A move is
// over when the map stands at its target; the layer's progress tells when
// the tiles of the view have all been answered, and a few equal grabs in a
// row that they have all been drawn.
#include "tour.h"

#include "views.h"

#include "qt_api/envelope.h"
#include "qt_api/layer.h"
#include "qt_api/map.h"
#include "qt_api/point.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace map_viewer {

namespace {

constexpr double move_seconds = 0.8;
constexpr int quiet_ms = 500; // no tile answers for this long: the view is loaded
constexpr int load_timeout_ms = 30000;
constexpr int move_timeout_ms = 15000;
constexpr int stable_grabs = 3;
constexpr int first_answer_ms = 5000;

} // namespace

Tour::Tour(QQuickWindow* window, Gavlin::Map* map, Gavlin::Layer* layer, QSize size, QString output)
    : window_(window), map_(map), layer_(layer), size_(size), output_(std::move(output)),
      clock_(window)
{
  QObject::connect(layer_, &Gavlin::Layer::layerProgress, window_, [this](const int& percent) {
    last_progress_ = percent;
    last_progress_at_ = QDateTime::currentMSecsSinceEpoch();
    ++progress_answers_;
  });
  QObject::connect(layer_, &Gavlin::Layer::layerCreateError, window_,
                   [this](const QString& e) { layer_error_ = e; });
}

bool Tour::closed_()
{
  // The user may close the window before the tour is over.
  if (window_->isVisible())
    return false;
  error_ = QStringLiteral("the window was closed before the tour was over");
  return true;
}

void Tour::wait_(int ms)
{
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Tour::wait_until_(const std::function<bool()>& done, int timeout_ms)
{
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout_ms || closed_())
      return false;
    wait_(20);
  }
  return true;
}

bool Tour::arrived_(double x, double y, double resolution) const
{
  const Gavlin::Envelope now = map_->extent();
  const double shown = map_->resolution();
  if (now.isEmpty() || !(shown > 0))
    return false;
  // Within a pixel of the target centre, at the target resolution (or at
  // the present one when only panning).
  const double target = resolution > 0 ? resolution : shown;
  return std::abs(shown - target) <= 1e-6 * target && std::abs(now.centerX() - x) <= shown &&
         std::abs(now.centerY() - y) <= shown;
}

bool Tour::move_(const std::function<void()>& start, double x, double y, double resolution)
{
  answers_before_move_ = progress_answers_;
  clock_.begin_stretch();
  start();
  const bool arrived = wait_until_([&] { return arrived_(x, y, resolution); }, move_timeout_ms);
  clock_.end_stretch();
  arrived_at_ = QDateTime::currentMSecsSinceEpoch();
  if (!arrived && error_.isEmpty())
    error_ = QStringLiteral("the map did not reach (%1, %2) within %3 s")
                 .arg(x, 0, 'f', 0)
                 .arg(y, 0, 'f', 0)
                 .arg(move_timeout_ms / 1000);
  return arrived;
}

bool Tour::settle_(QImage* shown)
{
  // The map asks for a view's tiles once it stands still, a few pulses
  // after the arrival or later on a busy machine: every view of the tour
  // needs tiles it has not seen, so their first answer is waited for
  // (briefly, in case they were all at hand). The quiet time then counts
  // from the later of the arrival and the last tile answer.
  wait_until_([this] { return progress_answers_ > answers_before_move_; }, first_answer_ms);
  const bool loaded = wait_until_(
      [this] {
        return (last_progress_ == 100 || last_progress_ == -1) &&
               QDateTime::currentMSecsSinceEpoch() - std::max(last_progress_at_, arrived_at_) >
                   quiet_ms;
      },
      load_timeout_ms);
  if (!loaded) {
    if (error_.isEmpty())
      error_ = QStringLiteral("the tiles of a view did not arrive within %1 s")
                   .arg(load_timeout_ms / 1000);
    return false;
  }
  // Answered tiles are decoded before they are drawn: the picture is done
  // when several grabs in a row agree.
  QImage previous = window_->grabWindow();
  int same = 0;
  for (int i = 0; i < 100 && !closed_(); ++i) {
    wait_(150);
    *shown = window_->grabWindow();
    same = !shown->isNull() && *shown == previous ? same + 1 : 0;
    if (same == stable_grabs)
      return true;
    previous = *shown;
  }
  if (error_.isEmpty())
    error_ = QStringLiteral("the picture kept changing after the tiles arrived");
  return false;
}

bool Tour::shoot_(const QImage& shown, const char* file)
{
  // On a high-density screen the grab has device pixels; the screenshot
  // has the size asked for.
  const QImage image = shown.size() == size_
                           ? shown
                           : shown.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QString path = QDir(output_).filePath(QLatin1String(file));
  if (!image.save(path, "PNG")) {
    error_ = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  written_.append(path);
  return true;
}

bool Tour::run()
{
  const bool ready =
      wait_until_([&] { return map_->isReady() || !layer_error_.isEmpty(); }, load_timeout_ms);
  if (!layer_error_.isEmpty() || !ready) {
    if (!layer_error_.isEmpty())
      error_ = QStringLiteral("the tiled layer failed: %1").arg(layer_error_);
    else if (error_.isEmpty())
      error_ = QStringLiteral("the map did not become ready");
    return false;
  }
  if (!QDir().mkpath(output_)) {
    error_ = QStringLiteral("cannot make the folder %1").arg(output_);
    return false;
  }
  map_->setAnimationMode(Gavlin::AnimationMode::Animate);
  map_->setAnimationDuration(move_seconds);
  map_->setPanAnimationEnabled(true);
  const Gavlin::SpatialReference sr = map_->spatialReference();

  QImage shown;
  bool first = true;
  for (const View& view : tour_views) {
    const Gavlin::Point centre(view.x(), view.y(), sr);
    if (!first) {
      // A pan at the old level before zooming in on the next view: the
      // map slides across loaded and new tiles alike.
      const Gavlin::Envelope now = map_->extent();
      const Gavlin::Point between((now.centerX() + centre.x()) / 2,
                                  (now.centerY() + centre.y()) / 2, sr);
      if (!move_([&] { map_->panTo(between); }, between.x(), between.y(), 0))
        return false;
    }
    first = false;
    const double resolution = resolution_of(view.level);
    if (!move_([&] { map_->zoomToResolution(resolution, centre); }, centre.x(), centre.y(),
               resolution))
      return false;
    if (!settle_(&shown) || !shoot_(shown, view.file))
      return false;
  }
  // Out again to the world, for the user who stays to drag and zoom.
  const Gavlin::Point middle(0, 0, sr);
  if (!move_([&] { map_->zoomToResolution(resolution_of(1), middle); }, 0, 0, resolution_of(1)))
    return false;

  const QString summary = QDir(output_).filePath(QLatin1String(frame_summary_file));
  if (!clock_.write(summary)) {
    error_ = QStringLiteral("cannot write %1").arg(summary);
    return false;
  }
  written_.append(summary);
  return true;
}

} // namespace map_viewer
