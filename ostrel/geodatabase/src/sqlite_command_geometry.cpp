// The command's geometry columns: geometries become blobs of the column's
// format when bound and blobs become geometries when read, projected
// between the column's spatial reference and the caller's on the way.
// Reads decode straight from SQLite's column memory; every format reader
// checks its lengths, so a damaged blob is refused, never over-read.
#include "geodatabase/sqlite_command.h"

#include "edit_view_update.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/geopackage_blob.h"
#include "geodatabase/sqlite_database.h"

#include "geometry/byte_buffer.h"
#include "geometry/operators/operator_project.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/operators/operator_wexo_shape.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/simple_polygon_wkb.h"
#include "geometry/projection_transformation.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

// Compressed shapes are written on the column's grid: without the column's
// reference there is no grid to read or write them on.
[[noreturn]] void throw_without_grid()
{
  throw Invalid_argument_exception("compressed shapes need the column's spatial reference",
                                   component);
}

} // namespace

// Projection_transformation::create answers null for a pair it cannot
// join, and a null transformation must never reach the projector.
std::shared_ptr<Geometry::Geometry>
Sqlite_command::projected_(const std::shared_ptr<Geometry::Geometry>& geometry,
                           const std::shared_ptr<Geometry::Spatial_reference>& from,
                           const std::shared_ptr<Geometry::Spatial_reference>& to)
{
  if (from->equals(*to))
    return geometry;
  const auto transformation = Geometry::Projection_transformation::create(from, to);
  if (!transformation)
    throw Internal_error_exception("no projection between the two spatial references", component);
  return Geometry::Operator_project::local()->execute(geometry, transformation, nullptr);
}

// What a command's reads of its geometry columns depend on, taken when it
// is made, so that bytes kept from a row are read as the command would
// have read them there.
class Sqlite_command::Blob_reader final : public Geometry_blob_reader {
public:
  Blob_reader(Geometry_storage storage, int shape_type, int srid,
              boost::optional<Geometry::Spatial_reference_precision_descriptor> precision,
              std::shared_ptr<Geometry::Spatial_reference> stored,
              std::shared_ptr<Geometry::Spatial_reference> output)
      : storage_(storage), shape_type_(static_cast<Geometry::Geometry::Geometry_type>(shape_type)),
        srid_(srid), precision_(std::move(precision)), stored_(std::move(stored)),
        output_(std::move(output))
  {
    // The importers are found once for every row the reader decodes.
    if (storage_ == Geometry_storage::compressed_shape)
      vm_shape_importer_ = Geometry::Operator_import_from_vm_shape::local();
    else if (storage_ == Geometry_storage::geopackage)
      wkb_importer_ = Geometry::Operator_import_from_WKB::local();
    else if (storage_ == Geometry_storage::shape_record)
      shape_importer_ = Geometry::Operator_import_from_wexo_shape::local();
  }

  std::shared_ptr<Geometry::Geometry> read(const unsigned char* data,
                                           std::size_t size) const override
  {
    std::shared_ptr<Geometry::Geometry> geometry = read_stored(data, size);
    if (geometry && output_ && stored_)
      geometry = projected_(geometry, stored_, output_);
    return geometry;
  }

  // Only the usual WKB point of a GeoPackage read in its own reference:
  // byte order, type and coordinates checked as the importer checks them.
  bool read_xy_point(const unsigned char* data, std::size_t size, double& x,
                     double& y) const override
  {
    // The longest header and the point: larger blobs are other shapes, or
    // bytes the importer reads as it always has.
    constexpr std::size_t point_bytes = 21;
    if (size < 8 + point_bytes || size > 72 + point_bytes)
      return false;
    if (storage_ != Geometry_storage::geopackage || (output_ && stored_) ||
        (shape_type_ != Geometry::Geometry::enum_unknown &&
         shape_type_ != Geometry::Geometry::enum_point))
      return false;
    // The header's length as its flags tell it, so that anything but a
    // point is passed over before the header is checked in full.
    static constexpr std::size_t envelope_bytes[] = {0, 32, 48, 48, 64};
    const unsigned indicator = (data[3] >> 1) & 7u;
    if (indicator >= std::size(envelope_bytes))
      return false;
    const std::size_t header = 8 + envelope_bytes[indicator];
    if (size < header + point_bytes)
      return false;
    const unsigned char* wkb = data + header;
    // 1 for little-endian numbers, 0 for big-endian.
    const int order = wkb[0];
    if (order != 0 && order != 1)
      return false;
    const bool reversed = (order == 1) != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    std::uint32_t type = 0;
    std::uint64_t bits[2] = {0, 0};
    std::memcpy(&type, wkb + 1, sizeof type);
    std::memcpy(bits, wkb + 5, sizeof bits);
    if (reversed) {
      type = __builtin_bswap32(type);
      bits[0] = __builtin_bswap64(bits[0]);
      bits[1] = __builtin_bswap64(bits[1]);
    }
    if (type != 1 || read_geopackage_header(data, size, srid_) != header)
      return false;
    std::memcpy(&x, &bits[0], sizeof x);
    std::memcpy(&y, &bits[1], sizeof y);
    // An empty point, or a broken one, is the importer's to tell.
    return !std::isnan(x) && !std::isnan(y);
  }

