// Symbol and image resources that the host fetches on the map's behalf:
// the map forwards arrivals and failures to the manager, which hands them
// to whoever asked through the host's callback.
#pragma once

#include <memory>
#include <string>

namespace Wexo_ostrel {
namespace Map_renderer {

// A fetched resource; its content is the requester's business.
class Resource {
public:
  virtual ~Resource() = default;
};

class Resource_request_callback {
public:
  virtual ~Resource_request_callback() = default;
  // Asks the host to fetch the resource with this key.
  virtual void request_resource(const std::string& key) = 0;
};

class Resource_request_manager {
public:
  void initialize(std::shared_ptr<Resource_request_callback> callback);
  void on_resource_available(const std::string& key, const std::shared_ptr<Resource>& resource);
  void on_resource_unavailable(const std::string& key);

  std::shared_ptr<Resource_request_callback> callback() const;

private:
  std::shared_ptr<Resource_request_callback> callback_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
