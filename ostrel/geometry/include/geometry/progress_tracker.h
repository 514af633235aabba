// The hook through which long geometry operations report that they are still
// making progress: a callback and the caller's user data. It holds no counter
// and no cancellation flag; what a report means is up to the callback.
#pragma once

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Progress_tracker {
public:
  using Callback = void (*)(const std::shared_ptr<void>& user_data);

  Progress_tracker() = default;
  Progress_tracker(std::shared_ptr<void> user_data, Callback callback)
      : m_user_data(std::move(user_data)), m_callback(callback)
  {
  }
  // Copies other's callback and data, or starts cleared when other is null.
  explicit Progress_tracker(const Progress_tracker* other) { assign(other); }

  void assign(const Progress_tracker* other)
  {
    if (other == this)
      return;
    if (other == nullptr) {
      m_callback = nullptr;
      m_user_data.reset();
      return;
    }
    m_callback = other->m_callback;
    m_user_data = other->m_user_data;
  }

  const std::shared_ptr<void>& get_user_data() const { return m_user_data; }
  Callback get_callback() const { return m_callback; }

private:
  std::shared_ptr<void> m_user_data;
  Callback m_callback = nullptr;
};

// One progress report: calls the tracker's callback with its user data when a
// tracker is given and its callback is set. Never cancels or throws itself.
void geometry_progress(Progress_tracker* tracker);
void geometry_progress(const Progress_tracker& tracker);

} // namespace Geometry
} // namespace Wexo_ostrel
