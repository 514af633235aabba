// The resource broker. Requests run on tasks nobody waits for: a host that
// throws there must not end the process, so the failure is turned into the
// resource's unavailability and its handlers hear of it.
#include "map_renderer/resource_request_manager.h"

#include <pplx/pplxtasks.h>

#include "common/exception.h"
#include "platform/system_log.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
constexpr int component = 11;
}

const Resource Resource_request_manager::Resource_cache::ms_null_resource{};

const Resource& Resource_request_manager::Resource_cache::item(const std::string& url) const
{
  auto it = items_.find(url);
  return it == items_.end() ? ms_null_resource : it->second;
}

void Resource_request_manager::initialize(std::shared_ptr<Resource_request_callback> callback)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!callback_)
    callback_ = std::move(callback);
}

std::shared_ptr<Resource_request_callback> Resource_request_manager::callback() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return callback_;
}

bool Resource_request_manager::is_pending(const std::string& url) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.count(url) != 0;
}

const Resource& Resource_request_manager::get_or_request_resource(
    const std::string& url, const std::shared_ptr<Resource_received_handler>& handler)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!callback_)
    throw Common::Internal_error_exception("Request manager is not initialized", component);
  const Resource& cached = cache_.item(url);
  if (!cached.m_null)
    return cached;
  auto it = pending_.find(url);
  if (it != pending_.end()) {
    if (handler)
      it->second.insert(handler);
    return Resource_cache::ms_null_resource;
  }
  Handler_set& waiting = pending_[url];
  if (handler)
    waiting.insert(handler);
  // The task may outlive the manager: it holds its own share of the
  // callback and only a weak one of the manager.
  auto callback = callback_;
  const std::weak_ptr<Resource_request_manager> weak = weak_from_this();
  pplx::create_task([callback, url, weak] {
    try {
      callback->request_resource(url);
    } catch (...) {
      Platform::log_print(Platform::log_error, "Ostrel",
                          "Resource_request_manager::request_resource failed.");
      if (auto manager = weak.lock())
        manager->on_resource_unavailable(url);
    }
  });
  return Resource_cache::ms_null_resource;
}

bool Resource_request_manager::take_pending_(const std::string& url, Handler_set& out)
{
  auto it = pending_.find(url);
  if (it == pending_.end())
    return false;
  out = std::move(it->second);
  pending_.erase(it);
  return true;
}

void Resource_request_manager::on_resource_available(const std::string& url,
                                                     const Resource& resource)
{
  Handler_set waiting;
  const Resource* kept = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.add(url, resource);
    kept = &cache_.item(url);
    if (!take_pending_(url, waiting))
      return;
  }
  for (const auto& h : waiting)
    h->on_resource_available(url, *kept);
}

void Resource_request_manager::on_resource_available(const std::string& url,
                                                     const std::shared_ptr<Resource>& resource)
{
  if (resource && !resource->m_null)
    on_resource_available(url, *resource);
  else
    on_resource_unavailable(url);
}

void Resource_request_manager::on_resource_unavailable(const std::string& url)
{
  Handler_set waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!take_pending_(url, waiting))
      return;
  }
  for (const auto& h : waiting)
    h->on_resource_unavailable(url);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
