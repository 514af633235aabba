// The allocation of extra-value stores made apart from their result from
// the results' block pool. Everything else of a result, its own
// allocation included, is inline in the header: recognizers make one at
// nearly every record.
#include "recognition_result.h"

#include "common/block_pool.h"

namespace Wexo_ostrel {
namespace Trevan {

using Extra_data = Recognition_result::Extra_data;

Extra_data::Extra_data() = default;

void* Extra_data::operator new(std::size_t size)
{
  return Common::Block_pool::take(size);
}

void Extra_data::operator delete(void* block, std::size_t size) noexcept
{
  Common::Block_pool::give(block, size);
}

} // namespace Trevan
} // namespace Wexo_ostrel
