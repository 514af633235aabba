// Settings that mark their holder changed only when a new value differs
// from the stored one, so that setting the same value twice costs no
// upload or redraw.
#pragma once

namespace Wexo_ostrel {
namespace HAL {

template <typename T>
void assign_if_changed(T& stored, T value, bool& changed)
{
  if (stored == value)
    return;
  stored = value;
  changed = true;
}

} // namespace HAL
} // namespace Wexo_ostrel
