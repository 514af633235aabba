// The record cursor and the lazily read records it hands out. A record
// keeps its cursor by shared pointer and caches what it read, so a field
// asked for twice costs one index read.
#include "engine/record_cursor.h"

#include "engine/index/data_manager.h"

#include <stdexcept>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Walks the results of a search and hands out records that fetch their texts and geometry through
// the cursor when asked. initialize must come first: it takes the geometry storage and the reverse
// relationship and builds the lookups by field number. set_search_result then supplies the
// results, and next turns each item into a record, passing over those that miss the envelope. The
// cursor has to be owned by a shared pointer, because next gives each record a share in it.
constexpr std::uint32_t no_id = 0xFFFFFFFFu;

// Even the reading methods fill the record's caches, and they do so without a lock, so one record
// must not be read from several threads at once.
class Database_record_impl final : public Database_record {
public:
  Database_record_impl(std::uint32_t id, std::shared_ptr<Record_cursor_impl> cursor,
                       std::uint32_t geometry_id)
      : id_(id), cursor_(std::move(cursor)), geometry_id_(geometry_id)
  {
  }

  std::uint32_t get_id() override { return id_; }

  bool get_value(std::uint32_t field, std::wstring& text) override
  {
    const std::wstring* value = cached_value_(field);
    if (value == nullptr)
      return false;
    text = *value;
    return true;
  }

  // The texts stay in the record's map, whose entries never move.
  const std::wstring* get_value_view(std::uint32_t field, std::wstring&) override
  {
    return cached_value_(field);
  }

  bool get_geometry(std::shared_ptr<Geometry::Geometry>& out) override
  {
    if (!read_geometry_())
      return false;
    out = geometry_.get();
    return true;
  }

  // Read once and then kept, so the record's own pointer is handed out.
  const std::shared_ptr<Geometry::Geometry>*
  get_geometry_view(std::shared_ptr<Geometry::Geometry>&) override
  {
    return read_geometry_() ? &geometry_.get() : nullptr;
  }

  // Before the geometry is made the storage tells the ends of a plain
  // polyline from its decoded points; a search that passes the record
  // over then never makes it. Once made, the ends kept with it answer.
  bool get_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    if (!geometry_ && cursor_->get_polyline_ends(geometry_id_, first, last))
      return true;
    return read_geometry_() && geometry_.get_path_ends(first, last);
  }

  // Answers only from what the record already holds and never goes to the storage, unlike
  // get_path_ends.
  bool get_kept_path_ends(Geometry::Point_2D& first, Geometry::Point_2D& last) override
  {
    return geometry_.get_path_ends(first, last);
  }

  bool get_stored_bounds(Geometry::Point_2D& lower, Geometry::Point_2D& upper) override
  {
    return cursor_->get_record_bounds(geometry_id_, lower, upper);
  }

  std::shared_ptr<Geometry::Geometry> get_stored_geometry() override
  {
    // Null once the record has a geometry of its own, so null does not mean that the record has no
    // geometry.
    return geometry_ ? nullptr : cursor_->get_held_geometry(geometry_id_);
  }

private:
  bool read_geometry_()
  {
    if (geometry_)
      return true;
    std::shared_ptr<Geometry::Geometry> read;
    // A failed read leaves geometry_ unset, so the next call asks the cursor again.
    if (!cursor_->get_geometry(geometry_id_, read))
      return false;
    geometry_.set(std::move(read));
    return true;
  }

  const std::wstring* cached_value_(std::uint32_t field)
  {
    auto found = values_.find(field);
    if (found == values_.end()) {
      std::wstring value;
      // Only successful reads are cached, an empty text among them; a failed one is tried again at
      // the next call.
      if (!cursor_->get_field_value(id_, field, value))
        return nullptr;
      found = values_.emplace(field, std::move(value)).first;
    }
    return &found->second;
  }

  Held_geometry geometry_;
  std::uint32_t id_;
  std::shared_ptr<Record_cursor_impl> cursor_;
  std::uint32_t geometry_id_;
  std::unordered_map<std::uint32_t, std::wstring> values_;
};

[[noreturn]] void no_geometry_id()
{
  throw std::runtime_error("Cannot find geometry ID via reverse relationship");
}

} // namespace

void Record_cursor_impl::initialize(const std::shared_ptr<Data_manager>& data_manager)
{
  // A locator without a geometry storage is allowed: storage_ stays null and the geometry reads
  // below report failure. Only the first storage is used.
  if (data_manager->num_geometry_storages() > 0) {
    storage_ = data_manager->get_geometry_storage(0);
    geometry_field_ = storage_->get_field();
  }
  // Without a reverse relationship no record could name its geometry or
  // its field values; say so here rather than read past the index's list.
  if (data_manager->num_relationships_reverse() == 0)
    no_geometry_id();
  reverse_ = data_manager->get_relationship_reverse(0);

  const std::uint32_t columns = reverse_->num_fields();
  std::uint32_t largest = 0;
  for (std::uint32_t c = 0; c < columns; ++c)
    largest = std::max(largest, reverse_->get_field(c));
  // This is the highest field number plus one, not the number of columns: columns for fields 2, 5
  // and 3 give 6. It sizes both lookups below, so that a field number can index them directly.
  field_count_ = columns == 0 ? 1 : largest + 1;

  dictionaries_by_field_.assign(field_count_, nullptr);
  const std::uint32_t dictionaries = data_manager->num_dictionaries();
  for (std::uint32_t d = 0; d < dictionaries; ++d) {
    std::shared_ptr<Dictionary> dictionary = data_manager->get_dictionary(d);
    const std::uint32_t field = dictionary->get_field_id();
    // The first dictionary of a field wins, and one for a field beyond the columns is left out.
    if (field < field_count_ && !dictionaries_by_field_[field])
      dictionaries_by_field_[field] = dictionary;
  }
  // -1 marks a field without a column. With columns for fields 2, 5 and 3, field 5 maps to column
  // 1 and field 4 stays at -1.
  columns_by_field_.assign(field_count_, -1);
  for (std::uint32_t c = 0; c < columns; ++c)
    columns_by_field_[reverse_->get_field(c)] = static_cast<std::int32_t>(c);
}

