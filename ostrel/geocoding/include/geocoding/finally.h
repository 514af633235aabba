// A scope guard: runs its function when it goes out of scope, so that
// cleanup happens on every path out of a block, exceptions included.
#pragma once

#include <functional>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {

class Finally {
public:
  Finally() = default;
  explicit Finally(std::function<void()> function) : function_(std::move(function)) {}
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;
  ~Finally()
  {
    if (function_)
      function_();
  }

private:
  std::function<void()> function_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