  // A shape record starts with its type word, little-endian, whose low
  // byte names the kind (the rest are flags); kind 0 is the NULL shape,
  // which the importer reads as null whatever follows it.
  bool holds_null_shape(const unsigned char* data, std::size_t size) const override
  {
    return storage_ == Geometry_storage::shape_record && size >= 4 && data[0] == 0;
  }

  // Without projection.
  std::shared_ptr<Geometry::Geometry> read_stored(const unsigned char* data, std::size_t size) const
  {
    if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
      return nullptr;
    // Read in place; the importers only read.
    char* bytes = const_cast<char*>(reinterpret_cast<const char*>(data));
    const int length = static_cast<int>(size);
    switch (storage_) {
    case Geometry_storage::shape_record: {
      // Four bytes would name a geometry of this process; none are ever
      // issued, and stored bytes are never taken for an address.
      if (length == 4)
        return nullptr;
      Geometry::Byte_buffer buffer(length, bytes);
      return shape_importer_->execute(0, shape_type_, buffer, nullptr);
    }
    case Geometry_storage::compressed_shape: {
      if (!precision_)
        throw_without_grid();
      Geometry::Byte_buffer buffer(length, bytes);
      return vm_shape_importer_->execute(*precision_, buffer, nullptr);
    }
    case Geometry_storage::geopackage: {
      const std::size_t header = read_geopackage_header(data, size, srid_);
      Geometry::Byte_buffer buffer(length - static_cast<int>(header), bytes + header);
      return wkb_importer_->execute(0, shape_type_, buffer, nullptr);
    }
    }
    return nullptr;
  }

private:
  const Geometry_storage storage_;
  const Geometry::Geometry::Geometry_type shape_type_;
  const int srid_;
  const boost::optional<Geometry::Spatial_reference_precision_descriptor> precision_;
  const std::shared_ptr<Geometry::Spatial_reference> stored_;
  const std::shared_ptr<Geometry::Spatial_reference> output_;
  std::shared_ptr<Geometry::Operator_import_from_vm_shape> vm_shape_importer_;
  std::shared_ptr<Geometry::Operator_import_from_WKB> wkb_importer_;
  std::shared_ptr<Geometry::Operator_import_from_wexo_shape> shape_importer_;
};

namespace {

Geometry::Envelope envelope_of(const Geometry::Geometry& geometry)
{
  Geometry::Envelope envelope;
  geometry.query_envelope(envelope);
  return envelope;
}

} // namespace

void Sqlite_command::set_spatial_ref(std::shared_ptr<Spatial_ref> spatial_ref)
{
  if (!spatial_ref)
    return;
  spatial_ref_ = std::move(spatial_ref);
  // Not registered in this database yet: the blobs must carry its id. The
  // reference is shared with the definitions it came from (a delta table's
  // copy with the replica's field), so the lookup changes a copy of its own.
  if (spatial_ref_->get_srid() == 0) {
    spatial_ref_ = std::make_shared<Spatial_ref>(*spatial_ref_);
    spatial_ref_->check_custom_srid(database_);
  }
  spatial_reference_ = spatial_ref_->get_spatial_ref();
  blob_reader_made_.reset();
}

void Sqlite_command::set_geometry_storage(Geometry_storage storage)
{
  geometry_storage_ = storage;
  blob_reader_made_.reset();
}

void Sqlite_command::set_output_spatial_reference(
    std::shared_ptr<Geometry::Spatial_reference> reference)
{
  output_spatial_reference_ = std::move(reference);
  blob_reader_made_.reset();
}

void Sqlite_command::set_default_z(boost::optional<double> z)
{
  default_z_ = z;
}

std::shared_ptr<Spatial_ref> Sqlite_command::get_spatial_ref()
{
  return spatial_ref_;
}

std::shared_ptr<Geometry::Spatial_reference> Sqlite_command::get_output_spatial_reference()
{
  return output_spatial_reference_ ? output_spatial_reference_ : spatial_reference_;
}

const Geometry::Spatial_reference_precision_descriptor& Sqlite_command::precision_()
{
  if (!precision_descriptor_) {
    if (!spatial_ref_)
      throw_without_grid();
    precision_descriptor_ = spatial_ref_->get_precision();
  }
  return *precision_descriptor_;
}

