// The file GPS layer's connecting step: checks the log and the rate, then
// makes a playback driver through the bridge.
#pragma once

#include <QString>

#include "gps_layer_impl.h"

namespace Gavlin {

class File_gps_layer_impl : public Gps_layer_impl {
public:
  File_gps_layer_impl(const QString& file_path, int playback_rate, bool loop_playback, QObject* parent = nullptr);

  const QString file_path;
  const int playback_rate;
  const bool loop_playback;

  void create_driver() override;
};

} // namespace Gavlin
