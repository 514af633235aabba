// What the search tests share: the search town index the writer
// makes (tools/locator_index_writer.py search), its reference table, and a
// data manager that shows a chosen part of an index (hiding its geometry
// storages, reverse relationships or some relationships) and counts the
// reads of the reverse relationship.
#pragma once

#include "engine/index/data_manager.h"
#include "engine/index/memory_manager_impl.h"
#include "engine/search_context.h"
#include "index_test_support.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace search_test {

using namespace Wexo_ostrel::Geocoding;

// The parts of text between the separators.
inline std::vector<std::string> split(const std::string& text, const std::string& by)
{
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = text.find(by, at);
    out.push_back(text.substr(at, found == std::string::npos ? std::string::npos : found - at));
    if (found == std::string::npos)
      return out;
    at = found + by.size();
  }
}

// The message of what f throws.
inline std::string what_of(const std::function<void()>& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "nothing thrown";
}

// The ids of the records left in a cursor.
inline std::vector<std::uint32_t> ids_of(Record_cursor& cursor)
{
  std::vector<std::uint32_t> ids;
  std::shared_ptr<Database_record> record;
  while (cursor.next(record))
    ids.push_back(record->get_id());
  return ids;
}

// Every batch a prepared context yields, unfiltered.
inline std::vector<std::vector<std::uint32_t>> batches_of(Search_context& context)
{
  std::vector<std::vector<std::uint32_t>> out;
  while (context.finilize_intermediate_result())
    out.push_back(ids_of(*context.get_result(nullptr)));
  return out;
}

// Fields of the search town, by position.
enum Town_field : std::uint32_t { street = 0, city = 1, zip = 2, shape = 3, alias = 4, side = 5 };

inline std::shared_ptr<Data_manager_impl> open_town()
{
  Data_manager_impl::Parameters p;
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = index_test::data_path("search_town.lox");
  p.field_positions = {{"Street", 0}, {"City", 1},  {"Zip", 2},
                       {"Shape", 3},  {"Alias", 4}, {"Side", 5}};
  auto dm = std::make_shared<Data_manager_impl>();
  dm->initialize(p);
  return dm;
}

// One record of the table the town was written from.
struct Town_row {
  std::wstring street, city, zip, side;
  double x = 0, y = 0;
};

inline std::wstring widen(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

inline const std::vector<Town_row>& town_rows()
{
  static const std::vector<Town_row> rows = [] {
    std::vector<Town_row> out;
    std::ifstream in(index_test::data_path("search_town_records.txt"));
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::stringstream cut(line);
      std::string cell;
      while (std::getline(cut, cell, '\t'))
        cells.push_back(cell);
      if (cells.size() != 6)
        continue;
      out.push_back({widen(cells[0]), widen(cells[1]), widen(cells[2]), widen(cells[3]),
                     std::stod(cells[4]), std::stod(cells[5])});
    }
    return out;
  }();
  return rows;
}

// The key id of a text in the dictionary of a field of the town.
inline std::uint32_t key_id(Data_manager& dm, std::uint32_t field, const std::wstring& text)
{
  for (std::uint32_t d = 0; d < dm.num_dictionaries(); ++d) {
    auto dictionary = dm.get_dictionary(d);
    if (dictionary->get_field_id() != field)
      continue;
    for (std::uint32_t k = 0; k < dictionary->num_keys(); ++k) {
      const wchar_t* key = nullptr;
      if (dictionary->get_key_by_id(k, &key) && text == key)
        return k;
    }
  }
  return 0xFFFFFFFFu;
}

// Counts the value reads of a reverse relationship.
class Counting_reverse final : public Relationship_reverse {
public:
  explicit Counting_reverse(std::shared_ptr<Relationship_reverse> inner) : inner_(std::move(inner))
  {
  }
  bool get_value(std::uint32_t record, std::uint32_t field, std::uint32_t* out) override
  {
    ++reads;
    return inner_->get_value(record, field, out);
  }
  bool get_value(std::uint32_t record, std::uint32_t field, std::uint64_t* out) override
  {
    ++reads;
    return inner_->get_value(record, field, out);
  }
  bool get_value(std::uint32_t record, std::uint32_t field, std::wstring* out) override
  {
    ++reads;
    return inner_->get_value(record, field, out);
  }
  std::uint32_t num_fields() const override { return inner_->num_fields(); }
  std::uint32_t num_records() const override { return inner_->num_records(); }
  std::uint32_t get_field(std::uint32_t position) const override
  {
    return inner_->get_field(position);
  }

  int reads = 0;

private:
  std::shared_ptr<Relationship_reverse> inner_;
};

// An index with parts left out.
class Partial_data_manager final : public Data_manager {
public:
  explicit Partial_data_manager(std::shared_ptr<Data_manager> inner) : inner_(std::move(inner))
  {
    for (std::uint32_t i = 0; i < inner_->num_relationships(); ++i)
      relationships_.push_back(i);
    if (inner_->num_relationships_reverse() > 0)
      reverse_ = std::make_shared<Counting_reverse>(inner_->get_relationship_reverse(0));
  }

  bool hide_storages = false;
  bool hide_reverse = false;
  // The relationships shown, by their index in the whole index.
  std::vector<std::uint32_t> relationships_;
  std::shared_ptr<Counting_reverse> reverse_;

  void preload_dictionaries() override { inner_->preload_dictionaries(); }
  Value_type get_field_type(std::uint32_t position) override
  {
    return inner_->get_field_type(position);
  }
  std::uint32_t num_dictionaries() override { return inner_->num_dictionaries(); }
  std::shared_ptr<Dictionary> get_dictionary(std::uint32_t i) override
  {
    return inner_->get_dictionary(i);
  }
  std::uint32_t num_relationships() override
  {
    return static_cast<std::uint32_t>(relationships_.size());
  }
  std::shared_ptr<Relationship> get_relationship(std::uint32_t i) override
  {
    return inner_->get_relationship(relationships_.at(i));
  }
  std::uint32_t num_dictionaries_l2() override { return inner_->num_dictionaries_l2(); }
  std::shared_ptr<Dictionary_l2> get_dictionary_l2(std::uint32_t i) override
  {
    return inner_->get_dictionary_l2(i);
  }
  std::uint32_t num_geometry_storages() override
  {
    return hide_storages ? 0 : inner_->num_geometry_storages();
  }
  std::shared_ptr<Geometry_storage> get_geometry_storage(std::uint32_t i) override
  {
    return inner_->get_geometry_storage(i);
  }
  std::uint32_t num_relationships_reverse() override
  {
    return hide_reverse ? 0 : inner_->num_relationships_reverse();
  }
  std::shared_ptr<Relationship_reverse> get_relationship_reverse(std::uint32_t i) override
  {
    return i == 0 ? reverse_ : inner_->get_relationship_reverse(i);
  }
  std::shared_ptr<Envelope> get_envelope() override { return inner_->get_envelope(); }

private:
  std::shared_ptr<Data_manager> inner_;
};

} // namespace search_test
