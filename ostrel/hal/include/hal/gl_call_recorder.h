// A GL dispatch table that writes down every call the layer makes (name and
// arguments) and forwards it to the table that was current when recording
// began, so that a test can check both the call sequence and the pixels the
// real context drew. One recorder at a time; render thread only.
#pragma once

#include "hal/gl_dispatch.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace HAL {

struct Gl_call {
  std::string name;
  // Integers in decimal, floats as printed by %g, pointers as their address
  // in decimal (so an offset passed as a pointer reads as the offset).
  std::vector<std::string> args;

  std::string to_string() const;
};

class Gl_call_recorder {
public:
  // Installs itself as the current table.
  Gl_call_recorder();
  // Puts the previous table back.
  ~Gl_call_recorder();
  Gl_call_recorder(const Gl_call_recorder&) = delete;
  Gl_call_recorder& operator=(const Gl_call_recorder&) = delete;

  const std::vector<Gl_call>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

  // Calls of one entry point, in order.
  std::vector<Gl_call> calls_of(const std::string& name) const;
  std::size_t count(const std::string& name) const;
  // Names of all calls in order, for whole-sequence comparisons.
  std::vector<std::string> names() const;
  // Calls whose names are not in `ignored` (e.g. glGetError), as text.
  std::vector<std::string> texts_without(const std::vector<std::string>& ignored) const;

  // Used by the forwarding functions.
  void record_(Gl_call call) { calls_.push_back(std::move(call)); }
  const Gl_dispatch& forward_() const { return *previous_; }

private:
  Gl_dispatch table_;
  Gl_dispatch* previous_;
  std::vector<Gl_call> calls_;
};

} // namespace HAL
} // namespace Wexo_ostrel
