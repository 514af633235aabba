// Bucket and filter handling of the fixed-size int hash table.
#include "index/index_hash_table.h"

#include "geometry/geometry_exception.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geometry {

// Buckets hold list handles, and the filter is a separate bit array, so the two are sized
// independently from the same bucket count.
Index_hash_table::Index_hash_table(int bucket_count, std::shared_ptr<Hash_function> hash)
    : m_nodes(false), m_hash(std::move(hash))
{
  // Zero buckets would make every later modulo a division by zero.
  if (bucket_count < 1)
    throw_invalid_argument_exception("");
  // -1 means the bucket has no list yet; add_element creates one on first use.
  m_buckets.assign(static_cast<std::size_t>(bucket_count), -1);
  // Ten bits per bucket, rounded up to whole 32-bit words: 7 buckets need 70 bits, so (70 + 31) /
  // 32 = 3 words, or 96 bits. The long constant keeps the product from overflowing int.
  m_filter.assign(static_cast<std::size_t>((10LL * bucket_count + 31) / 32), 0u);
}

void Index_hash_table::reserve_elements(int n)
{
  m_nodes.reserve_lists(std::min(n, bucket_count()));
  m_nodes.reserve_nodes(n);
}

// Appends without looking for duplicates, so an element added twice takes two nodes.
int Index_hash_table::add_element(int element, int hash)
{
  int b = filter_bit_(hash);
  m_filter[b >> 5] |= 1u << (b & 31);
  // Held by reference, so that a newly created list is stored in the bucket itself.
  int& list = m_buckets[bucket_of_(hash)];
  if (list == -1)
    list = m_nodes.create_list();
  return m_nodes.add_element(list, element);
}

int Index_hash_table::get_first_in_bucket(int hash) const
{
  // A clear bit proves that nothing was added under this hash since the last clear; a set bit may
  // come from another hash or a deleted element.
  if (!filter_has_(hash))
    return -1;
  int list = m_buckets[bucket_of_(hash)];
  return list == -1 ? -1 : m_nodes.get_first(list);
}

int Index_hash_table::find_node(int element) const
{
  int list = m_buckets[bucket_of_(m_hash->get_hash(element))];
  if (list == -1)
    return -1;
  for (int node = m_nodes.get_first(list); node != -1; node = m_nodes.get_next(node))
    if (m_hash->equal(m_nodes.get_element(node), element))
      return node;
  return -1;
}

int Index_hash_table::find_node(void* key) const
{
  int list = m_buckets[bucket_of_(m_hash->get_hash(key))];
  if (list == -1)
    return -1;
  for (int node = m_nodes.get_first(list); node != -1; node = m_nodes.get_next(node))
    if (m_hash->equal(key, m_nodes.get_element(node)))
      return node;
  return -1;
}

int Index_hash_table::get_next_node(int node) const
{
  int element = m_nodes.get_element(node);
  for (int n = m_nodes.get_next(node); n != -1; n = m_nodes.get_next(n))
    if (m_hash->equal(m_nodes.get_element(n), element))
      return n;
  return -1;
}

// The bucket must have a list. Filter bits stay set, because other hashes may share them.
void Index_hash_table::drop_empty_bucket_(int bucket)
{
  int list = m_buckets[bucket];
  if (m_nodes.is_empty(list)) {
    m_nodes.delete_list(list);
    m_buckets[bucket] = -1;
  }
}

// Matches the int itself, not equal(). Deleting 5 from 5, 9, 5 leaves prev at -1 after the first
// node, moves it to 9, then unlinks the last node behind 9.
void Index_hash_table::delete_element(int element, int hash)
{
  int bucket = bucket_of_(hash);
  int list = m_buckets[bucket];
  if (list == -1)
    throw_invalid_argument_exception("");
  int prev = -1;
  for (int node = m_nodes.get_first(list); node != -1;) {
    int next = m_nodes.get_next(node);
    if (m_nodes.get_element(node) == element)
      m_nodes.delete_element(list, prev, node);
    else
      prev = node;
    node = next;
  }
  drop_empty_bucket_(bucket);
}

// The bucket is found by hashing the element again, so the element must still hash to the bucket
// it was added to.
void Index_hash_table::delete_node(int node)
{
  int bucket = bucket_of_(m_hash->get_hash(m_nodes.get_element(node)));
  int list = m_buckets[bucket];
  if (list == -1)
    throw_invalid_argument_exception("");
  m_nodes.delete_element(list, node);
  drop_empty_bucket_(bucket);
}

void Index_hash_table::clear()
{
  std::fill(m_buckets.begin(), m_buckets.end(), -1);
  std::fill(m_filter.begin(), m_filter.end(), 0u);
  m_nodes.clear();
}

int Index_hash_table::estimate_memory_size() const
{
  return static_cast<int>(sizeof(*this)) + m_nodes.estimate_memory_size() +
         4 * static_cast<int>(m_buckets.capacity() + m_filter.capacity());
}

} // namespace Geometry
} // namespace Wexo_ostrel
