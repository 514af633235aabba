// The shapes of a locator's reference records (the ".SHS" item): points,
// street lines or areas on an integer grid, grouped in blocks that are
// decoded lazily into a small round-robin cache, with a uniform spatial
// grid over the blocks that narrows near-point searches. Searches keep the
// record extents of the blocks they decoded apart from that cache, so a
// block is decoded for searching once while its extents stay held.
//
// The block table, the block streams and the grid's cell lists come from
// the file and are checked before anything is decoded or stored: a block
// table that is not non-decreasing, a record that does not fit its block
// buffer or the header's part and point maxima, or a record of an all-null
// block that claims to be present is refused with
// Unsupported_file_format_exception (empty message, geocoding component).
//
// Threading: one thread at a time per storage (every request moves the
// shared bit stream and the block cache).
#pragma once

#include "engine/index/compressed_storage.h"
#include "engine/index/memory_manager.h"
#include "storage/bit_stream.h"
#include "storage/numlen_decompressor.h"

#include "geometry/envelope.h"
#include "geometry/geometry.h"
#include "geometry/point_2d.h"
#include "geometry/spatial_reference.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

using Geometry::Envelope;
using Geometry::Point_2D;
using Geometry::Spatial_reference;

class Geometry_storage {
public:
  virtual ~Geometry_storage() = default;
  // Throws std::out_of_range "Geometry index is out of range" for a record
  // not below count().
  virtual std::shared_ptr<Geometry::Geometry> get_geometry(std::uint32_t record) = 0;
  // The x, y of the first and the last vertex of the record's polyline,
  // read without making it, for a storage that can tell them from what it
  // keeps; they are exactly those of get_geometry's polyline. False when
  // the storage cannot tell (here: always), and the caller makes the
  // geometry. Same out-of-range exception as get_geometry.
  virtual bool get_polyline_ends(std::uint32_t record, Point_2D& first, Point_2D& last);
  // A box in world coordinates holding every vertex of the record's
  // geometry, for a storage that knows one without making the geometry;
  // false when it does not (here: always) or the record has no points.
  // Same out-of-range exception as get_geometry.
  virtual bool get_record_bounds(std::uint32_t record, Point_2D& lower, Point_2D& upper);
  // The geometry get_geometry would make, for a storage that can make it
  // from what it holds without decoding the record again: equal to
  // get_geometry's to the bit. Null otherwise (here: always). Same
  // out-of-range exception as get_geometry.
  virtual std::shared_ptr<Geometry::Geometry> get_held_geometry(std::uint32_t record);
  // The records whose extent comes within radius of the point (a square
  // test); in a geographic reference searched again 360 degrees over when
  // the square crosses ±180. Projected and local coordinates have no
  // meridian to cross and are searched once.
  virtual std::vector<std::uint32_t> get_geometries_indexes(const Point_2D& point,
                                                            double radius) = 0;
  // Whether the bounds of the record's block meet the envelope (in a
  // geographic reference also shifted by 360 degrees across ±180).
  virtual bool is_geometry_intersects(std::uint32_t record, const Envelope& envelope) = 0;
  virtual std::uint32_t count() = 0;
  virtual std::shared_ptr<Spatial_reference> get_spatial_reference() = 0;
  virtual std::shared_ptr<Envelope> get_envelope() = 0;
  virtual std::uint32_t get_field() = 0;
};

// The spatial reference a stored text names: the local one for an empty
// text or the unknown-coordinate-system identifier, else the one the text
// describes, or the local one (noted in the log) when it describes none.
// Lone surrogates of the 16-bit text are dropped.
std::shared_ptr<Spatial_reference> spatial_reference_from_units(const std::u16string& units);

