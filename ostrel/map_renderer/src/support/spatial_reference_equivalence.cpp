// Whether two spatial references draw the same: equal references, the same
// well-known ID, or any two of the web Mercator IDs, which all name one
// projection; references without an ID compare by text.
#include <algorithm>
#include <iterator>

#include "map_renderer/support.h"
#include "text_case.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

bool is_web_mercator(int wkid)
{
  static const int ids[] = {3785, 3857, 102100, 102113};
  return std::find(std::begin(ids), std::end(ids), wkid) != std::end(ids);
}

} // namespace

bool are_spatial_references_equivalent(const std::shared_ptr<Spatial_reference>& a,
                                       const std::shared_ptr<Spatial_reference>& b)
{
  if (!a || !b)
    return false;
  if (a == b || a->equals(*b))
    return true;
  const int ia = a->get_ID(), ib = b->get_ID();
  if (ia > 0 && ib > 0)
    return ia == ib || (is_web_mercator(ia) && is_web_mercator(ib));
  if (ia > 0 || ib > 0)
    return false;
  return equal_ignoring_case(a->get_text(), b->get_text());
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
