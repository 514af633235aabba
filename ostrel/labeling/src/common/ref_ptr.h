// A non-owning, nullable reference to an engine object (a label, a label
// family, a label class). It counts nothing and owns nothing: whoever keeps
// ref_ptrs in a container must take them out before the object goes. Equal
// and ordered by address, so sets and maps of them follow object addresses.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>

namespace Wexo_ostrel {
namespace Labeling {

template <typename T>
class ref_ptr {
public:
  ref_ptr() = default;
  ref_ptr(std::nullptr_t) {}
  ref_ptr(T& object) : m_p(&object) {}
  ref_ptr(T* object) : m_p(object) {}

  T& operator*() const
  {
    assert(m_p != nullptr);
    return *m_p;
  }
  T* operator->() const
  {
    assert(m_p != nullptr);
    return m_p;
  }
  T* get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

  friend bool operator==(const ref_ptr& a, const ref_ptr& b) { return a.m_p == b.m_p; }
  friend bool operator!=(const ref_ptr& a, const ref_ptr& b) { return a.m_p != b.m_p; }
  // std::less keeps the order total even for unrelated objects.
  friend bool operator<(const ref_ptr& a, const ref_ptr& b)
  {
    return std::less<T*>()(a.m_p, b.m_p);
  }

private:
  T* m_p = nullptr;
};

} // namespace Labeling
} // namespace Wexo_ostrel
