// Reading the geometry storage: header and tables at open, lazy block
// decoding into round-robin cache slots, resumed from points kept along
// each block, and the grid-driven searches.
// Everything that sizes a buffer or picks a block comes from the file, so
// each record is checked against the room it was promised before it is
// stored, and the grid's cell lists are checked before they are followed.
#include "engine/index/geometry_storage.h"

#include "geocoding/geocode_exceptions.h"

#include "geometry/multi_path.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

using Geometry::Envelope_2D;
using Geometry::Multi_path;
using Geometry::Point;
using Geometry::Polygon;
using Geometry::Polyline;

namespace {

[[noreturn]] void malformed()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

constexpr std::uint32_t supported_version = 0x10000;
constexpr std::uint32_t max_cache_slots = 10;
constexpr std::uint32_t grid_cached_blocks = 200;
constexpr std::uint32_t grid_header_elements = 5;
// What the record extents held for searches may take: some 26 bytes a
// record with its share of the group extents, so about 320,000 records, a
// town's worth or more; never fewer blocks than the decoded cache holds.
constexpr std::uint64_t search_extent_budget_bytes = 8u << 20;
// The largest part or point count of one record the storage accepts: the
// scratch record holds that many at once (128 MB of points).
constexpr std::uint32_t max_record_entries = 1u << 24;

std::int32_t saturate_int32(double v)
{
  if (std::isnan(v))
    return 0;
  if (v < -2147483648.0)
    return std::numeric_limits<std::int32_t>::min();
  if (v > 2147483647.0)
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v); // truncates towards zero
}

std::int32_t clamp_int32(std::int64_t v)
{
  return static_cast<std::int32_t>(
      std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                             std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), v)));
}

// UTF-16 to UTF-8; a surrogate without its partner is left out.
std::string narrow_units(const std::u16string& units)
{
  std::string out;
  out.reserve(units.size());
  auto put = [&out](std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        put(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
        ++i;
      }
    } else if (!(u >= 0xDC00 && u <= 0xDFFF)) {
      put(u);
    }
  }
  return out;
}

// The first byte of the word a stream stands in when it reports this
// position and bit offset: words are read at multiples of 4 bytes, and the
// position is the first byte with no bit used, which lies in the next word
// once fewer than 8 bits of the current one are left.
long long stream_word(long long position, unsigned int bit_offset)
{
  const long long word = position / 4 * 4;
  return bit_offset > 24 ? word - 4 : word;
}

} // namespace

std::shared_ptr<Spatial_reference> spatial_reference_from_units(const std::u16string& units)
{
  static const std::string unknown = "{B286C06B-0879-11D2-AACA-00C04FA33C20}";
  const std::string text = narrow_units(units);
  // Writers only ever store the identifier itself, so its length and ends
  // are enough to recognise it.
  if (text.empty() || (text.size() == unknown.size() && text.front() == unknown.front() &&
                       text.back() == unknown.back()))
    return Spatial_reference::create_local();
  try {
    if (auto sr = Spatial_reference::create(text))
      return sr;
  } catch (const std::exception& e) {
    std::clog << "geometry storage: unreadable spatial reference, using a local one: " << e.what()
              << '\n';
    return Spatial_reference::create_local();
  }
  std::clog << "geometry storage: unreadable spatial reference, using a local one\n";
  return Spatial_reference::create_local();
}

// ------------------------------------------------------------ block decoding

Geometry_storage_impl::Shape_line_decompressor_dispatcher::Shape_line_decompressor_dispatcher(
    Bit_stream& stream)
    : stream_(&stream), coordinates_(stream, Compressor_version::version_1),
      parts_count_(stream, Compressor_version::version_1),
      part_sizes_(stream, Compressor_version::version_1)
{
}

void Geometry_storage_impl::Shape_line_decompressor_dispatcher::start_processing()
{
  Bit_stream& s = *stream_;
  started_ = false;
  const bool had_header = header_read_;
  const auto had_values = header_values_();
  header_read_ = false;
  header_unchanged_ = false;
  nulls_possible_ = s.read_bit();
  all_null_ = nulls_possible_ && s.read_bit();
  if (all_null_)
    return;
  first_may_repeat_ = s.read_bit();
  no_carry_ = s.read_bit();
  single_part_ = s.read_bit();
  previous_.x = static_cast<std::int32_t>(s.read_uint32());
  previous_.y = static_cast<std::int32_t>(s.read_uint32());
  read_group_number(s, 5);
  max_points_ = static_cast<std::uint32_t>(read_group_number(s, 5));
  if (!single_part_) {
    read_group_number(s, 5);
    max_parts_ = static_cast<std::uint32_t>(read_group_number(s, 5));
  }
  coordinates_.start_processing();
  if (!single_part_)
    parts_count_.start_processing();
  part_sizes_.start_processing();
  header_unchanged_ = had_header && header_values_() == had_values &&
                      coordinates_.header_unchanged() && part_sizes_.header_unchanged() &&
                      (single_part_ || parts_count_.header_unchanged());
  header_read_ = true;
  started_ = true;
}

void Geometry_storage_impl::Shape_line_decompressor_dispatcher::resume_processing()
{
  coordinates_.resume_processing();
  if (!single_part_)
    parts_count_.resume_processing();
  part_sizes_.resume_processing();
  started_ = true;
}

bool Geometry_storage_impl::Shape_line_decompressor_dispatcher::same_coders_(
    const Shape_line_decompressor_dispatcher& other) const
{
  return coordinates_.same_header(other.coordinates_) &&
         part_sizes_.same_header(other.part_sizes_) &&
         (single_part_ || parts_count_.same_header(other.parts_count_));
}

bool Geometry_storage_impl::Shape_line_decompressor_dispatcher::same_header(
    const Shape_line_decompressor_dispatcher& other) const
{
  return header_read_ && other.header_read_ && header_values_() == other.header_values_() &&
         same_coders_(other);
}

