// A hash table of int elements with a bucket count fixed at construction.
// Buckets chain through one pooled list store, so filling and emptying the
// table allocates whole blocks; a bit filter of about ten bits per bucket
// answers most lookups of absent hashes without reading the buckets. The
// clusterer's grid lives in one of these.
#pragma once

#include "index/index_multi_list.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class Index_hash_table {
public:
  // Hashes must not be negative.
  class Hash_function {
  public:
    virtual int get_hash(int element) const = 0;
    virtual bool equal(int element_1, int element_2) const = 0;
    virtual int get_hash(void* key) const = 0;
    virtual bool equal(void* key, int element) const = 0;

  protected:
    ~Hash_function() = default; // the shared pointer deletes the concrete type
  };

  // A bucket count below 1 is an invalid argument: nothing could be stored.
  Index_hash_table(int bucket_count, std::shared_ptr<Hash_function> hash);

  void reserve_elements(int n);
  int add_element(int element, int hash);
  int add_element(int element) { return add_element(element, m_hash->get_hash(element)); }
  // -1 at once when the filter rules the hash out.
  int get_first_in_bucket(int hash) const;
  // The next node of the same bucket, whatever its hash.
  int get_next_in_bucket(int node) const { return m_nodes.get_next(node); }
  int find_node(int element) const;
  int find_node(void* key) const;
  int get_next_node(int node) const;
  // Removes every node holding element from the bucket of hash.
  void delete_element(int element, int hash);
  void delete_element(int element) { delete_element(element, m_hash->get_hash(element)); }
  void delete_node(int node);
  int get_element(int node) const { return m_nodes.get_element(node); }
  int bucket_count() const { return static_cast<int>(m_buckets.size()); }
  void clear();
  int estimate_memory_size() const;

private:
  int bucket_of_(int hash) const { return hash % static_cast<int>(m_buckets.size()); }
  int filter_bit_(int hash) const { return hash % (32 * static_cast<int>(m_filter.size())); }
  bool filter_has_(int hash) const
  {
    int b = filter_bit_(hash);
    return (m_filter[b >> 5] >> (b & 31)) & 1u;
  }
  void drop_empty_bucket_(int bucket);

  std::vector<int> m_buckets;
  std::vector<std::uint32_t> m_filter;
  Index_multi_list m_nodes;
  std::shared_ptr<Hash_function> m_hash;
};

} // namespace Geometry
} // namespace Wexo_ostrel
