// The recorder's forwarding functions, generated from the entry-point list so
// that no GL call of the layer can bypass it.
#include "hal/gl_call_recorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <type_traits>

namespace Wexo_ostrel {
namespace HAL {

namespace {

// Captures GL calls as names with textual arguments while still passing them on. Constructing a
// recorder fills its table with the generated recorded_ functions and installs it; from then on a
// call through gl() is noted by record() and goes on to the table that forward_() gives. Those
// functions are plain GL entry points without an object argument, so they reach the recorder
// through this pointer. The query methods search calls_ in its order, and destruction puts the
// earlier table back.
Gl_call_recorder* active_recorder = nullptr;

// The type of the argument picks the text form, so enums and flags appear as decimal numbers: a
// GLboolean of 1 gives "1", not a character.
template <typename T>
std::string format_arg(T value)
{
  if constexpr (std::is_pointer_v<T>) {
    // Only the address is written, never what it points at; a buffer offset of 12 passed as a
    // pointer reads "12".
    return std::to_string(reinterpret_cast<std::uintptr_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    char buffer[32];
    // %g keeps six significant digits, so floats that differ only beyond those give the same text.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
  } else if constexpr (std::is_signed_v<T>) {
    return std::to_string(static_cast<long long>(value));
  } else {
    return std::to_string(static_cast<unsigned long long>(value));
  }
}

template <typename Tuple>
void record(const char* name, const Tuple& args)
{
  std::apply([&](auto... a) { active_recorder->record_(Gl_call{name, {format_arg(a)...}}); }, args);
}

// The call is recorded before the slot is tested, so one that cannot be forwarded still shows up
// and returns zero.
#define HAL_GL_RECORDING_ENTRY_(ret, name, params, args)                                           \
  ret GL_APIENTRY recorded_##name params                                                           \
  {                                                                                                \
    record(#name, std::make_tuple args);                                                           \
    auto forward_to = active_recorder->forward_().name;                                            \
    if (!forward_to)                                                                               \
      return static_cast<ret>(0);                                                                  \
    return forward_to args;                                                                        \
  }
HAL_GL_ENTRY_POINTS(HAL_GL_RECORDING_ENTRY_)
#undef HAL_GL_RECORDING_ENTRY_

} // namespace

std::string Gl_call::to_string() const
{
  // For example, glBindBuffer on GL_ARRAY_BUFFER with name 5 reads "glBindBuffer(34962, 5)".
  std::string text = name + "(";
  for (std::size_t i = 0; i < args.size(); ++i)
    text += (i ? ", " : "") + args[i];
  return text + ")";
}

Gl_call_recorder::Gl_call_recorder() : previous_(&gl())
{
#define HAL_GL_RECORDER_SLOT_(ret, name, params, args) table_.name = &recorded_##name;
  HAL_GL_ENTRY_POINTS(HAL_GL_RECORDER_SLOT_)
#undef HAL_GL_RECORDER_SLOT_
  // An extension the context lacks stays absent behind the recorder too.
#define HAL_GL_RECORDER_ABSENT_(ret, name, params, args)                                           \
  if (!previous_->name)                                                                            \
    table_.name = nullptr;
  HAL_GL_EXTENSION_ENTRY_POINTS(HAL_GL_RECORDER_ABSENT_)
#undef HAL_GL_RECORDER_ABSENT_
  active_recorder = this;
  // Installed last: a recorded_ function dereferences active_recorder and needs a filled table.
  set_gl_dispatch(&table_);
}

Gl_call_recorder::~Gl_call_recorder()
{
  // The table goes back before the pointer is cleared, so that no recorded_ function is reached
  // with a null recorder.
  set_gl_dispatch(previous_);
  active_recorder = nullptr;
}

std::vector<Gl_call> Gl_call_recorder::calls_of(const std::string& name) const
{
  std::vector<Gl_call> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [&](const Gl_call& c) { return c.name == name; });
  return out;
}

std::size_t Gl_call_recorder::count(const std::string& name) const
{
  return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(),
                                                [&](const Gl_call& c) { return c.name == name; }));
}

std::vector<std::string> Gl_call_recorder::names() const
{
  std::vector<std::string> out;
  for (const auto& c : calls_)
    out.push_back(c.name);
  return out;
}

std::vector<std::string>
Gl_call_recorder::texts_without(const std::vector<std::string>& ignored) const
{
  std::vector<std::string> out;
  for (const auto& c : calls_)
    if (std::find(ignored.begin(), ignored.end(), c.name) == ignored.end())
      out.push_back(c.to_string());
  return out;
}

} // namespace HAL
} // namespace Wexo_ostrel
