// Symbol pictures and other resources that only the host can fetch, keyed
// by URL. The manager asks the host once per URL however many parts of the
// engine wait for it, keeps what arrives for its own life, and calls every
// waiting handler once when the resource arrives or is known to be
// unavailable (after which the next call asks again). Handlers are called
// with no lock held, so they may ask again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

// A fetched resource as the host delivered it (an image: the encoded file).
class Resource {
public:
  Resource() = default;
  explicit Resource(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)), m_null(false) {}

  std::vector<unsigned char> m_bytes;
  // No resource (not fetched, or not to be had).
  bool m_null = true;
};

class Resource_request_callback {
public:
  virtual ~Resource_request_callback() = default;
  // Fetch the resource at the URL and answer through the map.
  virtual void request_resource(const std::string& url) = 0;
};

class Resource_request_manager : public std::enable_shared_from_this<Resource_request_manager> {
public:
  class Resource_received_handler : public std::enable_shared_from_this<Resource_received_handler> {
  public:
    virtual ~Resource_received_handler() = default;
    // Orders the waiters of a URL; handlers are told in key order.
    virtual std::size_t key() const = 0;
    // Two handlers that answer the same request count as one waiter. The
    // handler itself by default; a key, being a hash, never decides alone.
    virtual std::pair<const void*, const void*> identity() const { return {this, nullptr}; }
    virtual void on_resource_available(const std::string& url, const Resource& resource) = 0;
    virtual void on_resource_unavailable(const std::string& url) = 0;
  };
  struct Handler_less {
    bool operator()(const std::shared_ptr<Resource_received_handler>& a,
                    const std::shared_ptr<Resource_received_handler>& b) const
    {
      const std::size_t ka = a->key(), kb = b->key();
      if (ka != kb)
        return ka < kb;
      return std::less<std::pair<const void*, const void*>>()(a->identity(), b->identity());
    }
  };
  using Handler_set = std::set<std::shared_ptr<Resource_received_handler>, Handler_less>;

  class Resource_cache {
  public:
    bool exists(const std::string& url) const { return items_.count(url) != 0; }
    // The null resource when the URL is not cached.
    const Resource& item(const std::string& url) const;
    // An earlier resource under the URL stays.
    void add(const std::string& url, const Resource& resource) { items_.emplace(url, resource); }

    static const Resource ms_null_resource;

  private:
    std::unordered_map<std::string, Resource> items_;
  };

  virtual ~Resource_request_manager() = default;

  // The first callback stays.
  void initialize(std::shared_ptr<Resource_request_callback> callback);
  std::shared_ptr<Resource_request_callback> callback() const;

  // The cached resource, or the null resource after registering the
  // handler (and asking the host when nobody asked yet). Throws
  // Internal_error_exception before initialize. The reference lives as
  // long as the manager.
  const Resource&
  get_or_request_resource(const std::string& url,
                          const std::shared_ptr<Resource_received_handler>& handler);

  // The host's answers, on its thread.
  void on_resource_available(const std::string& url, const Resource& resource);
  // A missing resource counts as unavailable.
  void on_resource_available(const std::string& url, const std::shared_ptr<Resource>& resource);
  void on_resource_unavailable(const std::string& url);

  bool is_pending(const std::string& url) const;

private:
  // Takes the URL's waiting handlers out; false when none waited.
  bool take_pending_(const std::string& url, Handler_set& out);

  std::shared_ptr<Resource_request_callback> callback_;
  std::unordered_map<std::string, Handler_set> pending_;
  Resource_cache cache_;
  mutable std::mutex mutex_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
