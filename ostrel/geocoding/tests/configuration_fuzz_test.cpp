// A locator's binary configuration comes with the locator, from wherever
// the user got it: mutated and truncated forms of the fixtures must either
// load or be refused as an unsupported format, never crash, hang, leak or
// fail in any other way.
#include "configuration_test_support.h"

#include "geocoding/geocode_exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace configuration_test {
namespace {

class Mutator {
public:
  explicit Mutator(std::uint32_t seed) : state_(seed) {}

  std::uint32_t next()
  {
    state_ = index_test::xorshift32(state_);
    return state_;
  }

  std::vector<unsigned char> mutate(std::vector<unsigned char> bytes)
  {
    const unsigned edits = 1 + next() % 4;
    for (unsigned e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = next() % bytes.size();
      switch (next() % 7) {
      case 0: // flip a bit
        bytes[at] = static_cast<unsigned char>(bytes[at] ^ (1u << (next() % 8)));
        break;
      case 1: { // a value readers treat specially
        static const unsigned char values[] = {0, 1, 2, 3, 6, 0x7F, 0x80, 0xFE, 0xFF};
        bytes[at] = values[next() % sizeof(values)];
        break;
      }
      case 2: // a random byte
        bytes[at] = static_cast<unsigned char>(next());
        break;
      case 3: // cut the file
        bytes.resize(at);
        break;
      case 4: // drop a few bytes
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() +
                        static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 1 + next() % 4)));
        break;
      case 5: // insert a few bytes
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 1 + next() % 4,
                     static_cast<unsigned char>(next()));
        break;
      default: // a large 16-bit count
        if (at + 1 < bytes.size()) {
          const std::uint32_t v = next();
          bytes[at] = static_cast<unsigned char>(v);
          bytes[at + 1] = static_cast<unsigned char>(v >> 8);
        }
        break;
      }
    }
    return bytes;
  }

private:
  std::uint32_t state_;
};

TEST(Configuration_fuzz, mutated_files_load_or_are_refused_as_unsupported)
{
  const char* seeds[] = {"locb_every_section.locb", "locb_only_schema.locb",
                         "locb_duplicate_directory.locb", "locb_grammar_start_last.locb",
                         "locb_refused_formatter_index_past.locb"};
  std::vector<std::vector<unsigned char>> files;
  for (const char* name : seeds)
    files.push_back(index_test::read_file(index_test::data_path(name)));

  Mutator mutator(0x5EED138u);
  std::size_t loaded = 0;
  std::size_t refused = 0;
  constexpr int iterations = 100000;
  for (int i = 0; i < iterations; ++i) {
    // Most runs mutate the file that holds every section.
    const std::size_t pick = mutator.next() % 8;
    const auto& seed = files[pick < files.size() ? pick : 0];
    std::vector<unsigned char> bytes = mutator.mutate(seed);
    Plugin_recorder plugins;
    try {
      load_bytes(std::move(bytes), plugins, every_section_description());
      ++loaded;
    } catch (const Unsupported_file_format_exception&) {
      ++refused;
    } catch (const std::exception& e) {
      FAIL() << "mutation " << i << " threw " << typeid(e).name() << ": " << e.what();
    }
  }
  // Both outcomes are met, so the loop reaches past the header.
  EXPECT_GT(loaded, 1000u);
  EXPECT_GT(refused, 1000u);
}

} // namespace
} // namespace configuration_test
