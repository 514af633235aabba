// The file GPS layer. Its connecting step ends the worker before it takes
// the driver lock and starts it again afterwards: the worker may be
// waiting for that lock to read the old driver, so stopping it while the
// lock is held would never return.
#include "qt_api/file_gps_layer.h"

#include <QFile>

#include "file_gps_layer_impl.h"

namespace Gavlin {

namespace {

const QString create_failed = QStringLiteral("Error: Failed to create a File GPS Driver.");

} // namespace

File_gps_layer_impl::File_gps_layer_impl(const QString& path, int rate, bool loop, QObject* parent)
    : Gps_layer_impl(parent), file_path(path), playback_rate(rate), loop_playback(loop)
{
  layer_type_ = LayerTypeFileGPS;
}

void File_gps_layer_impl::create_driver()
{
  if (!QFile::exists(file_path)) {
    emit gps_layer_error(create_failed + QStringLiteral(" File not found."));
    stop_message_loop();
    return;
  }
  if (playback_rate <= 0) {
    emit gps_layer_error(create_failed + QStringLiteral(" Playback rate invalid. It should be greater than 0."));
    stop_message_loop();
    return;
  }
  stop_message_loop();
  const bool made = replace_driver(
      [this] { return CreateFileGPSDriver(file_path.toUtf8().constData(), playback_rate, loop_playback, this); });
  if (!made)
    emit gps_layer_error(create_failed);
  start_message_loop();
}

FileGPSLayer::FileGPSLayer(QObject* parent) : FileGPSLayer(QString(), -1, false, parent) {}

FileGPSLayer::FileGPSLayer(const QString& path, const int& rate, const bool& loop, QObject* parent)
    : GPSLayer(new File_gps_layer_impl(path, rate, loop), parent)
{
  initConnections();
}

QString FileGPSLayer::filePath() const { return static_cast<File_gps_layer_impl*>(gps_impl())->file_path; }
int FileGPSLayer::playbackRate() const { return static_cast<File_gps_layer_impl*>(gps_impl())->playback_rate; }
bool FileGPSLayer::loopPlayback() const { return static_cast<File_gps_layer_impl*>(gps_impl())->loop_playback; }

} // namespace Gavlin