unsigned char* Sqlite_command::geopackage_room_(std::vector<unsigned char>& room, int srid,
                                                const Geometry::Envelope& envelope, bool empty,
                                                std::size_t wkb_size)
{
  const std::size_t header = geopackage_header_size(wkb_size);
  room.resize(header + wkb_size);
  write_geopackage_header(room.data(), srid, envelope, empty, wkb_size);
  return room.data() + header;
}

Geometry::Envelope
Sqlite_command::bind_geometry(int index, const std::shared_ptr<Geometry::Geometry>& geometry,
                              bool known_simple)
{
  // Bytes the edit-view update cannot tell: the statement writes them.
  if (view_update_)
    view_update_->bound_unknown(index);
  if (!geometry || !spatial_ref_)
    throw Invalid_argument_exception("a geometry bind needs a geometry and the column's "
                                     "spatial reference",
                                     component);
  const int srid = spatial_ref_->get_srid();
  Geometry::Envelope envelope;
  std::shared_ptr<Geometry::Byte_buffer> buffer;
  std::vector<unsigned char>& room = geometry_room_ ? *geometry_room_ : blob_;
  switch (geometry_storage_) {
  case Geometry_storage::shape_record: {
    const auto simple =
        Geometry::Operator_simplify::local()->execute(geometry, spatial_reference_, false, nullptr);
    envelope = envelope_of(*simple);
    buffer = Geometry::Operator_export_to_wexo_shape::local()->execute(0, simple.get(), nullptr);
    break;
  }
  case Geometry_storage::compressed_shape: {
    // The simplify hands a point, or any empty geometry, back as it is:
    // a table of points skips its cursors for every row.
    const bool as_is = known_simple ||
                       geometry->get_geometry_type() == Geometry::Geometry::enum_point ||
                       geometry->is_empty();
    if (!as_is && !simplifier_)
      simplifier_ = Geometry::Operator_simplify::local();
    if (!vm_shape_exporter_)
      vm_shape_exporter_ = Geometry::Operator_export_to_vm_shape::local();
    const auto simple =
        as_is ? geometry : simplifier_->execute(geometry, spatial_reference_, false, nullptr);
    double z = default_z_ ? *default_z_ : 0.0;
    // Into the command's own bytes: rows of one insert reuse their room.
    vm_shape_exporter_->execute(simple.get(), srid, precision_(), default_z_ ? &z : nullptr,
                                &envelope, room, nullptr);
    break;
  }
  case Geometry_storage::geopackage: {
    // A polygon the simplify would only rearrange is written as such
    // straight away; the bytes are the same.
    if (!simple_polygon_wkb_)
      simple_polygon_wkb_ = std::make_unique<Geometry::Simple_polygon_WKB>();
    if (simple_polygon_wkb_->prepare(*geometry, spatial_reference_)) {
      envelope = envelope_of(*geometry);
      const int wkb_size = simple_polygon_wkb_->size();
      Geometry::Byte_buffer wkb(
          wkb_size, reinterpret_cast<char*>(geopackage_room_(room, srid, envelope, false,
                                                             static_cast<std::size_t>(wkb_size))));
      simple_polygon_wkb_->write(wkb);
      break;
    }
    const auto simple = Geometry::Operator_simplify_OGC::local()->execute(
        geometry, spatial_reference_, false, nullptr);
    envelope = envelope_of(*simple);
    // The WKB is written in place behind the header.
    const auto exporter = Geometry::Operator_export_to_WKB::local();
    const int wkb_size = exporter->execute(0, *simple, nullptr, nullptr);
    Geometry::Byte_buffer wkb(
        wkb_size, reinterpret_cast<char*>(geopackage_room_(room, srid, envelope, simple->is_empty(),
                                                           static_cast<std::size_t>(wkb_size))));
    exporter->execute(0, *simple, &wkb, nullptr);
    break;
  }
  default:
    throw Invalid_argument_exception("unknown geometry storage", component);
  }
  connection_->check_lock_();
  if (buffer) {
    check_(sqlite3_bind_blob64(statement_, index, buffer->data(),
                               static_cast<sqlite3_uint64>(buffer->size()), SQLITE_TRANSIENT));
    return envelope;
  }
  // A caller's room is kept for its next row: one that grew past what a
  // row of many usually needs is copied and given back, not held on to.
  constexpr std::size_t kept_blob_limit = 16 * 1024;
  const bool kept = geometry_room_ && room.size() <= kept_blob_limit;
  check_(sqlite3_bind_blob64(statement_, index, room.data(), room.size(),
                             kept ? SQLITE_STATIC : SQLITE_TRANSIENT));
  if (geometry_room_ && !kept)
    std::vector<unsigned char>().swap(room);
  return envelope;
}

