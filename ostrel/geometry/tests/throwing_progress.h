// A progress tracker's callback data that counts the calls and throws at
// the k-th, so that a test can cancel an operation at every step it
// reports (k = -1 only counts).
#pragma once

#include <memory>
#include <stdexcept>

struct Throw_at {
  int k;
  int calls = 0;
};

inline void count_and_throw(const std::shared_ptr<void>& data)
{
  auto* t = static_cast<Throw_at*>(data.get());
  if (++t->calls == t->k)
    throw std::runtime_error("cancelled");
}
