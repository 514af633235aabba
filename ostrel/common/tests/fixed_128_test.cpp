/*
 * Checks that a Fixed_128 compares, orders, hashes and packs from bytes with each of its four
 * words taking part.
 */
#include "common/fixed_128.h"
#include "common/md5.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_set>

using namespace Wexo_ostrel::Common;

TEST(Fixed_128, equality_needs_all_four_words)
{
  const Fixed_128 base(1, 2, 3, 4);
  EXPECT_EQ(base, Fixed_128(1, 2, 3, 4));
  for (int w = 0; w < 4; ++w) {
    Fixed_128 other = base;
    // Changes a single word, so word 0 goes from 1 to 0x80000001; the order check below accepts
    // either direction and only demands that the two are not equivalent.
    other.words[w] ^= 0x80000000u;
    EXPECT_NE(base, other) << "word " << w;
    EXPECT_TRUE(base < other || other < base) << "word " << w;
  }
  EXPECT_EQ(Fixed_128(), Fixed_128(0, 0, 0, 0));
}

TEST(Fixed_128, keys_hashed_and_ordered_containers)
{
  // Keys that differ by one word moved to another place must stay apart in
  // a hashed set, and the order is lexicographic from word 0.
  const Fixed_128 keys[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
  std::unordered_set<Fixed_128, Fixed_128::Hash> hashed(std::begin(keys), std::end(keys));
  // The container above would hold five keys even if their hashes collided, since equality
  // separates them; collecting the hash values themselves exposes a collision as a smaller set.
  std::set<std::size_t> hashes;
  for (const auto& k : keys)
    hashes.insert(std::hash<Fixed_128>()(k));
  EXPECT_EQ(5u, hashed.size());
  EXPECT_EQ(5u, hashes.size());

  std::map<Fixed_128, int, Fixed_128::Less> ordered;
  for (int i = 0; i < 5; ++i)
    ordered[keys[i]] = i;
  std::vector<int> order;
  for (const auto& entry : ordered)
    order.push_back(entry.second);
  // The all-zero key, index 4, sorts first and {1, 0, 0, 0}, index 0, last.
  EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 0}), order);
}

TEST(Fixed_128, digest_bytes_pack_little_endian_per_word)
{
  MD5 md5;
  md5.append_chunk_("abc");
  const MD5::Digest digest = md5.finalize(); // 900150983cd24fb0d6963f7d28e17f72
  const Fixed_128 key = Fixed_128::from_bytes(digest.bytes);
  // Digest bytes 90 01 50 98 become 0x98500190: the first byte is the lowest.
  EXPECT_EQ(Fixed_128(0x98500190u, 0xb04fd23cu, 0x7d3f96d6u, 0x727fe128u), key);
}