Geometry::Envelope Sqlite_command::bind_map_geometry(int index,
                                                     const Geometry::Map_geometry& geometry,
                                                     bool known_simple)
{
  const auto& from = geometry.get_spatial_reference();
  if (!from || !spatial_reference_ || !geometry.get_geometry())
    return bind_geometry(index, geometry.get_geometry(), known_simple);
  const auto stored = projected_(geometry.get_geometry(), from, spatial_reference_);
  // A projected geometry is simplified again; an unprojected one keeps the
  // caller's word.
  return bind_geometry(index, stored, stored == geometry.get_geometry() && known_simple);
}

const Sqlite_command::Blob_reader& Sqlite_command::blob_reader_()
{
  if (!blob_reader_made_) {
    boost::optional<Geometry::Spatial_reference_precision_descriptor> precision;
    if (geometry_storage_ == Geometry_storage::compressed_shape && spatial_ref_)
      precision = precision_();
    blob_reader_made_ = std::make_shared<Blob_reader>(
        geometry_storage_, shape_type_, spatial_ref_ ? spatial_ref_->get_srid() : 0,
        std::move(precision), spatial_reference_, output_spatial_reference_);
  }
  return *blob_reader_made_;
}

std::shared_ptr<const Geometry_blob_reader> Sqlite_command::geometry_blob_reader()
{
  blob_reader_();
  return blob_reader_made_;
}

bool Sqlite_command::column_bytes_(int column, const unsigned char*& data, std::size_t& size)
{
  // While the connection is held, the value is taken in one engine call
  // (see read_stored).
  connection_->check_lock_();
  sqlite3_value* value = held_ > 0 ? sqlite3_column_value(statement_, column) : nullptr;
  const int length = value ? sqlite3_value_bytes(value) : sqlite3_column_bytes(statement_, column);
  if (length <= 0)
    return false;
  data = static_cast<const unsigned char*>(value ? sqlite3_value_blob(value)
                                                 : sqlite3_column_blob(statement_, column));
  size = static_cast<std::size_t>(length);
  return data != nullptr;
}

bool Sqlite_command::read_geometry_bytes(int column, const unsigned char*& data, std::size_t& size)
{
  // The filter's geometry of the row is the one to hand out.
  if (row_geometry_ && column == geometry_field_index_)
    return false;
  return column_bytes_(column, data, size);
}

std::shared_ptr<Geometry::Geometry> Sqlite_command::get_as_geometry_internal_(int column)
{
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  if (!column_bytes_(column, data, size))
    return nullptr;
  return blob_reader_().read_stored(data, size);
}

Geometry::Operator_import_from_vm_shape::Point_read
Sqlite_command::read_stored_point_(int column, Geometry::Point_2D& xy)
{
  using Read = Geometry::Operator_import_from_vm_shape::Point_read;
  if (geometry_storage_ != Geometry_storage::compressed_shape)
    return Read::other_shape;
  connection_->check_lock_();
  sqlite3_value* value = held_ > 0 ? sqlite3_column_value(statement_, column) : nullptr;
  const int size = value ? sqlite3_value_bytes(value) : sqlite3_column_bytes(statement_, column);
  if (size <= 0)
    return Read::empty_point;
  const auto* data = static_cast<const unsigned char*>(
      value ? sqlite3_value_blob(value) : sqlite3_column_blob(statement_, column));
  // Read in place; the reader only reads.
  Geometry::Byte_buffer buffer(size, const_cast<char*>(reinterpret_cast<const char*>(data)));
  if (!vm_shape_importer_)
    vm_shape_importer_ = Geometry::Operator_import_from_vm_shape::local();
  return vm_shape_importer_->read_point_xy(precision_(), buffer, xy);
}

bool Sqlite_command::get_first_point_if_set(int column, Geometry::Point_2D& out)
{
  using Read = Geometry::Operator_import_from_vm_shape::Point_read;
  // A point in the caller's reference comes only from the projected
  // geometry.
  if (!(output_spatial_reference_ && spatial_reference_)) {
    if (row_point_read_ && column == geometry_field_index_) {
      out = row_point_;
      return true;
    }
    if (!(row_geometry_ && column == geometry_field_index_)) {
      switch (read_stored_point_(column, out)) {
      case Read::point:
        return true;
      case Read::empty_point:
        return false;
      case Read::other_shape:
        break;
      }
    }
  }
  return Database_command::get_first_point_if_set(column, out);
}

std::shared_ptr<Geometry::Geometry> Sqlite_command::get_as_geometry(int column)
{
  std::shared_ptr<Geometry::Geometry> geometry = row_geometry_ && column == geometry_field_index_
                                                     ? row_geometry_
                                                     : get_as_geometry_internal_(column);
  if (geometry && output_spatial_reference_ && spatial_reference_)
    geometry = projected_(geometry, spatial_reference_, output_spatial_reference_);
  return geometry;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
