// Placement documents come from symbol documents that users and services
// hand us: truncated and mutated documents must either read or fail with
// one of our exceptions, and whatever reads must write valid JSON.
#include "test_support.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Torvik_rest::CIM;

const std::string seed_document =
    R"({"type":"CIMQuorinLabelPlacementProperties","canStackLabel":false,"featureType":"Polygon",)"
    R"("labelPriority":"3","primaryOffset":2.5,"truncationMarkerCharacter":"",)"
    R"("labelStackingProperties":{"stackAlignment":"ConstrainLeft","separators":[null,)"
    R"({"separator":",","visible":true,"x":[1]}]},"rotationProperties":{"rotationField":"A\u00e9"},)"
    R"("polygonInternalZones":{"center":0},"zz":{"a":[true,null,"s"]},"type":{"n":1}})";

// Outcome of one read: false when it failed with one of our exceptions.
bool read_and_write_back(const std::string& text)
{
  try {
    const auto object = torvik_rest_test::read<Quorin_label_placement_properties>(text);
    const std::string written = torvik_rest_test::write(object);
    EXPECT_TRUE(torvik_rest_test::is_valid_JSON(written)) << text << "\n" << written;
    return true;
  } catch (const Common::Exception&) {
    return false;
  }
}

TEST(Torvik_rest_fuzz, truncated_documents_read_or_fail_cleanly)
{
  EXPECT_TRUE(read_and_write_back(seed_document));
  for (std::size_t length = 0; length < seed_document.size(); ++length)
    read_and_write_back(seed_document.substr(0, length));
}

TEST(Torvik_rest_fuzz, mutated_documents_read_or_fail_cleanly)
{
  std::mt19937 random(7);
  const std::string alphabet = "{}[]\":,0123456789.-+eE tfnulrsa\\/\x01\xff";
  std::uniform_int_distribution<std::size_t> position(0, seed_document.size() - 1);
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string text = seed_document;
    const int edits = 1 + round % 4;
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = position(random) % text.size();
      switch ((round + e) % 3) {
      case 0:
        text[at] = alphabet[letter(random)];
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, alphabet[letter(random)]);
        break;
      }
    }
    read_and_write_back(text);
  }
}

} // namespace
