// Level-2 dictionaries of a locator index (".L2D" items): the id of a
// combination of several component ids (a street in a city in a zone),
// and for partial keys, where a component may be any value, every matching
// id. The combinations live in a sparse array: a tree of sorted component
// values in one compressed storage, searched level by level, with an
// optional fixed-size cache of combinations known to be absent.
//
// Threading: one thread at a time (lookups move the array's block cache
// and the absence cache).
#pragma once

#include "engine/index/compressed_storage.h"
#include "engine/index/memory_manager.h"
#include "storage/bit_stream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

// A key component standing for any value in a partial key.
constexpr std::uint32_t any_component = 0xFFFFFFFFu;

class Sparse_array final : public Memory_consumer_proxy {
public:
  // The array at the stream's current position. Throws
  // Unsupported_file_format_exception for more components than any locator
  // combines (which would size the absence cache without bound).
  void initialize(std::shared_ptr<Bit_stream> stream, bool use_cache);

  // The id of a complete key of component_count() components.
  bool at(const std::uint32_t* key, std::uint32_t* id);
  // Appends the ids of every key matching a partial key; true when ids is
  // not empty afterwards. A sound array holds each node and id once, so a
  // lookup touching more of them than the array has words is refused as a
  // malformed file (nodes shared by many parents would multiply the work).
  bool at(const std::uint32_t* key, std::vector<std::uint32_t>& ids);

  std::uint32_t component_count() const { return components_; }
  // Slots of the absence cache; 1 while it is off.
  std::uint32_t cache_size() const { return cache_size_; }

  // The absence cache's size for a first component of n values: the first
  // prime of a fixed ladder not below n.
  static std::uint32_t cache_size_for(std::uint32_t n);

protected:
  Memory_consumer* _mc_get_child_consumer() override { return array_.get(); }
  std::uint32_t _mc_get_own_consumption() override { return own_consumption_; }

private:
  std::uint32_t a_(std::uint64_t k);
  // The position of value among the m values after p, or none.
  bool search_(std::uint64_t p, std::uint32_t m, std::uint32_t value, std::uint64_t* found);
  // Appends the ids below the node at p. budget counts down the nodes and
  // ids a lookup may still touch.
  void descend_(std::uint64_t p, std::uint32_t component, const std::uint32_t* key,
                std::vector<std::uint32_t>& ids, std::uint64_t& budget);
  std::uint32_t slot_(const std::uint32_t* key) const;

  std::shared_ptr<Compressed_storage_uint32> array_;
  std::shared_ptr<Bit_stream> stream_;
  std::uint32_t components_ = 0;
  std::uint32_t first_values_ = 0;
  std::uint32_t own_consumption_ = sizeof(Sparse_array);
  std::vector<bool> used_;
  std::vector<bool> found_;
  std::vector<std::vector<std::uint32_t>> stored_keys_;
  std::uint32_t cache_size_ = 1;
};

class Dictionary_l2 {
public:
  virtual ~Dictionary_l2() = default;
  virtual bool find(const std::uint32_t* key, std::uint32_t* id) = 0;
  virtual bool find(const std::uint32_t* key, std::vector<std::uint32_t>& ids) = 0;
  virtual std::uint32_t num_fields() = 0;
  // The configuration field position; 0 past the last field.
  virtual std::uint32_t get_field(std::uint32_t position) = 0;
  virtual std::uint32_t num_keys() = 0;
};

class Dictionary_l2_impl final : public Dictionary_l2, public Memory_consumer_proxy {
public:
  // The field list of a level-2 stream, from its start, through field_map.
  // Throws Unsupported_file_format_exception for an index outside the map.
  static void get_fields(Bit_stream& stream, const std::vector<std::uint32_t>& field_map,
                         std::vector<std::uint32_t>& fields);

  void initialize(std::shared_ptr<Bit_stream> stream, const std::vector<std::uint32_t>& field_map,
                  bool use_cache);

  bool find(const std::uint32_t* key, std::uint32_t* id) override { return array_.at(key, id); }
  bool find(const std::uint32_t* key, std::vector<std::uint32_t>& ids) override
  {
    return array_.at(key, ids);
  }
  std::uint32_t num_fields() override { return static_cast<std::uint32_t>(fields_.size()); }
  std::uint32_t get_field(std::uint32_t position) override
  {
    return position < fields_.size() ? fields_[position] : 0;
  }
  std::uint32_t num_keys() override { return num_keys_; }

  const Sparse_array& sparse_array() const { return array_; }

protected:
  Memory_consumer* _mc_get_child_consumer() override { return &array_; }
  std::uint32_t _mc_get_own_consumption() override;

private:
  Sparse_array array_;
  std::vector<std::uint32_t> fields_;
  std::uint32_t num_keys_ = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