class Geometry_storage_impl final : public Geometry_storage, public Memory_consumer_proxy {
public:
  struct Shape_bounds {
    std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  };
  struct Shape_point {
    std::int32_t x = 0, y = 0;
  };
  // A decoded record: extent maxima are one past the largest coordinate.
  struct Shape_multipart {
    bool is_null = true;
    std::int64_t xmin = 0, xmax1 = 0, ymin = 0, ymax1 = 0;
    std::uint32_t part_count = 0;
    std::uint32_t point_count = 0;
    const std::uint32_t* parts = nullptr;
    const Shape_point* points = nullptr;
  };

  // What a record costs in a block buffer: a fixed record header, then its
  // part sizes and its points.
  static constexpr std::uint32_t record_header_bytes = 40;

  // Where a block's decoding stood before one of its records: the bits
  // read since the block's start, the block buffer's use and the point the
  // record goes on from, so that decoding can go on from there after the
  // slot was given to another block. Kept small: a block may hold one for
  // every other record.
  struct Resume_point {
    std::uint32_t bits = 0;
    std::uint32_t bytes_used = 0;
    Shape_point previous;
  };
  // Beside a resume point, the number decoders' running values, for a
  // block whose decoders add differences to them (see
  // Shape_line_decompressor_dispatcher::running_values_used).
  struct Resume_values {
    std::uint32_t coordinates = 0, parts_count = 0, part_sizes = 0;
  };

  // Reads the blocks of one coordinate stream, record after record.
  class Shape_line_decompressor_dispatcher {
  public:
    explicit Shape_line_decompressor_dispatcher(Bit_stream& stream);
    void start_processing();
    void stop_processing();
    bool started() const { return started_; }
    // Starts again with the header held, for a block known to have the
    // same header (see same_header): nothing is read, and the caller
    // restores the running values and the stream position of one of the
    // block's resume points.
    void resume_processing();
    // The last start read a block's header whole, and the one the start
    // before it had read: the same flags, maxima and coders (the start
    // point may differ).
    bool header_unchanged() const { return header_unchanged_; }
    // Both hold a whole header of a block, and the same one.
    bool same_header(const Shape_line_decompressor_dispatcher& other) const;
    // The running values into and from a resume point of the started
    // block; the decoders' own only where they are used.
    void save(Resume_point& point) const { point.previous = previous_; }
    void restore(const Resume_point& point) { previous_ = point.previous; }
    void save(Resume_values& values) const;
    void restore(const Resume_values& values);
    // Reads with other's decoding tables where both hold the same codes.
    void share_tables(const Shape_line_decompressor_dispatcher& other)
    {
      coordinates_.share_whole_values(other.coordinates_);
      parts_count_.share_whole_values(other.parts_count_);
      part_sizes_.share_whole_values(other.part_sizes_);
    }
    // Whether a decoder of the held header reads its running value (it
    // adds to it or repeats it); when none does, decoding from a resume
    // point needs only the point itself.
    bool running_values_used() const
    {
      return started_ && (coordinates_.previous_used() || part_sizes_.previous_used() ||
                          (!single_part_ && parts_count_.previous_used()));
    }
    // Fills record from the next coded record; parts and points go to the
    // given buffers, which hold max_parts + 1 and max_points + 1 entries.
    void process(Shape_multipart& record, std::uint32_t* parts, Shape_point* points,
                 std::uint32_t max_parts, std::uint32_t max_points)
    {
      read_<true>(record, parts, points, max_parts, max_points);
    }
    // Steps past the next coded record as process reads it, with the same
    // checks, keeping only its counts and part sizes: no points, no extent.
    void skip(Shape_multipart& record, std::uint32_t* parts, std::uint32_t max_parts,
              std::uint32_t max_points)
    {
      read_<false>(record, parts, nullptr, max_parts, max_points);
    }

  private:
    template <bool keep>
    void read_(Shape_multipart& record, std::uint32_t* parts, Shape_point* points,
               std::uint32_t max_parts, std::uint32_t max_points);
    std::tuple<bool, bool, bool, bool, std::uint32_t, std::uint32_t> header_values_() const
    {
      return std::make_tuple(nulls_possible_, first_may_repeat_, no_carry_, single_part_,
                             max_points_, max_parts_);
    }
    bool same_coders_(const Shape_line_decompressor_dispatcher& other) const;

