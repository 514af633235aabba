// The data manager of an on-device locator: opens the locator's compound
// index file, reads its field table, loads every other index item in the
// file's listing order, attaches the words and standardisation
// dictionaries to the main dictionary of their field, and hands the index
// objects out. Every loaded object joins the memory budget under its item
// name; the budget keeps it alive as long as the budget lives.
//
// Threading: initialize and the getters run on one thread at a time (the
// locator serialises its requests); nothing here locks.
#pragma once

#include "engine/index/dictionary.h"
#include "engine/index/field_table.h"
#include "engine/index/geometry_storage.h"
#include "engine/index/level2_dictionary.h"
#include "engine/index/memory_manager.h"
#include "engine/index/relationship.h"
#include "engine/index/relationship_reverse.h"
#include "storage/bit_stream.h"
#include "storage/stream_factory.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Data_manager {
public:
  virtual ~Data_manager() = default;
  virtual void preload_dictionaries() = 0;
  // unknown for a position the field table does not name.
  virtual Value_type get_field_type(std::uint32_t field_position) = 0;
  virtual std::uint32_t num_dictionaries() = 0;
  virtual std::shared_ptr<Dictionary> get_dictionary(std::uint32_t index) = 0;
  virtual std::uint32_t num_relationships() = 0;
  virtual std::shared_ptr<Relationship> get_relationship(std::uint32_t index) = 0;
  virtual std::uint32_t num_dictionaries_l2() = 0;
  virtual std::shared_ptr<Dictionary_l2> get_dictionary_l2(std::uint32_t index) = 0;
  virtual std::uint32_t num_geometry_storages() = 0;
  virtual std::shared_ptr<Geometry_storage> get_geometry_storage(std::uint32_t index) = 0;
  virtual std::uint32_t num_relationships_reverse() = 0;
  // Throws std::out_of_range "Relationship index is out of range" past the last.
  virtual std::shared_ptr<Relationship_reverse> get_relationship_reverse(std::uint32_t index) = 0;
  // The first geometry storage's envelope, else the extent item's; null
  // when the index has neither.
  virtual std::shared_ptr<Envelope> get_envelope() = 0;
};

class Data_manager_impl : public Data_manager {
public:
  struct Parameters {
    enum Search_mode : std::uint8_t { none = 0, digits_only = 1, skip_leading_zeros = 2 };

    std::shared_ptr<Memory_manager> memory_manager;
    std::string path;
    std::unordered_map<std::string, std::uint32_t> field_positions;
    std::vector<std::wstring> word_separators; // by field position
    std::vector<Search_mode> search_modes;     // by field position
    bool managed_dictionaries = true;
    bool cache_relations = false;
    bool exclude_redundant_relations = false;
  };

  enum Dictionary_type : std::uint8_t { words = 1, stan = 2, main = 3 };

  struct Dictionary_info {
    std::shared_ptr<Dictionary> dictionary;
    Dictionary_type type = words;
    std::wstring word_separators;
  };

  void preload_dictionaries() override;
  Value_type get_field_type(std::uint32_t field_position) override;
  std::uint32_t num_dictionaries() override { return size_(dictionaries_); }
  std::shared_ptr<Dictionary> get_dictionary(std::uint32_t index) override
  {
    return dictionaries_[index];
  }
  std::uint32_t num_relationships() override { return size_(relationships_); }
  std::shared_ptr<Relationship> get_relationship(std::uint32_t index) override
  {
    return relationships_[index];
  }
  std::uint32_t num_dictionaries_l2() override { return size_(dictionaries_l2_); }
  std::shared_ptr<Dictionary_l2> get_dictionary_l2(std::uint32_t index) override
  {
    return dictionaries_l2_[index];
  }
  std::uint32_t num_geometry_storages() override { return size_(geometry_storages_); }
  std::shared_ptr<Geometry_storage> get_geometry_storage(std::uint32_t index) override
  {
    return geometry_storages_[index];
  }
  std::uint32_t num_relationships_reverse() override { return size_(relationships_reverse_); }
  std::shared_ptr<Relationship_reverse> get_relationship_reverse(std::uint32_t index) override;
  std::shared_ptr<Envelope> get_envelope() override;

  // Opens the index at parameters.path and loads it whole. Called once.
  virtual void initialize(const Parameters& parameters);

  // The words and standardisation dictionaries, attached by initialize.
  const std::vector<Dictionary_info>& internal_dictionaries() const
  {
    return internal_dictionaries_;
  }
  const std::vector<std::uint32_t>& field_map() const { return field_map_; }

private:
  template <typename T>
  static std::uint32_t size_(const std::vector<T>& list)
  {
    return static_cast<std::uint32_t>(list.size());
  }
  std::set<std::string> excluded_items_(const std::vector<std::string>& names);
  void load_item_(const std::string& name);
  std::shared_ptr<Dictionary> load_dictionary_(const std::shared_ptr<Bit_stream>& stream,
                                               Dictionary_type type);
  std::shared_ptr<Relationship_impl> load_relationship_(const std::shared_ptr<Bit_stream>& stream,
                                                        Dictionary_type type);
  void load_boundary_info_(Bit_stream& stream);
  void attach_internal_dictionaries_();

  bool initialized_ = false;
  Parameters parameters_;
  std::vector<std::shared_ptr<Dictionary>> dictionaries_;
  std::vector<std::shared_ptr<Dictionary_l2>> dictionaries_l2_;
  std::vector<std::shared_ptr<Relationship>> relationships_;
  std::vector<std::shared_ptr<Geometry_storage>> geometry_storages_;
  std::vector<std::shared_ptr<Relationship_reverse>> relationships_reverse_;
  std::vector<Dictionary_info> internal_dictionaries_;
  std::vector<std::pair<std::shared_ptr<Relationship>, Dictionary_type>> internal_relationships_;
  std::shared_ptr<Envelope> boundary_;
  std::vector<std::uint32_t> field_map_;
  Field_types field_types_;
  std::shared_ptr<Stream_factory> stream_factory_;
};

// The kind of an index item: its name's extension (from the last '.' on,
// none when a path separator follows it), ASCII letters in upper case.
std::string item_extension(const std::string& name);

} // namespace Geocoding
} // namespace Wexo_ostrel
