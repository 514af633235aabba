// The process-wide error text of a static class of the public API (the
// geometry engine, coordinate conversion): set by a failing call, read and
// optionally emptied by the caller, under a mutex of its own. Each side
// takes a copy of its own, so no Qt text buffer is shared between threads.
#pragma once

#include "qt_api/internal/torvik_runtime_impl.h"

#include <QString>

#include <mutex>

namespace Gavlin {

class Error_text {
public:
  void set(const QString& text) { Torvik_runtime_impl::set_error(&mutex_, &text_, text); }
  // The text; with the flag true it is emptied in the same locked section.
  QString read(bool clear)
  {
    QString copy;
    std::lock_guard<std::mutex> lock(mutex_);
    copy = QString(text_.constData(), text_.size());
    if (clear)
      text_.clear();
    return copy;
  }
  void clear()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.clear();
  }

private:
  std::mutex mutex_;
  QString text_;
};

} // namespace Gavlin
