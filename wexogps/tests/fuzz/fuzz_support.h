// Support of the GPS library's fuzz targets: a logger that drops what it is
// given (a rejected line is logged, and the system log would fill with the
// fuzzer's lines), installed once.
#pragma once

#include "wexogps/logger.h"

namespace wexogps_fuzz {

class Silent_stream : public Wexogps::CLoggerOutStreamI {
public:
  bool Write(const char*) override { return true; }
  bool Flush() override { return true; }
};

inline void silence_logger()
{
  static const bool installed = [] {
    Wexogps::GetLogger()->SetOutputStream(new Silent_stream);
    return true;
  }();
  (void)installed;
}

} // namespace wexogps_fuzz
