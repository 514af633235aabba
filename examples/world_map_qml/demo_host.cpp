// The world map's host services: screenshots, frame timing, check files.
#include "demo_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace world_map {

Demo_host::Demo_host(QString data_path, QString output_folder, bool tour, bool first_view_only,
                     bool quit, QString points_path)
    : data_path_(std::move(data_path)), output_folder_(std::move(output_folder)), tour_(tour),
      first_view_only_(first_view_only), quit_(quit), points_path_(std::move(points_path))
{
}

// The clock listens to the window's render thread: it goes before the window.
Demo_host::~Demo_host() = default;

void Demo_host::set_window(QQuickWindow* window)
{
  window_ = window;
  clock_ = window ? std::make_unique<map_viewer::Frame_clock>(window) : nullptr;
}

bool Demo_host::prepare_folder_()
{
  return QDir().mkpath(output_folder_);
}

bool Demo_host::shoot(const QString& name)
{
  if (!window_ || !prepare_folder_())
    return false;
  QImage picture = window_->grabWindow();
  // The first view is compared with a reference picture: it is taken once
  // the window stops changing, so that labels still fading in (placed late
  // on a loaded machine) are not caught half drawn.
  for (int wait = 0; first_view_only_ && wait < settle_tries_ && !picture.isNull(); ++wait) {
    QEventLoop loop;
    QTimer::singleShot(settle_interval_ms_, &loop, &QEventLoop::quit);
    loop.exec();
    QImage again = window_->grabWindow();
    if (again == picture)
      break;
    picture = std::move(again);
  }
  const QString path = QDir(output_folder_).filePath(name);
  if (picture.isNull() || !picture.save(path))
    return false;
  written_ << path;
  return true;
}

void Demo_host::beginTiming(const QString& kind)
{
  if (clock_)
    clock_->begin_stretch(kind);
}

void Demo_host::endTiming()
{
  if (clock_)
    clock_->end_stretch();
}

QString Demo_host::readText(const QString& path) const
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(file.readAll());
}

bool Demo_host::writeText(const QString& name, const QString& text)
{
  if (!prepare_folder_())
    return false;
  const QString path = QDir(output_folder_).filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
    return false;
  written_ << path;
  return true;
}

void Demo_host::finish(bool ok, const QString& message)
{
  if (clock_ && !first_view_only_ && prepare_folder_()) {
    const QString path = QDir(output_folder_).filePath(QStringLiteral("frame_times.txt"));
    if (clock_->write(path))
      written_ << path;
  }
  for (const QString& path : written_)
    std::printf("wrote %s\n", qPrintable(path));
  if (!ok) {
    std::fprintf(stderr, "world map: %s\n", qPrintable(message));
    status_ = 1;
  }
  std::fflush(stdout);
  if (quit_ || !ok)
    QCoreApplication::exit(status_);
}

} // namespace world_map
