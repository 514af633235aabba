// Opening a reverse relationship and reading record values. Field and
// record numbers are checked on every read: the record cursor passes what
// it found in other items, and a damaged index must not lead a read
// outside a storage.
#include "engine/index/relationship_reverse.h"

#include "common/string_utils.h"
#include "engine/index/relationship.h"
#include "geocoding/geocode_exceptions.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

constexpr std::uint32_t max_cached_blocks = 2000;

} // namespace

void Relationship_reverse_impl::initialize(std::shared_ptr<Bit_stream> stream,
                                           const std::vector<std::uint32_t>& field_map)
{
  deinitialize();
  stream_ = std::move(stream);
  stream_->set_position(0);
  Relationship_impl::get_fields(*stream_, field_map, fields_);
  const auto n = static_cast<std::uint32_t>(fields_.size());
  record_count_ = stream_->read_uint32();
  if (stream_->read_uint32() != n)
    throw std::runtime_error("Invalid file");
  storages_32_.resize(n);
  storages_64_.resize(n);
  storages_text_.resize(n);
  // The field list fit in the item, so these two lists of the same length
  // are checked by the bit stream's own end.
  types_.resize(n);
  for (auto& type : types_)
    type = static_cast<Field_compression_type>(stream_->read_uint32() & 0xFF);
  std::vector<std::uint32_t> positions(n);
  for (auto& position : positions)
    position = stream_->read_uint32();
  for (std::uint32_t i = 0; i < n; ++i) {
    switch (types_[i]) {
    case Field_compression_type::uint32:
      storages_32_[i] = std::make_unique<Compressed_storage_uint32>();
      storages_32_[i]->initialize(stream_, positions[i], max_cached_blocks);
      break;
    case Field_compression_type::uint64:
      storages_64_[i] = std::make_unique<Compressed_storage_uint64>();
      storages_64_[i]->initialize(stream_, positions[i], max_cached_blocks);
      break;
    case Field_compression_type::text:
      storages_text_[i] = std::make_unique<Compressed_storage_string>();
      storages_text_[i]->initialize(stream_, positions[i], max_cached_blocks);
      break;
    default:
      throw std::runtime_error("Invalid file format");
    }
  }
}

void Relationship_reverse_impl::deinitialize()
{
  stream_.reset();
  record_count_ = 0;
  storages_32_.clear();
  storages_64_.clear();
  storages_text_.clear();
}

template <typename T>
Compressed_storage<T>* Relationship_reverse_impl::storage_(std::uint32_t field,
                                                           std::uint32_t record) const
{
  Compressed_storage<T>* storage = nullptr;
  if constexpr (std::is_same<T, std::uint32_t>::value) {
    if (field < storages_32_.size())
      storage = storages_32_[field].get();
  } else if constexpr (std::is_same<T, std::uint64_t>::value) {
    if (field < storages_64_.size())
      storage = storages_64_[field].get();
  } else {
    if (field < storages_text_.size())
      storage = storages_text_[field].get();
  }
  return storage != nullptr && record < storage->size() ? storage : nullptr;
}

bool Relationship_reverse_impl::get_value(std::uint32_t record, std::uint32_t field,
                                          std::uint32_t* out)
{
  auto* storage = storage_<std::uint32_t>(field, record);
  if (storage == nullptr)
    return false;
  *out = storage->at(record);
  return true;
}

bool Relationship_reverse_impl::get_value(std::uint32_t record, std::uint32_t field,
                                          std::uint64_t* out)
{
  auto* storage = storage_<std::uint64_t>(field, record);
  if (storage == nullptr)
    return false;
  *out = storage->at(record);
  return true;
}

bool Relationship_reverse_impl::get_value(std::uint32_t record, std::uint32_t field,
                                          std::wstring* out)
{
  if (auto* text = storage_<std::wstring>(field, record)) {
    *out = text->at(record);
    return true;
  }
  std::uint64_t number = 0;
  if (auto* narrow = storage_<std::uint32_t>(field, record)) {
    number = narrow->at(record);
  } else if (auto* wide = storage_<std::uint64_t>(field, record)) {
    number = wide->at(record);
  } else {
    return false;
  }
  std::wstring digits;
  Common::String_utils::string_to_wstring(std::to_string(number), digits);
  *out = std::move(digits);
  return true;
}

std::uint32_t Relationship_reverse_impl::get_field(std::uint32_t position) const
{
  if (position >= fields_.size())
    throw std::out_of_range("field index is out of range");
  return fields_[position];
}

template <typename F>
void Relationship_reverse_impl::for_each_storage_(F f) const
{
  for (const auto& s : storages_32_)
    if (s)
      f(*s);
  for (const auto& s : storages_64_)
    if (s)
      f(*s);
  for (const auto& s : storages_text_)
    if (s)
      f(*s);
}

std::uint32_t Relationship_reverse_impl::mc_get_unajustable_mem()
{
  auto total = static_cast<std::uint32_t>(sizeof(*this) + 5 * fields_.size());
  for_each_storage_([&](Memory_consumer& s) { total += s.mc_get_unajustable_mem(); });
  return total;
}

std::uint32_t Relationship_reverse_impl::mc_get_adjustable_mem_max()
{
  std::uint32_t total = 0;
  for_each_storage_([&](Memory_consumer& s) { total += s.mc_get_adjustable_mem_max(); });
  return total;
}

std::uint32_t Relationship_reverse_impl::mc_get_adjustable_mem_used()
{
  std::uint32_t total = 0;
  for_each_storage_([&](Memory_consumer& s) { total += s.mc_get_adjustable_mem_used(); });
  return total;
}

std::uint32_t Relationship_reverse_impl::mc_get_adjustable_mem_limit()
{
  std::uint32_t total = 0;
  for_each_storage_([&](Memory_consumer& s) { total += s.mc_get_adjustable_mem_limit(); });
  return total;
}

std::uint32_t Relationship_reverse_impl::mc_set_adjustable_mem_limit(std::uint32_t limit)
{
  const auto n = static_cast<std::uint32_t>(fields_.size());
  if (n == 0)
    return 0;
  const std::uint32_t share = limit / n;
  for_each_storage_([&](Memory_consumer& s) { s.mc_set_adjustable_mem_limit(share); });
  return share * n;
}

void Relationship_reverse_impl::mc_set_memory_manager(std::uint32_t index, Memory_manager* manager)
{
  for_each_storage_([&](Memory_consumer& s) { s.mc_set_memory_manager(index, manager); });
}

} // namespace Geocoding
} // namespace Wexo_ostrel