void Geometry_storage_impl::Shape_line_decompressor_dispatcher::save(Resume_values& values) const
{
  values.coordinates = coordinates_.previous();
  values.parts_count = parts_count_.previous();
  values.part_sizes = part_sizes_.previous();
}

void Geometry_storage_impl::Shape_line_decompressor_dispatcher::restore(const Resume_values& values)
{
  coordinates_.set_previous(values.coordinates);
  parts_count_.set_previous(values.parts_count);
  part_sizes_.set_previous(values.part_sizes);
}

void Geometry_storage_impl::Shape_line_decompressor_dispatcher::stop_processing()
{
  if (started_) {
    coordinates_.stop_processing();
    parts_count_.stop_processing();
    part_sizes_.stop_processing();
  }
  started_ = false;
}

template <bool keep>
void Geometry_storage_impl::Shape_line_decompressor_dispatcher::read_(Shape_multipart& record,
                                                                      std::uint32_t* parts,
                                                                      Shape_point* points,
                                                                      std::uint32_t max_parts,
                                                                      std::uint32_t max_points)
{
  Bit_stream& s = *stream_;
  record = Shape_multipart();
  if (nulls_possible_ && s.read_bit())
    return; // null; counts stay 0
  // A present record in a block whose header said all null: no decoder
  // was ever started.
  if (!started_)
    malformed();
  record.is_null = false;
  const std::uint32_t part_count = single_part_ ? 1u : parts_count_.next();
  if (part_count > max_parts)
    malformed();
  std::uint64_t point_count = 0;
  for (std::uint32_t p = 0; p < part_count; ++p) {
    parts[p] = part_sizes_.next();
    point_count += parts[p];
    if (point_count > max_points)
      malformed();
  }
  record.part_count = part_count;
  record.point_count = static_cast<std::uint32_t>(point_count);
  // The first point is coded even for a record without points; when it
  // is, its differences lead the run of the others', x then y for each
  // point, decoded a run at a time.
  const std::uint32_t coded = std::max<std::uint32_t>(record.point_count, 1);
  Shape_point p = previous_;
  std::uint32_t k = 0;
  if (first_may_repeat_ && s.read_bit()) {
    if (keep)
      points[k] = p;
    ++k;
  }
  constexpr std::uint32_t run = 32;
  std::uint32_t differences[2 * run];
  if (!keep) {
    // Only the point the next record starts from matters.
    while (k < coded) {
      const std::uint32_t n = std::min(run, coded - k);
      coordinates_.next_values(differences, 2 * n);
      std::uint32_t x = static_cast<std::uint32_t>(p.x), y = static_cast<std::uint32_t>(p.y);
      for (std::uint32_t j = 0; j < n; ++j) {
        x += differences[2 * j];
        y += differences[2 * j + 1];
      }
      p.x = static_cast<std::int32_t>(x);
      p.y = static_cast<std::int32_t>(y);
      k += n;
    }
    record.parts = parts;
    if (!no_carry_)
      previous_ = p;
    return;
  }
  // The coordinates are 32-bit, and a record without the repeated point
  // decodes at least one, so 32-bit bounds that start past every value
  // end at the record's own.
  std::int32_t xmin = p.x, xmax = p.x, ymin = p.y, ymax = p.y;
  if (k == 0) {
    xmin = ymin = std::numeric_limits<std::int32_t>::max();
    xmax = ymax = std::numeric_limits<std::int32_t>::min();
  }
  while (k < coded) {
    const std::uint32_t n = std::min(run, coded - k);
    coordinates_.next_values(differences, 2 * n);
    for (std::uint32_t j = 0; j < n; ++j, ++k) {
      p.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.x) + differences[2 * j]);
      p.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.y) + differences[2 * j + 1]);
      points[k] = p;
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  }
  record.xmin = xmin;
  record.xmax1 = std::int64_t{xmax} + 1;
  record.ymin = ymin;
  record.ymax1 = std::int64_t{ymax} + 1;
  record.parts = parts;
  record.points = points;
  if (!no_carry_)
    previous_ = p;
}

// ------------------------------------------------------------ opening

Geometry_storage_impl::~Geometry_storage_impl()
{
  for (auto& slot : xy_cache_)
    slot->dispatcher.stop_processing();
  for (auto& slot : zm_cache_)
    slot->dispatcher.stop_processing();
}

