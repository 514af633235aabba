// The scripted tour: animated pans and zooms over the grid, a screenshot of
// each of the three views once its tiles have arrived and the picture has
// stopped changing, and the frame-time summary of the animated stretches.
#pragma once

#include "frame_clock.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QQuickWindow;

namespace Gavlin {
class Layer;
class Map;
} // namespace Gavlin

namespace map_viewer {

class Tour {
public:
  Tour(QQuickWindow* window, Gavlin::Map* map, Gavlin::Layer* layer, QSize size, QString output);

  // Runs the tour inside the application's event loop; false with a message
  // in error() when the layer fails or the map never shows it. The files
  // written so far are in written().
  bool run();
  QString error() const { return error_; }
  QStringList written() const { return written_; }

private:
  bool closed_();
  bool wait_until_(const std::function<bool()>& done, int timeout_ms);
  void wait_(int ms);
  bool arrived_(double x, double y, double resolution) const;
  // Starts a move and waits for the map to arrive (resolution 0: a pan).
  bool move_(const std::function<void()>& start, double x, double y, double resolution);
  bool settle_(QImage* shown);
  bool shoot_(const QImage& shown, const char* file);

  QQuickWindow* window_;
  Gavlin::Map* map_;
  Gavlin::Layer* layer_;
  QSize size_;
  QString output_;
  Frame_clock clock_;
  QString error_;
  QString layer_error_;
  QStringList written_;
  int last_progress_ = -1;
  qint64 last_progress_at_ = 0;
  qint64 arrived_at_ = 0;
  long progress_answers_ = 0;
  long answers_before_move_ = 0;
};

} // namespace map_viewer
