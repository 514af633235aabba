// The command's spatial filter. A spatial index, when the SQL joins one,
// cuts the rows down inside SQLite through envelope parameters; every row
// that still comes back is tested exactly here, the row's geometry always
// the first operand. A row without a geometry passes no test: there is
// nothing to relate.
#include "geodatabase/sqlite_command.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/base64.h"

#include "geometry/byte_buffer.h"
#include "geometry/envelope_2d.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/operators/operator_wexo_shape.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

} // namespace

void Sqlite_command::set_spatial_index(const std::string& name)
{
  spatial_index_ = name;
}

void Sqlite_command::set_spatial_relation(Spatial_operator op,
                                          boost::optional<std::string> relation)
{
  spatial_operator_ = op;
  relation_ = std::move(relation);
}

void Sqlite_command::set_search_geometry(std::shared_ptr<Geometry::Geometry> geometry,
                                         std::shared_ptr<Geometry::Spatial_reference> reference)
{
  // Projected first, so a failing projection keeps the previous geometry.
  if (geometry && reference && spatial_reference_)
    geometry = projected_(geometry, reference, spatial_reference_);
  search_geometry_ = std::move(geometry);
  if (search_geometry_ && statement_ != nullptr && uses_spatial_index_()) {
    Geometry::Envelope envelope;
    search_geometry_->query_envelope(envelope);
    bind_envelope_(envelope, -1);
  }
}

void Sqlite_command::set_search_envelopes(std::vector<Geometry::Envelope> envelopes)
{
  search_envelopes_ = std::move(envelopes);
}

bool Sqlite_command::uses_spatial_index_() const
{
  return !spatial_index_.empty() && is_spatial_indexable(spatial_operator_, relation_);
}

void Sqlite_command::bind_search_envelopes_()
{
  if (!uses_spatial_index_())
    return;
  if (search_geometry_) {
    Geometry::Envelope envelope;
    search_geometry_->query_envelope(envelope);
    bind_envelope_(envelope, -1);
    return;
  }
  for (std::size_t i = 0; i < search_envelopes_.size(); ++i)
    bind_envelope_(search_envelopes_[i], static_cast<int>(i));
}

void Sqlite_command::bind_envelope_(const Geometry::Envelope& envelope, int n)
{
  const std::string suffix = n >= 0 ? std::to_string(n + 1) : std::string();
  auto index_of = [this, &suffix](const char* name) {
    return sqlite3_bind_parameter_index(statement_, (name + suffix).c_str());
  };
  if (index_of(":xmin") != 0) {
    bind(index_of(":xmin"), envelope.get_xmin());
    bind(index_of(":xmax"), envelope.get_xmax());
    bind(index_of(":ymin"), envelope.get_ymin());
    bind(index_of(":ymax"), envelope.get_ymax());
  } else if (index_of(":envelope") != 0) {
    const auto record =
        Geometry::Operator_export_to_wexo_shape::local()->execute(0, &envelope, nullptr);
    bind(index_of(":envelope"),
         Common::base64_encode(reinterpret_cast<const unsigned char*>(record->data()),
                               static_cast<std::size_t>(record->size())));
  }
}

