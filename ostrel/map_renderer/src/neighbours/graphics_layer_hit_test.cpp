// Hit tests on the GPU graphics layer in its least form: requests are
// queued and completed like any layer's, and find nothing, since the layer
// draws nothing yet.
#include "common/exception.h"
#include "map_renderer/graphics_layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

void require_bound(Graphics_layer& layer)
{
  Layer_2D::Map_binding_locker locker(layer.shared_from_this());
  if (!locker.map())
    throw Common::Internal_error_exception("Graphics layer is not bound to a map",
                                           Common::component_map_renderer);
}

} // namespace

std::shared_ptr<Hit_testable::Hit_test_request>
Graphics_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>& shape, Callback callback,
                         unsigned max_results)
{
  require_bound(*this);
  auto request = std::make_shared<Hit_test_request_details>(shape, std::move(callback), max_results);
  hit_test_requests_().push(request);
  return request;
}

std::vector<std::int64_t> Graphics_layer::hit_test(const std::shared_ptr<Geometry::Multi_path>&,
                                                   unsigned)
{
  require_bound(*this);
  return {};
}

void Graphics_layer::prepare_hit_tests(const std::shared_ptr<Display_properties>&)
{
  hit_test_requests_().execute_all(true);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