    Bit_stream* stream_;
    // The last start read a header whole, not that of an all-null block.
    bool header_read_ = false;
    bool header_unchanged_ = false;
    bool nulls_possible_ = false;
    bool all_null_ = false;
    bool first_may_repeat_ = false;
    bool no_carry_ = false;
    bool single_part_ = false;
    bool started_ = false;
    Shape_point previous_;
    std::uint32_t max_points_ = 0, max_parts_ = 0;
    Numlen_decompressor_dispatcher<std::uint32_t> coordinates_;
    Numlen_decompressor_dispatcher<std::uint32_t> parts_count_;
    Numlen_decompressor_dispatcher<std::uint32_t> part_sizes_;
  };

  Geometry_storage_impl() = default;
  ~Geometry_storage_impl() override;
  Geometry_storage_impl(const Geometry_storage_impl&) = delete;
  Geometry_storage_impl& operator=(const Geometry_storage_impl&) = delete;

  // The stream stands where the item's header position is stored.
  void initialize(std::shared_ptr<Bit_stream> stream, const std::vector<std::uint32_t>& field_map);

  std::shared_ptr<Geometry::Geometry> get_geometry(std::uint32_t record) override;
  // Told for polylines of one path without z or m: the decoded points
  // already hold the ends.
  bool get_polyline_ends(std::uint32_t record, Point_2D& first, Point_2D& last) override;
  std::vector<std::uint32_t> get_geometries_indexes(const Point_2D& point, double radius) override;
  // Told for records of a block whose extents a search holds: the record's
  // decoded extent widened by one grid unit on every side.
  bool get_record_bounds(std::uint32_t record, Point_2D& lower, Point_2D& upper) override;
  // Made for the records of such a block that a search's extent fixes: a
  // lone point, or a line of one part of two points, without z or m.
  std::shared_ptr<Geometry::Geometry> get_held_geometry(std::uint32_t record) override;
  bool is_geometry_intersects(std::uint32_t record, const Envelope& envelope) override;
  std::uint32_t count() override { return num_records_; }
  std::shared_ptr<Spatial_reference> get_spatial_reference() override { return spatial_reference_; }
  std::shared_ptr<Envelope> get_envelope() override { return envelope_; }
  std::uint32_t get_field() override { return field_id_; }

  // (block, record in block) of a record below count().
  std::pair<std::uint32_t, std::uint32_t> block_info_for_record(std::uint32_t record) const;
  std::uint32_t get_block_cache_position(std::uint32_t block);
  // Sorted block numbers, without duplicates, whose bounds meet q (grid space).
  std::vector<std::uint32_t> get_blocks_in_bounds(const Shape_bounds& q);
  // One search around (x, y) without the ±180 retry.
  void search(double x, double y, double radius, std::vector<std::uint32_t>& out);