bool Sqlite_command::filter_rows_()
{
  if (!spatial_operator_)
    return true;
  // The index search, on a table without an index, is the envelope test
  // the index stands for: letting every row through would answer a spatial
  // query with the whole table.
  const Spatial_operator op =
      *spatial_operator_ == Spatial_operator::index_intersects && spatial_index_.empty()
          ? Spatial_operator::envelope_intersects
          : *spatial_operator_;
  // Alternative search areas on a table without an index: every row's
  // envelope is tested against each of them, as the index would.
  const bool envelope_list = !search_geometry_ && !search_envelopes_.empty() &&
                             op == Spatial_operator::envelope_intersects;
  if (!search_geometry_ && !envelope_list)
    return true;
  const int code = static_cast<int>(op);
  // Codes past the envelope test ask for no row test: the index chose.
  if (code < 1 || code >= static_cast<int>(Spatial_operator::index_intersects))
    return true;
  if (op == Spatial_operator::envelope_intersects && !spatial_index_.empty())
    return true;
  if (geometry_field_index_ < 0)
    throw Geometry_field_missing_exception("", component);

  std::shared_ptr<Geometry::Operator_simple_relation> predicate;
  std::shared_ptr<Geometry::Operator_relate> relate;
  std::vector<Geometry::Envelope_2D>& search_envelopes = row_test_envelopes_;
  search_envelopes.clear();
  switch (op) {
  case Spatial_operator::relate:
    relate = Geometry::Operator_relate::local();
    break;
  case Spatial_operator::equals:
    predicate = Geometry::Operator_equals::local();
    break;
  case Spatial_operator::disjoint:
    predicate = Geometry::Operator_disjoint::local();
    break;
  case Spatial_operator::intersects:
    predicate = Geometry::Operator_intersects::local();
    break;
  case Spatial_operator::touches:
    predicate = Geometry::Operator_touches::local();
    break;
  case Spatial_operator::crosses:
    predicate = Geometry::Operator_crosses::local();
    break;
  case Spatial_operator::within:
    predicate = Geometry::Operator_within::local();
    break;
  case Spatial_operator::contains:
    predicate = Geometry::Operator_contains::local();
    break;
  case Spatial_operator::overlaps:
    predicate = Geometry::Operator_overlaps::local();
    break;
  case Spatial_operator::envelope_intersects: {
    // Each area widened by a tolerance of its own size.
    const auto add = [&search_envelopes](const Geometry::Geometry& area) {
      Geometry::Envelope_2D envelope;
      area.query_envelope(envelope);
      const double tolerance = envelope.calculate_tolerance_from_envelope();
      envelope.inflate(tolerance, tolerance);
      search_envelopes.push_back(envelope);
    };
    if (envelope_list)
      for (const Geometry::Envelope& area : search_envelopes_)
        add(area);
    else
      add(*search_geometry_);
    break;
  }
  case Spatial_operator::index_intersects:
    return true;
  }
  const std::string pattern = relation_ ? *relation_ : std::string();
  // A stored point's envelope is the point itself: its xy alone answers
  // the envelope test, and the point object is made only if a caller asks
  // for the geometry.
  using Read = Geometry::Operator_import_from_vm_shape::Point_read;
  const bool points_first = !relate && !predicate;

  for (;;) {
    Read point_read = Read::other_shape;
    if (points_first) {
      point_read = read_stored_point_(geometry_field_index_, row_point_);
      if (point_read == Read::point && std::any_of(search_envelopes.begin(), search_envelopes.end(),
                                                   [this](const Geometry::Envelope_2D& area) {
                                                     return area.contains(row_point_);
                                                   })) {
        row_point_read_ = true;
        return true;
      }
    }
    std::shared_ptr<Geometry::Geometry> row = point_read == Read::other_shape
                                                  ? get_as_geometry_internal_(geometry_field_index_)
                                                  : nullptr;
    if (row) {
      bool passes = false;
      if (relate) {
        passes = relate->execute(*row, *search_geometry_, spatial_reference_, pattern, nullptr);
      } else if (predicate) {
        passes = predicate->execute(*row, *search_geometry_, spatial_reference_, nullptr);
      } else {
        Geometry::Envelope_2D row_envelope;
        row->query_envelope(row_envelope);
        passes = std::any_of(search_envelopes.begin(), search_envelopes.end(),
                             [&row_envelope](const Geometry::Envelope_2D& area) {
                               return row_envelope.is_intersecting(area);
                             });
      }
      if (passes) {
        row_geometry_ = std::move(row);
        return true;
      }
    }
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_DONE) {
      state_ = State::finished;
      return false;
    }
    if (rc != SQLITE_ROW)
      check_(rc);
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
