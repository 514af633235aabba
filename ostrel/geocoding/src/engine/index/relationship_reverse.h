// Reverse relationships of a locator index (the ".REV" item): for each
// record of the reference data the values of a set of fields, each field
// in a compressed storage of its own (32-bit numbers, 64-bit numbers or
// texts). The record cursor reads result records through it.
//
// Threading: one thread at a time (reads move the storages' caches).
#pragma once

#include "engine/index/compressed_storage.h"
#include "engine/index/memory_manager.h"
#include "storage/bit_stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

enum class Field_compression_type : std::uint8_t { uint32 = 0, uint64 = 1, text = 2 };

class Relationship_reverse {
public:
  virtual ~Relationship_reverse() = default;
  // Each overload answers false, leaving *out alone, for a field stored in
  // another form, a field or record the relationship does not have.
  virtual bool get_value(std::uint32_t record, std::uint32_t field, std::uint32_t* out) = 0;
  virtual bool get_value(std::uint32_t record, std::uint32_t field, std::uint64_t* out) = 0;
  // Any field: a number as its decimal digits.
  virtual bool get_value(std::uint32_t record, std::uint32_t field, std::wstring* out) = 0;
  virtual std::uint32_t num_fields() const = 0;
  virtual std::uint32_t num_records() const = 0;
  // Throws std::out_of_range "field index is out of range" past the last.
  virtual std::uint32_t get_field(std::uint32_t position) const = 0;
};

class Relationship_reverse_impl final : public Relationship_reverse, public Memory_consumer {
public:
  ~Relationship_reverse_impl() override { deinitialize(); }

  // Reads the item from its start. Throws Unsupported_file_format_exception
  // for a field index outside field_map, std::runtime_error "Invalid file"
  // when the storage count is not the field count (before any storage is
  // opened) and "Invalid file format" for an unknown compression type.
  void initialize(std::shared_ptr<Bit_stream> stream, const std::vector<std::uint32_t>& field_map);
  // Drops the stream and the storages; the field list stays.
  void deinitialize();

  bool get_value(std::uint32_t record, std::uint32_t field, std::uint32_t* out) override;
  bool get_value(std::uint32_t record, std::uint32_t field, std::uint64_t* out) override;
  bool get_value(std::uint32_t record, std::uint32_t field, std::wstring* out) override;
  std::uint32_t num_fields() const override { return static_cast<std::uint32_t>(fields_.size()); }
  std::uint32_t num_records() const override { return record_count_; }
  std::uint32_t get_field(std::uint32_t position) const override;

  std::uint32_t mc_get_unajustable_mem() override;
  std::uint32_t mc_get_adjustable_mem_max() override;
  std::uint32_t mc_get_adjustable_mem_used() override;
  std::uint32_t mc_get_adjustable_mem_limit() override;
  // An even share for every field; without fields the limit is 0.
  std::uint32_t mc_set_adjustable_mem_limit(std::uint32_t limit) override;
  void mc_set_memory_manager(std::uint32_t index, Memory_manager* manager) override;

private:
  // The storage of field, when it holds elements of type T; null otherwise.
  template <typename T>
  Compressed_storage<T>* storage_(std::uint32_t field, std::uint32_t record) const;
  // Applies f to every field storage as a Memory_consumer.
  template <typename F>
  void for_each_storage_(F f) const;

  std::shared_ptr<Bit_stream> stream_;
  std::uint32_t record_count_ = 0;
  std::vector<std::uint32_t> fields_;
  std::vector<Field_compression_type> types_;
  std::vector<std::unique_ptr<Compressed_storage_uint32>> storages_32_;
  std::vector<std::unique_ptr<Compressed_storage_uint64>> storages_64_;
  std::vector<std::unique_ptr<Compressed_storage_string>> storages_text_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