  std::uint32_t block_count() const { return static_cast<std::uint32_t>(blocks_.size()); }
  std::size_t cache_slots() const { return xy_cache_.size(); }
  // Records of the xy stream decoded into cache slots so far, those only
  // stepped past on the way to a record asked for included.
  std::uint64_t records_decoded() const { return records_decoded_; }
  // Block headers of the xy stream read into cache slots so far.
  std::uint64_t headers_read() const { return headers_read_; }
  std::uint32_t own_consumption() const { return own_consumption_; }
  // The slot of a block, or -1 when it is not cached.
  int slot_of(std::uint32_t block) const { return blocks_[block].slot; }
  // Blocks decoded by searches so far, and how many blocks' extents the
  // searches may hold at once.
  std::uint64_t blocks_searched() const { return blocks_searched_; }
  std::size_t extent_slots() const { return extent_slots_.size(); }
  // Holds the extents of at most that many blocks (at least one) from now
  // on, letting go of those held: for a caller short of memory.
  void limit_search_extents(std::uint32_t blocks);

protected:
  Memory_consumer* _mc_get_child_consumer() override { return grid_ ? grid_.get() : nullptr; }
  // The extents searches hold come on top of the fixed tables and slots.
  std::uint32_t _mc_get_own_consumption() override;

private:
  struct Shape_block {
    explicit Shape_block(Bit_stream& stream) : dispatcher(stream) {}
    std::vector<Shape_multipart> records;
    std::vector<std::uint32_t> parts; // part sizes of the decoded records, in order
    std::vector<Shape_point> points;  // their points, in order
    std::vector<std::size_t> part_offsets, point_offsets; // per record
    std::uint64_t bytes_used = 0;                         // against the block buffer's size
    std::uint32_t first = 0; // the record in the block that records[0] holds
    int block = -1;
    long long position = 0;
    unsigned int bit_offset = 0;
    int last_decoded = -1;
    // Given its block without being set at one of the block's resume
    // points: the first read sets it at the one nearest the record asked.
    bool unplaced = false;
    // The kind of block header the dispatcher holds (see Block_entry),
    // 0 for none known.
    std::uint32_t header = 0;
    Shape_line_decompressor_dispatcher dispatcher;
  };

  // A record's extent as a search tests it (xmin > xmax for a null record
  // or an empty group), its point count, and for a record of one part of
  // two points the corners its first point takes, which make the record.
  struct Record_extent {
    std::int32_t xmin = 1, xmax = 0, ymin = 1, ymax = 0;
    std::uint32_t points = 0;
    bool one_part = false, first_at_xmin = false, first_at_ymin = false;
  };
  // The extents of one block's records, and of each run of
  // records_per_group of them, which a search tests first.
  struct Block_extents {
    std::vector<Record_extent> records;
    std::vector<Record_extent> groups;
  };
  static constexpr std::uint32_t records_per_group = 16;

  // counted: the xy stream's records count in records_decoded(). A record
  // that fails to decode lets the block's slot go (see the source).
  void decode_up_to_(Shape_block& slot, std::uint32_t record_in_block, bool counted);
  void decode_records_(Shape_block& slot, std::uint32_t record_in_block, bool counted);

  void release_slot_(std::uint32_t slot);
  // The kind of the header the slot's dispatcher has just read whole: that
  // of the header it held before (held) when unchanged, else that of
  // another slot's equal header, else a new one (0 once kinds run out).
  std::uint32_t header_kind_(std::uint32_t slot, std::uint32_t held);
  // The slot's dispatcher reads with the tables of the first slot before
  // it that holds a header of its kind, so that slots taking turns on
  // blocks of one code share their tables in the processor's cache.
  void share_tables_(std::uint32_t slot);
  // The xy record, decoded, with its part and point pointers into the slot.
  Shape_multipart xy_record_(std::uint32_t record, std::uint32_t& slot);
  Point_2D world_xy_(const Shape_point& p) const
  {
    return Point_2D(x_origin_ + p.x * unit_, y_origin_ + p.y * unit_);
  }
  std::shared_ptr<Geometry::Geometry> shape_to_geometry_(const Shape_multipart& xy,
                                                         const Shape_multipart* zm) const;
  std::uint32_t records_in_block_(std::uint32_t block) const;
  std::uint32_t grid_element_(std::uint64_t index, bool* ok);
  // The extents of the block's records, decoded with a fresh dispatcher
  // (not a cache slot) unless a search holds them already.
  const Block_extents& block_extents_(std::uint32_t block);
  // The held extent of a record, or null when no search holds its block.
  const Record_extent* held_extent_(std::uint32_t record) const;