void Record_cursor_impl::set_search_result(std::shared_ptr<Search_results> browser)
{
  filter_ = false;
  browser_ = std::move(browser);
  // Starts the results from the beginning, even if they were partly read before.
  reset();
}

void Record_cursor_impl::set_search_result(std::shared_ptr<Search_results> browser,
                                           const Geometry::Envelope& envelope)
{
  // The envelope can be tested only against a geometry storage, so without one the results pass
  // unfiltered.
  filter_ = static_cast<bool>(storage_);
  filter_envelope_ = envelope;
  browser_ = std::move(browser);
  reset();
}

void Record_cursor_impl::reset()
{
  if (browser_)
    browser_->reset();
}

bool Record_cursor_impl::next(std::shared_ptr<Database_record>& out)
{
  if (!browser_)
    return false;
  Search_result_item item;
  std::uint32_t geometry_id = 0;
  for (;;) {
    // Cleared on each round, so that no id is left over from an item passed over before.
    item.id = no_id;
    if (!browser_->next(&item))
      return false;
    // Without a geometry storage there is no geometry to number (and the
    // field the number would come from need not exist).
    if (!reverse_ || !storage_)
      break;
    geometry_id = no_id;
    // The geometry's number is itself a field of the reverse relationship, so its field number has
    // to be turned into a column first. A missing column or a failed read throws rather than
    // ending the results early.
    const std::int32_t column =
        geometry_field_ < field_count_ ? columns_by_field_[geometry_field_] : -1;
    if (column < 0 ||
        !reverse_->get_value(item.id, static_cast<std::uint32_t>(column), &geometry_id))
      no_geometry_id();
    // An item whose geometry misses the envelope goes back to the loop, so the caller sees only
    // matching records or the end.
    if (!filter_ || storage_->is_geometry_intersects(geometry_id, filter_envelope_))
      break;
  }
  // The shared pointer keeps the cursor alive as long as the record. Without a storage geometry_id
  // is still 0, which does no harm because the cursor's geometry reads test storage_ first.
  out = std::make_shared<Database_record_impl>(item.id, shared_from_this(), geometry_id);
  return true;
}

std::shared_ptr<Geometry::Spatial_reference> Record_cursor_impl::get_spatial_reference()
{
  if (!storage_)
    throw std::runtime_error("Spatial reference is not defined");
  return storage_->get_spatial_reference();
}

bool Record_cursor_impl::get_field_value(std::uint32_t record, std::uint32_t field,
                                         std::wstring& text)
{
  // The geometry field holds a geometry's number, not a text, so it is refused like an unknown
  // field.
  if (field >= field_count_ || (storage_ && field == geometry_field_))
    return false;
  text.clear();
  const std::int32_t column = columns_by_field_[field];
  // A field number within range but without a column is a success with an empty text, not a
  // failure.
  if (column < 0)
    return true;
  const auto c = static_cast<std::uint32_t>(column);
  const std::shared_ptr<Dictionary>& dictionary = dictionaries_by_field_[field];
  // Without a dictionary the column holds the text itself; with one it holds a key number that the
  // dictionary turns into the text.
  if (!dictionary)
    return reverse_->get_value(record, c, &text);
  std::uint32_t key = 0;
  const wchar_t* characters = nullptr;
  // The order matters: key means something only after the read succeeds, and it must be within the
  // dictionary before it is looked up. On failure text stays empty from the clear above.
  if (!reverse_->get_value(record, c, &key) || key >= dictionary->num_keys() ||
      !dictionary->get_key_by_id(key, &characters))
    return false;
  text = characters;
  return true;
}

bool Record_cursor_impl::get_geometry(std::uint32_t geometry_id,
                                      std::shared_ptr<Geometry::Geometry>& out)
{
  // The range test also turns away no_id. On failure out is left untouched.
  if (!storage_ || geometry_id >= storage_->count())
    return false;
  out = storage_->get_geometry(geometry_id);
  return true;
}

bool Record_cursor_impl::get_polyline_ends(std::uint32_t geometry_id, Geometry::Point_2D& first,
                                           Geometry::Point_2D& last)
{
  // The same guard as in get_geometry, and false also when the storage cannot tell the ends;
  // get_path_ends then falls back on the geometry itself.
  return storage_ && geometry_id < storage_->count() &&
         storage_->get_polyline_ends(geometry_id, first, last);
}

bool Record_cursor_impl::get_record_bounds(std::uint32_t geometry_id, Geometry::Point_2D& lower,
                                           Geometry::Point_2D& upper)
{
  return storage_ && geometry_id < storage_->count() &&
         storage_->get_record_bounds(geometry_id, lower, upper);
}

std::shared_ptr<Geometry::Geometry> Record_cursor_impl::get_held_geometry(std::uint32_t geometry_id)
{
  return storage_ && geometry_id < storage_->count() ? storage_->get_held_geometry(geometry_id)
                                                     : nullptr;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