void Geometry_storage_impl::initialize(std::shared_ptr<Bit_stream> stream,
                                       const std::vector<std::uint32_t>& field_map)
{
  stream_ = std::move(stream);
  Bit_stream& s = *stream_;
  own_consumption_ = sizeof(*this);
  s.set_position(s.read_uint32());
  if (s.read_uint32() != supported_version)
    throw std::runtime_error("Invalid file version");
  const std::uint32_t flags = s.read_uint32();
  polygon_ = (flags & 1u) != 0;
  has_z_ = (flags & 2u) != 0;
  has_m_ = (flags & 4u) != 0;
  has_zm_ = has_z_ || has_m_;
  s.read_uint32();
  s.read_uint32();
  const std::uint32_t block_table_position = s.read_uint32();
  const std::uint32_t block_bounds_position = s.read_uint32();
  const std::uint32_t grid_position = s.read_uint32();
  const std::uint32_t field_index = s.read_uint32();
  if (field_index >= field_map.size())
    malformed();
  field_id_ = field_map[field_index];

  const std::uint32_t text_units = s.read_uint32();
  if (static_cast<long long>(text_units) * 16 > s.remaining_bits())
    malformed();
  std::u16string text(text_units, u'\0');
  for (auto& u : text)
    u = static_cast<char16_t>(s.read_uint16());
  spatial_reference_ = spatial_reference_from_units(text);
  wraps_ = spatial_reference_->get_coordinate_system_type() == Spatial_reference::geographic;

  for (int k = 0; k < 5; ++k)
    s.read_float64();
  s.read_uint32();
  s.read_uint32(); // records per block: recomputed from the block table
  max_block_size_bytes_ = s.read_uint32();
  num_records_ = s.read_uint32();
  max_parts_ = s.read_uint32();
  max_points_ = s.read_uint32();
  unit_ = s.read_float64();
  x_origin_ = s.read_float64();
  y_origin_ = s.read_float64();
  bounds_in_order_ =
      unit_ > 0 && std::isfinite(unit_) && std::isfinite(x_origin_) && std::isfinite(y_origin_);
  if (has_zm_) {
    z_unit_ = s.read_float64();
    z_origin_ = s.read_float64();
    m_unit_ = s.read_float64();
    m_origin_ = s.read_float64();
  }
  shift_x_ = static_cast<std::int32_t>(s.read_uint32());
  shift_y_ = static_cast<std::int32_t>(s.read_uint32());
  const auto grid_x_max = static_cast<std::int32_t>(s.read_uint32());
  const auto grid_y_max = static_cast<std::int32_t>(s.read_uint32());
  envelope_ = std::make_shared<Envelope>();
  envelope_->set_coords(x_origin_ - unit_ * shift_x_, y_origin_ - unit_ * shift_y_,
                        x_origin_ + unit_ * (static_cast<double>(grid_x_max) - shift_x_),
                        y_origin_ + unit_ * (static_cast<double>(grid_y_max) - shift_y_));

  const std::uint32_t blocks = s.read_uint32();
  const long long entry_bits = (has_zm_ ? 3 : 2) * 32LL;
  s.set_position(block_table_position);
  if (blocks * entry_bits > s.remaining_bits())
    malformed();
  blocks_.clear();
  blocks_.resize(blocks);
  if (has_zm_)
    zm_positions_.resize(blocks);
  records_per_block_ = 0;
  std::uint32_t previous_end = 0;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    Block_entry& entry = blocks_[b];
    entry.record_end = s.read_uint32();
    entry.xy_position = s.read_uint32();
    if (has_zm_)
      zm_positions_[b] = s.read_uint32();
    // Record ends must not decrease: block lookups and slot sizes rely on it.
    if (entry.record_end < previous_end)
      malformed();
    records_per_block_ = std::max(records_per_block_, entry.record_end - previous_end);
    previous_end = entry.record_end;
  }
  // Every record must lie in a block.
  if (previous_end != num_records_)
    malformed();
  uniform_blocks_ = records_per_block_ > 0;
  for (std::uint32_t b = 0; uniform_blocks_ && b + 1 < blocks; ++b)
    uniform_blocks_ = blocks_[b].record_end == std::uint64_t{b + 1} * records_per_block_;

  // Every record costs at least its header in the block buffer, so a block
  // that could not hold its records even empty is refused now.
  if (static_cast<std::uint64_t>(records_per_block_) * record_header_bytes > max_block_size_bytes_)
    malformed();
  // The scratch record is allocated from the header's maxima at once.
  if (max_points_ > max_record_entries || max_parts_ > max_record_entries)
    malformed();

  const std::uint32_t slots = std::min(blocks, max_cache_slots);
  auto make_slots = [&](std::vector<std::unique_ptr<Shape_block>>& cache) {
    cache.clear();
    for (std::uint32_t k = 0; k < slots; ++k)
      cache.push_back(std::make_unique<Shape_block>(s));
  };
  make_slots(xy_cache_);
  if (has_zm_)
    make_slots(zm_cache_);
  next_slot_ = 0;
  resume_points_.assign(has_zm_ ? 0 : blocks, {});
  header_kinds_ = 0;
  // The fixed tables below count a block's end and position; the rest of
  // its entry and its resume vectors are counted here.
  resume_bytes_ = (sizeof(Block_entry) - 2 * sizeof(std::uint32_t)) * blocks_.size() +
                  sizeof(Block_resume) * resume_points_.size();
  const std::uint64_t block_extent_bytes =
      sizeof(Record_extent) *
      (std::max<std::uint64_t>(records_per_block_, 1) + records_per_block_ / records_per_group + 1);
  const std::uint64_t extent_slots = std::min<std::uint64_t>(
      blocks,
      std::max<std::uint64_t>(max_cache_slots, search_extent_budget_bytes / block_extent_bytes));
  extent_slots_.assign(extent_slots, {});
  extent_slot_block_.assign(extent_slots, -1);
  block_to_extent_slot_.assign(blocks, -1);
  next_extent_slot_ = 0;
  extent_bytes_ = 0;

  s.set_position(block_bounds_position);
  if (blocks * 128LL > s.remaining_bits())
    malformed();
  block_bounds_.resize(blocks);
  for (auto& bound : block_bounds_) {
    bound.xmin = static_cast<std::int32_t>(s.read_uint32());
    bound.xmax = static_cast<std::int32_t>(s.read_uint32());
    bound.ymin = static_cast<std::int32_t>(s.read_uint32());
    bound.ymax = static_cast<std::int32_t>(s.read_uint32());
  }
  scratch_parts_.assign(static_cast<std::size_t>(max_parts_) + 1, 0);
  scratch_points_.assign(static_cast<std::size_t>(max_points_) + 1, Shape_point());

  grid_ = std::make_unique<Compressed_storage_uint32>();
  grid_->initialize(stream_, grid_position, grid_cached_blocks);
  if (grid_->size() < grid_header_elements)
    malformed();
  nx_ = grid_->at(0);
  ny_ = grid_->at(1);
  cell_width_ = grid_->at(2);
  cell_height_ = grid_->at(3);
  grid_->at(4);
  if (cell_width_ == 0 || cell_height_ == 0)
    malformed();

  const std::uint64_t consumption =
      static_cast<std::uint64_t>(sizeof(*this)) + 16ull * blocks +
      4ull * blocks * (has_zm_ ? 3 : 2) +
      static_cast<std::uint64_t>(max_block_size_bytes_ + 4ull * records_per_block_ + 4) * slots *
          (has_zm_ ? 2 : 1) +
      4ull * (max_parts_ + 1ull) + 8ull * (max_points_ + 1ull);
  own_consumption_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(consumption, 0xFFFFFFFFu));
}

// ------------------------------------------------------------ records