  std::shared_ptr<Bit_stream> stream_;
  std::uint32_t own_consumption_ = 0;
  std::uint32_t field_id_ = 0;
  std::uint32_t records_per_block_ = 0;
  // Every block but the last holds records_per_block_ records, so a
  // record's block is a division away.
  bool uniform_blocks_ = false;
  std::uint32_t max_block_size_bytes_ = 0;
  std::uint32_t num_records_ = 0;
  std::uint32_t max_parts_ = 0;
  std::uint32_t max_points_ = 0;
  bool has_zm_ = false, polygon_ = false, has_z_ = false, has_m_ = false;
  std::int32_t shift_x_ = 0, shift_y_ = 0;
  std::shared_ptr<Spatial_reference> spatial_reference_;
  // Longitudes wrap at ±180: searches are repeated across that meridian.
  bool wraps_ = false;
  std::shared_ptr<Envelope> envelope_;
  std::unique_ptr<Compressed_storage_uint32> grid_;
  std::uint32_t nx_ = 0, ny_ = 0, cell_width_ = 0, cell_height_ = 0;
  double unit_ = 1, x_origin_ = 0, y_origin_ = 0;
  // World coordinates grow with grid ones (a positive unit, finite
  // origins), so a record's grid bounds give its world bounds exactly:
  // rounding never reorders two products or two sums.
  bool bounds_in_order_ = false;
  double z_unit_ = 1, z_origin_ = 0, m_unit_ = 1, m_origin_ = 0;
  // Per block of a storage without z or m, the resume points before every
  // resume_step-th record its decoding has passed (with their running
  // values where the block's decoders use them): a read of a block that
  // lost its slot decodes from the nearest one instead of from the start,
  // so a read at random steps past one record at most. Room for all of a
  // block's points is taken with its first, so they never move.
  static constexpr std::uint32_t resume_step = 2;
  struct Block_resume {
    std::vector<Resume_point> points;
    std::vector<Resume_values> values; // empty, or one for each point
  };
  // What a read looks up about its block, in one record so that a read at
  // random finds all of it in one cache line: where the block ends and
  // starts, its slot, its header kind and its resume points.
  // The header kind is given once a slot read the block's header whole (0
  // before, and always in a storage with z or m): blocks of equal headers,
  // to the bit of every flag and code, share a kind, so a block back in a
  // slot whose dispatcher holds its kind goes on from the resume point
  // nearest the record read, without reading its header (a storage coded
  // with one tree reads each block's header once).
  struct alignas(32) Block_entry {
    std::uint32_t record_end = 0; // one past the block's last record
    std::uint32_t xy_position = 0;
    int slot = -1; // -1 when not cached
    std::uint32_t header = 0;
    const Resume_point* resume_points = nullptr; // into resume_points_[block]
    std::uint32_t resume_count = 0;
    bool resume_values = false; // resume_points_[block].values holds theirs
  };
  // Two to a cache line, never one across two.
  static_assert(sizeof(Block_entry) == 32, "a block entry is 32 bytes");
  std::vector<Block_entry> blocks_;
  std::vector<std::uint32_t> zm_positions_;
  std::vector<std::unique_ptr<Shape_block>> xy_cache_, zm_cache_;
  std::vector<Block_resume> resume_points_;
  // A resume point where the slot's decoding of its block stands, and the
  // slot set to go on from the block's index-th point (its records are
  // the caller's to drop).
  void note_resume_point_(Shape_block& slot, Block_entry& entry);
  void resume_from_(Shape_block& slot, const Block_entry& entry, std::size_t index);
  std::uint32_t header_kinds_ = 0;
  std::uint64_t headers_read_ = 0;
  std::uint64_t resume_bytes_ = 0;
  std::uint32_t next_slot_ = 0;
  std::vector<std::uint32_t> scratch_parts_;
  std::vector<Shape_point> scratch_points_;
  std::vector<Shape_bounds> block_bounds_;
  mutable std::vector<Point_2D> world_points_; // one part's world coordinates
  std::uint64_t records_decoded_ = 0;
  // Record extents of searched blocks, in slots replaced round robin.
  std::vector<Block_extents> extent_slots_;
  std::vector<int> block_to_extent_slot_;
  std::vector<int> extent_slot_block_;
  std::uint32_t next_extent_slot_ = 0;
  std::uint64_t blocks_searched_ = 0;
  std::uint64_t extent_bytes_ = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
