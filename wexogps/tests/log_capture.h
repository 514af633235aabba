// Test support: captures what the GPS library's logger writes. While a
// Log_capture lives, the logger writes into it; when it goes, the logger
// gets a debug stream again, as a process starts with.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "wexogps/logger.h"

namespace wexogps_test {

struct Captured_pieces {
  std::mutex mutex;
  std::vector<std::string> pieces;
  bool fail_writes = false;
};

// A stream that keeps every piece written (or refuses every write).
class Capturing_stream : public Wexogps::CLoggerOutStreamI {
public:
  explicit Capturing_stream(std::shared_ptr<Captured_pieces> target) : target_(std::move(target)) {}
  bool Write(const char* text) override
  {
    std::lock_guard<std::mutex> lock(target_->mutex);
    if (target_->fail_writes)
      return false;
    target_->pieces.emplace_back(text);
    return true;
  }
  bool Flush() override { return true; }

private:
  std::shared_ptr<Captured_pieces> target_;
};

class Log_capture {
public:
  Log_capture() : captured_(std::make_shared<Captured_pieces>())
  {
    Wexogps::GetLogger()->SetOutputStream(new Capturing_stream(captured_));
  }
  ~Log_capture()
  {
    Wexogps::CLoggerOutStreamI* debug_stream = nullptr;
    if (Wexogps::CreateDebugOutputStream(&debug_stream))
      Wexogps::GetLogger()->SetOutputStream(debug_stream);
  }
  Log_capture(const Log_capture&) = delete;
  Log_capture& operator=(const Log_capture&) = delete;

  std::vector<std::string> pieces() const
  {
    std::lock_guard<std::mutex> lock(captured_->mutex);
    return captured_->pieces;
  }
  // The messages only: every third piece, after the thread and indentation.
  std::vector<std::string> messages() const
  {
    std::vector<std::string> result;
    for (const std::string& piece : pieces())
      if (!piece.empty() && piece.back() == '\n')
        result.push_back(piece);
    return result;
  }
  void clear()
  {
    std::lock_guard<std::mutex> lock(captured_->mutex);
    captured_->pieces.clear();
  }
  void fail_writes(bool fail)
  {
    std::lock_guard<std::mutex> lock(captured_->mutex);
    captured_->fail_writes = fail;
  }

private:
  std::shared_ptr<Captured_pieces> captured_;
};

} // namespace wexogps_test