std::pair<std::uint32_t, std::uint32_t>
Geometry_storage_impl::block_info_for_record(std::uint32_t record) const
{
  if (uniform_blocks_)
    return {record / records_per_block_, record % records_per_block_};
  const auto it =
      std::upper_bound(blocks_.begin(), blocks_.end(), record,
                       [](std::uint32_t r, const Block_entry& e) { return r < e.record_end; });
  const auto b = static_cast<std::uint32_t>(it - blocks_.begin());
  return {b, b == 0 ? record : record - blocks_[b - 1].record_end};
}

std::uint32_t Geometry_storage_impl::records_in_block_(std::uint32_t block) const
{
  return blocks_[block].record_end - (block == 0 ? 0 : blocks_[block - 1].record_end);
}

void Geometry_storage_impl::release_slot_(std::uint32_t slot)
{
  for (auto* cache : {&xy_cache_, &zm_cache_}) {
    if (slot >= cache->size())
      continue;
    Shape_block& b = *(*cache)[slot];
    b.dispatcher.stop_processing();
    b.block = -1;
    b.last_decoded = -1;
    b.unplaced = false;
    b.first = 0;
    b.records.clear();
    b.part_offsets.clear();
    b.point_offsets.clear();
    b.parts.clear();
    b.points.clear();
    b.bytes_used = 0;
  }
}

std::uint32_t Geometry_storage_impl::get_block_cache_position(std::uint32_t block)
{
  Block_entry& entry = blocks_[block];
  if (entry.slot >= 0)
    return static_cast<std::uint32_t>(entry.slot);
  const std::uint32_t s = next_slot_;
  if (xy_cache_[s]->block >= 0)
    blocks_[static_cast<std::uint32_t>(xy_cache_[s]->block)].slot = -1;
  release_slot_(s);
  entry.slot = static_cast<int>(s);
  next_slot_ = (s + 1) % static_cast<std::uint32_t>(xy_cache_.size());
  Shape_block& xy = *xy_cache_[s];
  const std::uint32_t held = xy.header;
  if (held != 0 && entry.header == held && entry.resume_count != 0) {
    // The slot holds the block's header: its decoding starts from the
    // block's resume point nearest the first record read.
    xy.dispatcher.resume_processing();
    xy.block = static_cast<int>(block);
    xy.unplaced = true;
    share_tables_(s);
    return s;
  }
  auto start = [&](Shape_block& slot, std::uint32_t position) {
    stream_->set_position(position);
    slot.dispatcher.start_processing();
    slot.block = static_cast<int>(block);
    slot.position = stream_->get_position();
    slot.bit_offset = stream_->get_bit_offset();
  };
  // Known again only once the start has read a header whole.
  xy.header = 0;
  try {
    start(xy, entry.xy_position);
    ++headers_read_;
    if (!resume_points_.empty() && xy.dispatcher.started()) {
      xy.header = entry.header = header_kind_(s, held);
      share_tables_(s);
    }
    if (has_zm_)
      start(*zm_cache_[s], zm_positions_[block]);
  } catch (...) {
    // A header that cannot be read leaves the slot to no block, so that
    // the next read of the block starts it again and fails the same way.
    entry.slot = -1;
    release_slot_(s);
    throw;
  }
  return s;
}

std::uint32_t Geometry_storage_impl::header_kind_(std::uint32_t slot, std::uint32_t held)
{
  const Shape_line_decompressor_dispatcher& read = xy_cache_[slot]->dispatcher;
  if (held != 0 && read.header_unchanged())
    return held;
  for (std::size_t k = 0; k < xy_cache_.size(); ++k) {
    const Shape_block& other = *xy_cache_[k];
    if (k != slot && other.header != 0 && read.same_header(other.dispatcher))
      return other.header;
  }
  // Kinds are never given twice; once they run out, blocks go unnoted.
  if (header_kinds_ == std::numeric_limits<std::uint32_t>::max())
    return 0;
  return ++header_kinds_;
}

void Geometry_storage_impl::share_tables_(std::uint32_t slot)
{
  Shape_block& xy = *xy_cache_[slot];
  if (xy.header == 0)
    return;
  for (std::uint32_t k = 0; k < slot; ++k) {
    if (xy_cache_[k]->header == xy.header) {
      xy.dispatcher.share_tables(xy_cache_[k]->dispatcher);
      return;
    }
  }
}

void Geometry_storage_impl::decode_up_to_(Shape_block& slot, std::uint32_t record_in_block,
                                          bool counted)
{
  try {
    decode_records_(slot, record_in_block, counted);
  } catch (...) {
    // The records decoded before the one that failed moved the decoders'
    // running values, the stream and the slot's byte count past what the
    // slot keeps as decoded. Going on from there would decode the block's
    // good records again from the wrong values, or count their bytes twice
    // and refuse one; so the slot goes to no block, and the next read starts
    // the block again from its start or a resume point noted before the
    // failure. The record that failed fails every time.
    if (slot.block >= 0) {
      Block_entry& entry = blocks_[static_cast<std::uint32_t>(slot.block)];
      if (entry.slot >= 0)
        release_slot_(static_cast<std::uint32_t>(entry.slot));
      entry.slot = -1;
    }
    throw;
  }
}

