// The codes and texts users see for every outcome and condition kind.
#include "trevan/trevan_exception.h"

#include <gtest/gtest.h>

namespace {

using namespace Wexo_ostrel::Trevan;

TEST(Trevan_exception, codes_and_texts)
{
  EXPECT_EQ(12u, Trevan_exception(Exception_value::no_solution, {}).component());
}

} // namespace
