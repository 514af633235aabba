// Every Direct3D number the back-end tables hand out equals the one the
// published headers define (read into tests/data/direct3d_constants.csv by
// tools/direct3d_constants.py), and the fixture names exactly those.
#include "dx/direct3d_constants.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>

namespace {

// Maps each name to its value; a name listed twice keeps its later value. A file that cannot be
// opened ends the loop at once and gives an empty map, which the test's first assertion reports.
std::map<std::string, long long> read_fixture()
{
  std::map<std::string, long long> values;
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/direct3d_constants.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto comma = line.find(',');
    // Without a comma, find gives npos and npos + 1 wraps to 0, so stoll gets the whole line and
    // throws unless it begins with a number.
    values[line.substr(0, comma)] = std::stoll(line.substr(comma + 1));
  }
  return values;
}

std::string upper(const char* name)
{
  std::string out(name);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

} // namespace

TEST(Direct3D_constants, equal_the_published_headers)
{
  const auto fixture = read_fixture();
  ASSERT_FALSE(fixture.empty());
  std::size_t checked = 0;
// The value passes through uint32 before it is widened, so a signed -1 compares as 4294967295 and
// the fixture has to hold the unsigned form. A missing name still counts as checked; equal counts
// prove equal sets only together with the lookups.
#define CHECK_CONSTANT_(name, value)                                                               \
  {                                                                                                \
    auto found = fixture.find(upper(#name));                                                       \
    if (found == fixture.end())                                                                    \
      ADD_FAILURE() << #name << " is not in the fixture";                                          \
    else                                                                                           \
      EXPECT_EQ(static_cast<long long>(static_cast<std::uint32_t>(value)), found->second)          \
          << #name;                                                                                \
    ++checked;                                                                                     \
  }
  OSTREL_DIRECT3D_CONSTANTS(CHECK_CONSTANT_)
#undef CHECK_CONSTANT_
  EXPECT_EQ(checked, fixture.size()) << "the fixture names constants the tables lack";
}