void Geometry_storage_impl::decode_records_(Shape_block& slot, std::uint32_t record_in_block,
                                            bool counted)
{
  const auto wanted = static_cast<int>(record_in_block);
  Block_entry* entry =
      resume_points_.empty() ? nullptr : &blocks_[static_cast<std::uint32_t>(slot.block)];
  // A slot not yet placed in its block, a record before the slot's first,
  // or one past a resume point beyond what the slot holds: decoding goes on
  // from the nearest resume point.
  if (entry != nullptr && entry->resume_count != 0) {
    const std::size_t nearest =
        std::min<std::size_t>(record_in_block / resume_step, entry->resume_count - 1);
    const auto from = static_cast<std::uint32_t>(nearest) * resume_step;
    if (slot.unplaced || wanted < static_cast<int>(slot.first) ||
        (wanted > slot.last_decoded && static_cast<int>(from) > slot.last_decoded + 1)) {
      slot.records.clear();
      slot.part_offsets.clear();
      slot.point_offsets.clear();
      slot.parts.clear();
      slot.points.clear();
      resume_from_(slot, *entry, nearest);
    }
  }
  if (slot.last_decoded >= wanted)
    return;
  Bit_stream& s = *stream_;
  // The position and bit offset name one bit, so a stream that reports the
  // slot's pair stands where its decoding stopped, as it does when records
  // are read in order: moving it there again would only drop the bytes it
  // has read ahead.
  if (s.get_bit_offset() != slot.bit_offset || s.get_position() != slot.position) {
    s.set_position(stream_word(slot.position, slot.bit_offset));
    s.skip_bits(slot.bit_offset);
  }
  const auto note_resume_point = [&](std::uint32_t k) {
    if (entry != nullptr && k % resume_step == 0 && k / resume_step == entry->resume_count)
      note_resume_point_(slot, *entry);
  };
  // The record must fit the block buffer the header promised.
  const auto take_room = [&](const Shape_multipart& record) {
    const std::uint64_t bytes =
        record_header_bytes + 4ull * record.part_count + 8ull * record.point_count;
    if (slot.bytes_used + bytes > max_block_size_bytes_)
      malformed();
    slot.bytes_used += bytes;
    if (counted)
      ++records_decoded_;
  };
  auto k = static_cast<std::uint32_t>(slot.last_decoded + 1);
  if (entry != nullptr && slot.records.empty()) {
    // A slot that holds no record yet stands at a resume point (or its
    // block's start) and keeps the records from the one asked for on:
    // those before it are only stepped past, and a later read of one of
    // them decodes again from the resume point before it. What a slot
    // holds stays one run of records.
    for (; k < record_in_block; ++k) {
      note_resume_point(k);
      Shape_multipart record;
      slot.dispatcher.skip(record, scratch_parts_.data(), max_parts_, max_points_);
      take_room(record);
    }
    slot.first = k;
  }
  for (; k <= record_in_block; ++k) {
    note_resume_point(k);
    Shape_multipart record;
    slot.dispatcher.process(record, scratch_parts_.data(), scratch_points_.data(), max_parts_,
                            max_points_);
    take_room(record);
    slot.records.push_back(record);
    slot.part_offsets.push_back(slot.parts.size());
    slot.point_offsets.push_back(slot.points.size());
    slot.parts.insert(slot.parts.end(), scratch_parts_.begin(),
                      scratch_parts_.begin() + record.part_count);
    slot.points.insert(slot.points.end(), scratch_points_.begin(),
                       scratch_points_.begin() + record.point_count);
  }
  slot.last_decoded = static_cast<int>(record_in_block);
  slot.position = s.get_position();
  slot.bit_offset = s.get_bit_offset();
}

void Geometry_storage_impl::note_resume_point_(Shape_block& slot, Block_entry& entry)
{
  Bit_stream& s = *stream_;
  Block_resume& resume = resume_points_[static_cast<std::uint32_t>(slot.block)];
  const std::uint64_t start = std::uint64_t{entry.xy_position} * 8;
  const std::uint64_t bit =
      static_cast<std::uint64_t>(stream_word(s.get_position(), s.get_bit_offset())) * 8 +
      s.get_bit_offset();
  // A block too long to tell its bits in 32 (half a gigabyte) keeps the
  // points it has: its later records decode from the last of them.
  if (bit < start || bit - start > std::numeric_limits<std::uint32_t>::max())
    return;
  Resume_point point;
  point.bits = static_cast<std::uint32_t>(bit - start);
  point.bytes_used = static_cast<std::uint32_t>(slot.bytes_used);
  slot.dispatcher.save(point);
  // A block's points all come with running values or none do: its header
  // decides, and a slot holds the same header each time it decodes it.
  const bool with_values =
      resume.points.empty() ? slot.dispatcher.running_values_used() : !resume.values.empty();
  const std::size_t before = resume.points.capacity() * sizeof(Resume_point) +
                             resume.values.capacity() * sizeof(Resume_values);
  if (resume.points.empty()) {
    // Room for every point the block can have, taken once.
    const std::size_t room =
        (records_in_block_(static_cast<std::uint32_t>(slot.block)) + resume_step - 1) / resume_step;
    resume.points.reserve(room);
    if (with_values)
      resume.values.reserve(room);
  }
  resume.points.push_back(point);
  if (with_values) {
    Resume_values values;
    slot.dispatcher.save(values);
    resume.values.push_back(values);
  }
  resume_bytes_ += resume.points.capacity() * sizeof(Resume_point) +
                   resume.values.capacity() * sizeof(Resume_values) - before;
  // The room taken with the first point holds every later one, so the
  // points stay where the entry found them.
  entry.resume_points = resume.points.data();
  entry.resume_count = static_cast<std::uint32_t>(resume.points.size());
  entry.resume_values = with_values;
}

void Geometry_storage_impl::resume_from_(Shape_block& slot, const Block_entry& entry,
                                         std::size_t index)
{
  const Resume_point& point = entry.resume_points[index];
  const std::uint64_t bit = std::uint64_t{entry.xy_position} * 8 + point.bits;
  // The pair a stream reports standing at that bit (see stream_word).
  const auto offset = static_cast<unsigned int>(bit % 32);
  const long long word = static_cast<long long>(bit / 32) * 4;
  slot.position = offset == 0 ? word : word + 4 - (32 - offset) / 8;
  slot.bit_offset = offset;
  slot.bytes_used = point.bytes_used;
  slot.dispatcher.restore(point);
  if (entry.resume_values)
    slot.dispatcher.restore(resume_points_[static_cast<std::uint32_t>(slot.block)].values[index]);
  const auto from = static_cast<std::uint32_t>(index) * resume_step;
  slot.first = from;
  slot.last_decoded = static_cast<int>(from) - 1;
  slot.unplaced = false;
}

bool Geometry_storage::get_polyline_ends(std::uint32_t record, Point_2D&, Point_2D&)
{
  if (record >= count())
    throw std::out_of_range("Geometry index is out of range");
  return false;
}

