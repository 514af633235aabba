// What a graphic buffer's visit calls: begin once, visit per sequence in
// draw order (stopping at the first false), end always. Visitors that draw
// from recorded runs expose them so that the buffer can tell whether they
// are current.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Map_renderer {

class Graphic_buffer;
class Sequence;
class Sequence_runs;

class Sequence_visitor {
public:
  virtual ~Sequence_visitor() = default;
  virtual bool begin(Graphic_buffer& /*buffer*/) { return true; }
  virtual bool visit(const std::shared_ptr<Sequence>& sequence) = 0;
  virtual void end() {}

  // The runs this visitor draws from in the buffer; null for visitors that
  // record none.
  virtual std::shared_ptr<Sequence_runs> runs(Graphic_buffer& /*buffer*/) { return nullptr; }
  // Written by the buffer before begin: whether the visit's apply changed
  // the buffer (runs are rebuilt only then).
  virtual void set_buffer_updated(bool updated) { buffer_updated_ = updated; }
  bool buffer_updated() const { return buffer_updated_; }

private:
  bool buffer_updated_ = false;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
