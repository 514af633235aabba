

/*
 * Checks that Debug's writers return the length of the formatted text, for a short one and for
 * 5000 characters.
 */
#include "latch.h"
#include "task_schedulers.h"

#include <gtest/gtest.h>

namespace Wexo_ostrel {
namespace Common {
namespace {

using Testing::Gate;
using Testing::Latch;

TEST(Debug, formats_and_discards_its_text)
{
  EXPECT_EQ(Debug::write("%d-%s", 42, "x"), 4);
  EXPECT_EQ(Debug::write_line("%s", std::string(5000, 'a').c_str()), 5000);
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