// Part and point pointers are taken on every call: the slot's arrays may
// have moved since the record was stored.
static Geometry_storage_impl::Shape_multipart
located(const Geometry_storage_impl::Shape_multipart& stored,
        const std::vector<std::uint32_t>& parts,
        const std::vector<Geometry_storage_impl::Shape_point>& points, std::size_t part_offset,
        std::size_t point_offset)
{
  Geometry_storage_impl::Shape_multipart r = stored;
  r.parts = parts.data() + part_offset;
  r.points = points.data() + point_offset;
  return r;
}

Geometry_storage_impl::Shape_multipart Geometry_storage_impl::xy_record_(std::uint32_t record,
                                                                         std::uint32_t& slot)
{
  if (record >= num_records_)
    throw std::out_of_range("Geometry index is out of range");
  const auto info = block_info_for_record(record);
  slot = get_block_cache_position(info.first);
  Shape_block& xy = *xy_cache_[slot];
  decode_up_to_(xy, info.second, true);
  const std::uint32_t k = info.second - xy.first;
  return located(xy.records[k], xy.parts, xy.points, xy.part_offsets[k], xy.point_offsets[k]);
}

std::shared_ptr<Geometry::Geometry> Geometry_storage_impl::get_geometry(std::uint32_t record)
{
  std::uint32_t s = 0;
  const Shape_multipart xy_record = xy_record_(record, s);
  if (has_zm_) {
    Shape_block& zm = *zm_cache_[s];
    const std::uint32_t k = block_info_for_record(record).second;
    decode_up_to_(zm, k, false);
    const Shape_multipart zm_record =
        located(zm.records[k], zm.parts, zm.points, zm.part_offsets[k], zm.point_offsets[k]);
    // The zm record has the shape of the xy record.
    if (zm_record.point_count < xy_record.point_count)
      malformed();
    return shape_to_geometry_(xy_record, &zm_record);
  }
  return shape_to_geometry_(xy_record, nullptr);
}

bool Geometry_storage_impl::get_polyline_ends(std::uint32_t record, Point_2D& first, Point_2D& last)
{
  if (polygon_ || has_zm_)
    return Geometry_storage::get_polyline_ends(record, first, last);
  std::uint32_t s = 0;
  const Shape_multipart xy = xy_record_(record, s);
  // Street segments are one path; shapes of several parts, which may hold
  // parts of a single point that the polyline leaves out, are made.
  if (xy.part_count != 1 || xy.point_count < 2 || xy.parts[0] != xy.point_count)
    return false;
  first = world_xy_(xy.points[0]);
  last = world_xy_(xy.points[xy.point_count - 1]);
  return true;
}

std::shared_ptr<Geometry::Geometry>
Geometry_storage_impl::shape_to_geometry_(const Shape_multipart& xy,
                                          const Shape_multipart* zm) const
{
  if (xy.point_count == 0)
    return std::shared_ptr<Geometry::Geometry>(
        Geometry::Geometry::create(Geometry::Geometry::enum_point, nullptr));
  auto make_point = [&](std::uint32_t k) {
    Point p;
    p.set_xy(world_xy_(xy.points[k]));
    if (zm && has_z_)
      p.set_z(z_origin_ + zm->points[k].x * z_unit_);
    if (zm && has_m_)
      p.set_m(m_origin_ + zm->points[k].y * m_unit_);
    return p;
  };
  if (xy.point_count == 1)
    return std::make_shared<Point>(make_point(0));
  std::shared_ptr<Multi_path> path;
  if (polygon_)
    path = std::make_shared<Polygon>();
  else
    path = std::make_shared<Polyline>();
  if (!zm && xy.part_count == 1 && xy.parts[0] == xy.point_count) {
    // One path, the common street: its vertices given in one step, into
    // streams sized for them at once.
    world_points_.resize(xy.point_count);
    for (std::uint32_t k = 0; k < xy.point_count; ++k)
      world_points_[k] = world_xy_(xy.points[k]);
    if (bounds_in_order_) {
      // The grid bounds of the record are its vertices' own, so theirs in
      // world coordinates are the line's envelope as they come.
      Shape_point low, high;
      low.x = static_cast<std::int32_t>(xy.xmin);
      low.y = static_cast<std::int32_t>(xy.ymin);
      high.x = static_cast<std::int32_t>(xy.xmax1 - 1);
      high.y = static_cast<std::int32_t>(xy.ymax1 - 1);
      const Point_2D lower = world_xy_(low), upper = world_xy_(high);
      path->set_path(world_points_.data(), static_cast<int>(xy.point_count),
                     Envelope_2D(lower.x, lower.y, upper.x, upper.y));
    } else {
      path->set_path(world_points_.data(), static_cast<int>(xy.point_count));
    }
    return path;
  }
  path->reserve(static_cast<int>(xy.point_count));
  std::uint32_t start = 0;
  for (std::uint32_t part = 0; part < xy.part_count; ++part) {
    const std::uint32_t size = xy.parts[part];
    if (size == 0)
      continue;
    if (zm) {
      path->start_path(make_point(start));
      for (std::uint32_t k = start + 1; k < start + size; ++k)
        path->line_to(make_point(k));
    } else if (size > 1) {
      // A whole part at once; a part of one point would only start a path
      // that the next one replaces, so it adds nothing either way.
      const Shape_point* p = xy.points + start;
      world_points_.resize(size);
      for (std::uint32_t k = 0; k < size; ++k)
        world_points_[k] = world_xy_(p[k]);
      path->add_path(world_points_.data(), static_cast<int>(size), true);
    }
    start += size;
  }
  return path;
}

// ------------------------------------------------------------ searches

std::uint32_t Geometry_storage_impl::grid_element_(std::uint64_t index, bool* ok)
{
  if (index >= grid_->size()) {
    *ok = false;
    return 0;
  }
  *ok = true;
  return grid_->at(static_cast<std::uint32_t>(index));
}

