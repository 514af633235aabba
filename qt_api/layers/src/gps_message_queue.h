// The hand-over between the GPS library's threads and a GPS layer's
// worker: the library's callbacks post what happened and return at once;
// the worker takes the messages in the order they came, waiting while
// there are none. Every operation may be called from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include <QString>

namespace Gavlin {

struct Gps_message {
  enum Kind : int { status_changed = 0, data_updated = 1, nmea_sentence = 2, quit = 3, none = 4 };
  int kind = none;
  // The library's changed mask (data_updated only).
  int changed_mask = 0;
  // nmea_sentence only.
  QString sentence;
};

class Gps_message_queue {
public:
  void post(Gps_message message);
  // Blocks until a message is there.
  Gps_message take();
  // Drops every message waiting; with quit, leaves one quit message.
  void clear(bool quit);

private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Gps_message> messages_;
};

} // namespace Gavlin
