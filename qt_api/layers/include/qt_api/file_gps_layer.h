// A GPS layer that plays back a recorded NMEA log, one step of a few
// lines every playbackRate milliseconds, from the start again at the end
// when loopPlayback is set, so that an application can be shown with a
// recorded track. The three values are fixed at construction; a missing
// file or a rate of 0 or less is reported at the first start, timeout or
// setTimeout.
#pragma once

#include <QString>

#include "qt_api/gps_layer.h"

namespace Gavlin {

class FileGPSLayer : public GPSLayer {
  Q_OBJECT
public:
  // No file and rate -1: such a layer cannot connect.
  explicit FileGPSLayer(QObject* parent = nullptr);
  FileGPSLayer(const QString& filePath, const int& playbackRate, const bool& loopPlayback, QObject* parent = nullptr);

  QString filePath() const;
  int playbackRate() const;
  bool loopPlayback() const;
};

} // namespace Gavlin