std::vector<std::uint32_t> Geometry_storage_impl::get_blocks_in_bounds(const Shape_bounds& q)
{
  std::vector<std::uint32_t> found;
  if (nx_ == 0 || ny_ == 0)
    return found;
  auto range = [](std::int32_t lo, std::int32_t hi, std::uint32_t cell, std::uint32_t n) {
    auto clamp = [&](std::int64_t v) {
      return std::max<std::int64_t>(0, std::min<std::int64_t>(n - 1, v));
    };
    return std::make_pair(clamp(lo / static_cast<std::int64_t>(cell)),
                          clamp(hi / static_cast<std::int64_t>(cell)));
  };
  const auto cols = range(q.xmin, q.xmax, cell_width_, nx_);
  const auto rows = range(q.ymin, q.ymax, cell_height_, ny_);
  const auto blocks = static_cast<std::uint32_t>(block_bounds_.size());
  // Cells are stored row after row, so once a cell lies past the grid
  // storage every later one does too: the walk stops there rather than
  // visiting nx * ny cells that the file's grid dimensions claim.
  const std::uint64_t elements = grid_->size();
  for (std::int64_t r = rows.first; r <= rows.second; ++r) {
    if (grid_header_elements + static_cast<std::uint64_t>(r) * nx_ + cols.first >= elements)
      break;
    for (std::int64_t c = cols.first; c <= cols.second; ++c) {
      bool ok = false;
      const std::uint32_t e =
          grid_element_(grid_header_elements + static_cast<std::uint64_t>(r) * nx_ + c, &ok);
      if (!ok)
        break;
      const std::uint32_t n = grid_element_(e, &ok);
      if (!ok || static_cast<std::uint64_t>(e) + n >= grid_->size())
        continue;
      for (std::uint32_t k = 1; k <= n; ++k) {
        const std::uint32_t b = grid_->at(e + k);
        if (b >= blocks)
          continue;
        const Shape_bounds& bb = block_bounds_[b];
        if (bb.xmax < q.xmin || q.xmax < bb.xmin || bb.ymax < q.ymin || q.ymax < bb.ymin)
          continue;
        found.push_back(b);
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void Geometry_storage_impl::search(double x, double y, double radius,
                                   std::vector<std::uint32_t>& out)
{
  // A negative or NaN radius finds nothing; a huge one covers the grid
  // rather than wrapping.
  if (!(radius >= 0) || std::isnan(x) || std::isnan(y))
    return;
  const std::int64_t r = saturate_int32(radius / unit_);
  const std::int64_t X = saturate_int32((x - x_origin_) / unit_);
  const std::int64_t Y = saturate_int32((y - y_origin_) / unit_);
  Shape_bounds q;
  q.xmin = clamp_int32(shift_x_ + X - r);
  q.xmax = clamp_int32(shift_x_ + X + r);
  q.ymin = clamp_int32(shift_y_ + Y - r);
  q.ymax = clamp_int32(shift_y_ + Y + r);
  auto misses = [X, Y, r](const Record_extent& e) {
    return e.xmin > e.xmax || e.xmax + 1LL < X - r || e.ymax + 1LL < Y - r || e.xmin > X + r ||
           e.ymin > Y + r;
  };
  for (const std::uint32_t b : get_blocks_in_bounds(q)) {
    const std::uint32_t first = b == 0 ? 0 : blocks_[b - 1].record_end;
    const Block_extents& extents = block_extents_(b);
    const auto n = static_cast<std::uint32_t>(extents.records.size());
    // A group's extent holds its records' extents: a square that misses
    // it misses each of them.
    for (std::uint32_t g = 0; g < extents.groups.size(); ++g) {
      if (misses(extents.groups[g]))
        continue;
      const std::uint32_t end = std::min(n, (g + 1) * records_per_group);
      for (std::uint32_t k = g * records_per_group; k < end; ++k)
        if (!misses(extents.records[k]))
          out.push_back(first + k);
    }
  }
}

const Geometry_storage_impl::Block_extents&
Geometry_storage_impl::block_extents_(std::uint32_t block)
{
  const int held = block_to_extent_slot_[block];
  if (held >= 0)
    return extent_slots_[static_cast<std::size_t>(held)];
  // Decoded completely before a slot is given up, so a block that proves
  // damaged leaves the held extents as they were and fails again next time.
  const std::uint32_t n = records_in_block_(block);
  Block_extents extents;
  extents.records.resize(n);
  extents.groups.resize((n + records_per_group - 1) / records_per_group);
  Shape_line_decompressor_dispatcher dispatcher(*stream_);
  stream_->set_position(blocks_[block].xy_position);
  dispatcher.start_processing();
  for (std::uint32_t k = 0; k < n; ++k) {
    Shape_multipart rec;
    dispatcher.process(rec, scratch_parts_.data(), scratch_points_.data(), max_parts_, max_points_);
    if (rec.is_null)
      continue;
    // Decoded coordinates are int32, so the extent is too.
    Record_extent& e = extents.records[k];
    e.xmin = static_cast<std::int32_t>(rec.xmin);
    e.xmax = static_cast<std::int32_t>(rec.xmax1 - 1);
    e.ymin = static_cast<std::int32_t>(rec.ymin);
    e.ymax = static_cast<std::int32_t>(rec.ymax1 - 1);
    e.points = rec.point_count;
    e.one_part = rec.part_count == 1 && rec.parts[0] == rec.point_count;
    e.first_at_xmin = rec.points[0].x == e.xmin;
    e.first_at_ymin = rec.points[0].y == e.ymin;
    Record_extent& group = extents.groups[k / records_per_group];
    if (group.xmin > group.xmax) {
      group = e;
    } else {
      group.xmin = std::min(group.xmin, e.xmin);
      group.xmax = std::max(group.xmax, e.xmax);
      group.ymin = std::min(group.ymin, e.ymin);
      group.ymax = std::max(group.ymax, e.ymax);
    }
  }
  dispatcher.stop_processing();
  ++blocks_searched_;

  auto bytes = [](const Block_extents& e) {
    return sizeof(Record_extent) * (e.records.capacity() + e.groups.capacity());
  };
  const std::uint32_t s = next_extent_slot_;
  next_extent_slot_ = (s + 1) % static_cast<std::uint32_t>(extent_slots_.size());
  if (extent_slot_block_[s] >= 0)
    block_to_extent_slot_[static_cast<std::uint32_t>(extent_slot_block_[s])] = -1;
  extent_bytes_ -= bytes(extent_slots_[s]);
  extent_slots_[s] = std::move(extents);
  extent_bytes_ += bytes(extent_slots_[s]);
  extent_slot_block_[s] = static_cast<int>(block);
  block_to_extent_slot_[block] = static_cast<int>(s);
  return extent_slots_[s];
}

void Geometry_storage_impl::limit_search_extents(std::uint32_t blocks)
{
  const std::size_t slots =
      std::min<std::size_t>(std::max<std::uint32_t>(blocks, 1), block_to_extent_slot_.size());
  extent_slots_.assign(std::max<std::size_t>(slots, 1), {});
  extent_slot_block_.assign(extent_slots_.size(), -1);
  block_to_extent_slot_.assign(block_to_extent_slot_.size(), -1);
  next_extent_slot_ = 0;
  extent_bytes_ = 0;
}

const Geometry_storage_impl::Record_extent*
Geometry_storage_impl::held_extent_(std::uint32_t record) const
{
  if (record >= num_records_)
    throw std::out_of_range("Geometry index is out of range");
  const auto info = block_info_for_record(record);
  const int held = block_to_extent_slot_[info.first];
  if (held < 0)
    return nullptr;
  const Record_extent& e = extent_slots_[static_cast<std::size_t>(held)].records[info.second];
  return e.xmin > e.xmax ? nullptr : &e;
}

bool Geometry_storage::get_record_bounds(std::uint32_t record, Point_2D&, Point_2D&)
{
  if (record >= count())
    throw std::out_of_range("Geometry index is out of range");
  return false;
}

std::shared_ptr<Geometry::Geometry> Geometry_storage::get_held_geometry(std::uint32_t record)
{
  if (record >= count())
    throw std::out_of_range("Geometry index is out of range");
  return nullptr;
}

bool Geometry_storage_impl::get_record_bounds(std::uint32_t record, Point_2D& lower,
                                              Point_2D& upper)
{
  const Record_extent* e = held_extent_(record);
  if (e == nullptr)
    return false;
  // A grid unit more on each side than the vertices span, so that the box
  // still holds every point of the made geometry after rounding.
  Shape_point low, high;
  low.x = e->xmin;
  low.y = e->ymin;
  high.x = e->xmax;
  high.y = e->ymax;
  lower = world_xy_(low);
  upper = world_xy_(high);
  lower.x -= unit_;
  lower.y -= unit_;
  upper.x += unit_;
  upper.y += unit_;
  return true;
}

std::shared_ptr<Geometry::Geometry> Geometry_storage_impl::get_held_geometry(std::uint32_t record)
{
  const Record_extent* e = held_extent_(record);
  if (e == nullptr || has_zm_)
    return nullptr;
  // One point is its extent; of two points in one part, one lies at each
  // end of the extent's x range and of its y range, the first where the
  // search saw it.
  Shape_point points[2];
  points[0].x = e->first_at_xmin ? e->xmin : e->xmax;
  points[0].y = e->first_at_ymin ? e->ymin : e->ymax;
  points[1].x = e->first_at_xmin ? e->xmax : e->xmin;
  points[1].y = e->first_at_ymin ? e->ymax : e->ymin;
  std::uint32_t parts[1] = {e->points};
  if (e->points == 1 || (e->points == 2 && e->one_part)) {
    Shape_multipart xy;
    xy.is_null = false;
    xy.xmin = e->xmin;
    xy.xmax1 = std::int64_t{e->xmax} + 1;
    xy.ymin = e->ymin;
    xy.ymax1 = std::int64_t{e->ymax} + 1;
    xy.part_count = 1;
    xy.point_count = e->points;
    xy.parts = parts;
    xy.points = points;
    return shape_to_geometry_(xy, nullptr);
  }
  return nullptr;
}

std::uint32_t Geometry_storage_impl::_mc_get_own_consumption()
{
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(own_consumption_ + extent_bytes_ + resume_bytes_, 0xFFFFFFFFu));
}

std::vector<std::uint32_t> Geometry_storage_impl::get_geometries_indexes(const Point_2D& point,
                                                                         double radius)
{
  std::vector<std::uint32_t> out;
  search(point.x, point.y, radius, out);
  if (!wraps_)
    return out;
  if (point.x - radius < -180)
    search(point.x + 360, point.y, radius, out);
  else if (point.x + radius > 180)
    search(point.x - 360, point.y, radius, out);
  return out;
}

bool Geometry_storage_impl::is_geometry_intersects(std::uint32_t record, const Envelope& envelope)
{
  if (record >= num_records_)
    throw std::out_of_range("Geometry index is out of range");
  const Shape_bounds& bb = block_bounds_[block_info_for_record(record).first];
  Envelope_2D e;
  if (envelope.is_empty())
    return false;
  envelope.query_envelope(e);
  auto grid_x = [&](double v) { return saturate_int32((v - x_origin_) / unit_ + shift_x_); };
  const std::int32_t y1 = saturate_int32((e.ymin - y_origin_) / unit_ + shift_y_);
  const std::int32_t y2 = saturate_int32((e.ymax - y_origin_) / unit_ + shift_y_);
  auto meets = [&](double xmin, double xmax) {
    return bb.xmax >= grid_x(xmin) && bb.xmin <= grid_x(xmax) && bb.ymax >= y1 && bb.ymin <= y2;
  };
  if (meets(e.xmin, e.xmax))
    return true;
  if (!wraps_)
    return false;
  if (e.xmin < -180)
    return meets(e.xmin + 360, e.xmax + 360);
  if (e.xmax > 180)
    return meets(e.xmin - 360, e.xmax - 360);
  return false;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
