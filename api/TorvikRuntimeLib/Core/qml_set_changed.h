// The setter rule of wrappers over a value or public object: a value equal
// to what the getter reads changes nothing and signals nothing; another is
// written through the setter, then the wrapper's change signal follows. A
// wrapper around nothing (a null target) changes nothing.
#pragma once

template <typename Self, typename Target, typename T, typename Get, typename Set, typename Signal>
void setChanged(Self* self, Target* target, const T& value, Get get, Set set, Signal changed)
{
  if (!target || (target->*get)() == value)
    return;
  (target->*set)(value);
  emit(self->*changed)();
}
