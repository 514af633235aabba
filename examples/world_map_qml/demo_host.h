// What the world map's QML cannot do by itself: where the data and the
// screenshots are, pictures of the window, the frame clock of the
// animated stretches, small text files for the checks, and the end of a
// scripted run. QML reaches it as the context property "demo".
#pragma once

#include "frame_clock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QQuickWindow;

namespace world_map {

class Demo_host : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString dataPath READ data_path CONSTANT)
  Q_PROPERTY(QString outputFolder READ output_folder CONSTANT)
  Q_PROPERTY(bool tour READ tour CONSTANT)
  Q_PROPERTY(bool firstViewOnly READ first_view_only CONSTANT)
  Q_PROPERTY(QString pointsPath READ points_path CONSTANT)

public:
  Demo_host(QString data_path, QString output_folder, bool tour, bool first_view_only, bool quit,
            QString points_path);
  ~Demo_host() override;

  // The window whose frames are timed and photographed; set once QML made it.
  void set_window(QQuickWindow* window);

  QString data_path() const { return data_path_; }
  QString output_folder() const { return output_folder_; }
  bool tour() const { return tour_; }
  bool first_view_only() const { return first_view_only_; }
  QString points_path() const { return points_path_; }
  QStringList written() const { return written_; }
  int status() const { return status_; }

  // Writes the window's picture as <name> in the output folder; with
  // --first-view, once two pictures a moment apart are the same.
  Q_INVOKABLE bool shoot(const QString& name);
  // Times the frames from now to endTiming, in the whole and, when given,
  // in the figures of its kind ("pan", "zoom", ...).
  Q_INVOKABLE void beginTiming(const QString& kind = QString());
  Q_INVOKABLE void endTiming();
  // The text of a file (UTF-8); empty when it cannot be read.
  Q_INVOKABLE QString readText(const QString& path) const;
  // Writes text as <name> in the output folder.
  Q_INVOKABLE bool writeText(const QString& name, const QString& text);
  // The run is over: the frame summary is written, and with --quit (or on
  // failure) the application leaves.
  Q_INVOKABLE void finish(bool ok, const QString& message);

private:
  bool prepare_folder_();

  // How long the first view waits for the window to settle: a label fades
  // in over a few frames, tiles may come later.
  static constexpr int settle_interval_ms_ = 200;
  static constexpr int settle_tries_ = 40;

  QString data_path_;
  QString output_folder_;
  bool tour_;
  bool first_view_only_;
  bool quit_;
  QString points_path_;
  QQuickWindow* window_ = nullptr;
  std::unique_ptr<map_viewer::Frame_clock> clock_;
  QStringList written_;
  int status_ = 0;
};

} // namespace world_map
