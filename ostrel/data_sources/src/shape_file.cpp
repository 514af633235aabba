// The reader of a whole set: it opens the companions beside the main file
// (found in the main file's letter case first, then in the other case, as
// sets copied between systems come in either), keeps them in step, and
// serves rows, the table description and index searches.
#include "data_sources/shape_file.h"

#include "data_sources/bin_index.h"
#include "data_sources/d_base_file.h"
#include "data_sources/shape_v_file.h"

#include "geometry/spatial_reference.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace Wexo_ostrel {
namespace Data_sources {
namespace Shape_file {

using Geodatabase::Row_value;
using Geodatabase::Value_type;

namespace {

// Position of the dot that starts the file name's extension, or npos. A dot before the last slash
// belongs to a directory: in "/data.d/roads" the dot is at 5 and the slash at 7, so the path
// counts as having no extension.
std::string::size_type extension_dot(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return std::string::npos;
  return dot;
}

// True when the extension has an upper-case letter and no lower-case one: "SHP" gives true, "Shp"
// and "123" give false.
bool upper_case_extension(const std::string& path)
{
  const auto dot = extension_dot(path);
  if (dot == std::string::npos)
    return false;
  bool upper = false;
  for (std::size_t i = dot + 1; i < path.size(); ++i) {
    // The character functions are undefined for negative values other than EOF, which a plain char
    // can hold for bytes above 127.
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (std::islower(c))
      return false;
    upper = upper || std::isupper(c);
  }
  return upper;
}

std::string with_case(std::string text, bool upper)
{
  for (char& c : text)
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool same_ignoring_case(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

} // namespace

// Cuts at the extension's dot, or appends where there is none: "roads.shp" with "dbf" becomes
// "roads.dbf", and "a.b/roads" becomes "a.b/roads.dbf".
std::string replace_extension(const std::string& path, const std::string& extension)
{
  const auto dot = extension_dot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

// Only the all-lower and all-upper spellings of the extension are tried. The case of the path
// before the dot is kept, so "ROADS.SHP" leads to "ROADS.DBF" and then "ROADS.dbf".
std::string companion_path(const std::string& path, const std::string& extension)
{
  const bool upper = upper_case_extension(path);
  std::string first = replace_extension(path, with_case(extension, upper));
  if (regular_file_size(first) >= 0)
    return first;
  std::string second = replace_extension(path, with_case(extension, !upper));
  if (regular_file_size(second) >= 0)
    return second;
  // With neither file present the preferred spelling is still returned, so a result does not prove
  // that the file exists; callers find that out when they open it.
  return first;
}

// Both readers exist from construction on, closed or not, so the methods below use these pointers
// without a null test. bin_index_ is different: it stays null unless a set with a usable index is
// open.
Shape_file::Shape_file() : v_file_(new V_file), d_base_file_(new D_base_file) {}

Shape_file::~Shape_file()
{
  close();
}

bool Shape_file::is_open() const
{
  return v_file_->is_open() && d_base_file_->is_open();
}

void Shape_file::close()
{
  v_file_->close();
  d_base_file_->close();
  bin_index_.reset();
  path_.clear();
}

// Opens the main file, then the attributes, then the optional index. The first two are required
// and their failure leaves the set closed; the index only adds a way to search.
bool Shape_file::open(const std::string& path)
{
  if (is_open()) {
    if (same_ignoring_case(path, path_))
      return true;
    close();
  }
  if (!v_file_->open(path))
    return false;
  // Rows of the two files are paired by position alone, so the counts must agree; otherwise a
  // shape would be served with no attributes or an attribute row with no shape.
  if (!d_base_file_->open(companion_path(path, "dbf")) ||
      d_base_file_->number_of_records() != v_file_->number_of_records()) {
    close();
    return false;
  }
  // The path is recorded once both required files are open. get_projection and describe later
  // derive the projection file's path and the table's name from it.
  path_ = path;
  const std::string index_path = companion_path(path, "sbn");
  if (Bin_index::index_exists(index_path)) {
    try {
      // The row count is handed to the index, so the main file has to be open before this point.
      bin_index_.reset(new Bin_index(index_path, v_file_->number_of_records()));
    } catch (const std::exception&) {
      // A damaged spatial index costs only the index, not the set.
      bin_index_.reset();
    }
  }
  return true;
}

Set_identity Shape_file::identity() const
{
  Set_identity identity;
  if (!is_open())
    return identity;
  identity.main = v_file_->main_identity();
  identity.index = v_file_->index_identity();
  identity.attributes = d_base_file_->identity();
  identity.rows = v_file_->number_of_records();
  return identity;
}

// -1 means closed, which differs from an open set with 0 rows. Code that computes with the count
// first raises it to 0.
int Shape_file::get_row_count() const
{
  return is_open() ? v_file_->number_of_records() : -1;
}

std::shared_ptr<Geometry::Envelope> Shape_file::get_extent() const
{
  if (!is_open())
    return std::make_shared<Geometry::Envelope>();
  // The header record holds the shape type as a 32-bit integer at byte 4 and the bounds as doubles
  // from byte 8 on, in the file format's order: least x, least y, greatest x, greatest y.
  const auto& record = v_file_->get_header_record();
  return std::make_shared<Geometry::Envelope>(
      read_little_endian_double(record.data() + 8), read_little_endian_double(record.data() + 16),
      read_little_endian_double(record.data() + 24), read_little_endian_double(record.data() + 32));
}

// Read from disk at each call, not kept. A closed set and an absent file both give an empty
// string, which describe takes as no projection.
std::string Shape_file::get_projection() const
{
  if (!is_open())
    return std::string();
  std::ifstream file(companion_path(path_, "prj"), std::ios::binary);
  if (!file.is_open())
    return std::string();
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Trailing line ends and blanks are not part of the text.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  return text;
}

// Looks the header's shape type up in the table below. A code that is not listed, such as 0,
// leaves the type unknown and both flags false; the caller learns this from type, as the return
// value is true either way.
bool Shape_file::get_geometry_type_(Geometry::Geometry::Geometry_type& type, bool& has_m,
                                    bool& has_z) const
{
  using G = Geometry::Geometry;
  const int shape_type = read_little_endian_32(v_file_->get_header_record().data() + 4);
  struct Row {
    int shape;
    G::Geometry_type type;
    bool m, z;
  };
  // Columns are code, type, m, z. Code 3 is a plain polyline, 23 has m only, 10 has z only and 13
  // has both.
  static const Row rows[] = {
      {1, G::enum_point, false, false},   {3, G::enum_polyline, false, false},
      {5, G::enum_polygon, false, false}, {8, G::enum_multi_point, false, false},
      {9, G::enum_point, false, true},    {10, G::enum_polyline, false, true},
      {11, G::enum_point, true, true},    {13, G::enum_polyline, true, true},
      {15, G::enum_polygon, true, true},  {18, G::enum_multi_point, true, true},
      {19, G::enum_polygon, false, true}, {20, G::enum_multi_point, false, true},
      {21, G::enum_point, true, false},   {23, G::enum_polyline, true, false},
      {25, G::enum_polygon, true, false}, {28, G::enum_multi_point, true, false},
  };
  type = G::enum_unknown;
  has_m = has_z = false;
  for (const Row& row : rows)
    if (row.shape == shape_type) {
      type = row.type;
      has_m = row.m;
      has_z = row.z;
    }
  return true;
}

std::shared_ptr<Geometry::Geometry> Shape_file::get_geometry(int row)
{
  if (!is_open())
    return nullptr;
  return v_file_->get_geometry(row);
}

std::map<std::string, Row_value, Geodatabase::iless> Shape_file::get_field_values(int row)
{
  if (!is_open())
    return {};
  auto values = d_base_file_->get_field_values(row);
  // Set after the attributes, so an attribute whose name the map treats as equal to "Shape" gives
  // way to the geometry.
  values["Shape"] = Row_value(v_file_->get_geometry(row));
  return values;
}

std::vector<Row_value> Shape_file::get_field_values_vector(int row)
{
  std::vector<Row_value> values;
  read_field_values(row, values);
  return values;
}

// Fills one row in the column order of describe: the row number as FID, the shape's record as raw
// bytes, then the attributes. The two must change together. The caller's vector and the member
// record_ are reused, which spares allocations when many rows are read.
void Shape_file::read_field_values(int row, std::vector<Row_value>& values)
{
  values.clear();
  if (!is_open())
    return;
  values.emplace_back(static_cast<int>(row));
  v_file_->read_record(row, record_);
  values.emplace_back(std::vector<unsigned char>(record_.begin(), record_.end()));
  d_base_file_->query_field_values(row, values);
}

void Shape_file::read_shape_record(int row, std::vector<char>& record)
{
  record.clear();
  if (is_open())
    v_file_->read_record(row, record);
}

// Gives the record without handing over ownership; a closed set gives null with size 0.
const char* Shape_file::view_shape_record(int row, std::size_t& size)
{
  size = 0;
  // is_open's test, told inline: this runs for every row a scan reads.
  return v_file_->is_open() && d_base_file_->is_open() ? v_file_->view_record(row, size) : nullptr;
}

// field counts the attributes from 0, without the FID and shape columns that come first in
// describe. One outside the range reads as null.
Row_value Shape_file::read_attribute(int row, int field)
{
  return is_open() ? d_base_file_->get_field_value(row, field) : Row_value();
}

int Shape_file::attribute_count() const
{
  return static_cast<int>(d_base_file_->field_headers().size());
}

// Builds the table from the open files: FID, shape, then one column for each attribute descriptor
// in file order. A closed set gives an empty definition.
Geodatabase::Table_definition Shape_file::describe()
{
  using Geodatabase::Field_definition;
  using Geodatabase::Index_definition;
  Geodatabase::Table_definition definition;
  if (!is_open())
    return definition;
  const auto slash = path_.find_last_of('/');
  const std::string file_name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // Drops the last extension only, so "roads.v2.shp" is named "roads.v2". Without a dot the search
  // gives npos, and the minimum then keeps the whole name.
  definition.set_name(file_name.substr(0, std::min(file_name.size(), file_name.find_last_of('.'))));

  const std::string projection = get_projection();
  Geometry::Geometry::Geometry_type type;
  bool has_m, has_z;
  get_geometry_type_(type, has_m, has_z);
  const int srid =
      projection.empty() ? 4326 : Geometry::Spatial_reference::create(projection)->get_ID();

  definition.add_field(Field_definition("FID", Value_type::OID, 0),
                       Geodatabase::Create_option::fail_existing);
  Field_definition shape("shape", type, srid);
  shape.set_has_m(has_m);
  shape.set_has_z(has_z);
  definition.add_field(shape, Geodatabase::Create_option::fail_existing);
  definition.set_extent_(Geometry::Envelope(*get_extent()));

  for (const D_base_file::Field_header& header : d_base_file_->field_headers()) {
    Value_type value_type = D_base_file::get_value_type_from_field_type(header);
    // A type without a mapping keeps its column, which reads NULL, so the
    // later fields keep their positions and their data.
    const bool unmapped = value_type == Value_type::null;
    if (unmapped)
      value_type = Value_type::blob;
    // A blank or malformed date reads as null, so dates must be nullable. Text, number and logical
    // fields always produce a value, even from blanks.
    const bool nullable = unmapped || value_type == Value_type::date;
    definition.add_field(
        Field_definition(std::string(header.name, strnlen(header.name, 11)), value_type,
                         nullable ? Field_definition::nullable : Field_definition::not_nullable, 0),
        Geodatabase::Create_option::fail_existing);
  }
  // The order in which indexes are added gives the numbers used by estimate_index_cost and
  // search_index: 0 for FID and 1 for the spatial index, which is there only if its file was
  // loaded.
  definition.add_index(
      Index_definition("ObjectID", Index_definition::Index_type::primary_key, "FID"),
      Geodatabase::Create_option::fail_existing);
  if (bin_index_)
    definition.add_index(Index_definition("", Index_definition::Index_type::spatial, "shape"),
                         Geodatabase::Create_option::fail_existing);
  return definition;
}

// An equality on FID costs a constant 2, a range 2 per row of the whole set: with 1000 rows, 2
// against 2000. The spatial index adds its own estimate to the full 2 per row. An index that does
// not exist gets the largest double, so that it is never the cheapest.
double Shape_file::estimate_index_cost(int index, bool is_equality) const
{
  if (index == 0)
    return is_equality ? 2.0 : 2.0 * std::max(0, get_row_count());
  if (index == 1 && bin_index_)
    return bin_index_->estimate_cost() + 2.0 * std::max(0, get_row_count());
  return std::numeric_limits<double>::max();
}

// Returns row numbers from 0. The type of the first constraint's value decides the path: a
// geometry goes to the spatial index, anything else is a range of FID.
std::vector<int>
Shape_file::search_index(int index,
                         const std::vector<std::pair<Row_value, Constraint>>& constraints)
{
  std::vector<int> rows;
  const int count = std::max(0, get_row_count());
  if (!constraints.empty() && constraints.front().first.get_type() == Value_type::geometry) {
    if (!bin_index_)
      return rows;
    // One mark per row, shared by all constraints, so that a row found by several envelopes is
    // returned once. The rows come in the order the index gives them, not sorted.
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (const auto& constraint : constraints) {
      const auto envelope =
          std::dynamic_pointer_cast<Geometry::Envelope>(constraint.first.get_geometry_());
      if (!envelope)
        continue;
      // Index ids count from 1 and rows from 0, so id 1 is row 0.
      for (const std::int32_t id : bin_index_->search(*envelope)) {
        // Ids the index gives beyond the main file are not rows.
        if (id < 1 || id > count || seen[static_cast<std::size_t>(id - 1)])
          continue;
        seen[static_cast<std::size_t>(id - 1)] = true;
        rows.push_back(id - 1);
      }
    }
    return rows;
  }
  if (index != 0)
    return rows;
  int first = 0;
  int last = -1;
  fid_range(constraints, first, last);
  for (int row = first; row <= last; ++row)
    rows.push_back(row);
  return rows;
}

// Narrows a range by each constraint in turn and writes it to first and last, both ends included.
void Shape_file::fid_range(const std::vector<std::pair<Row_value, Constraint>>& constraints,
                           int& first, int& last) const
{
  // The empty range is set first, so each early return below means no rows: a loop from 0 to -1
  // does not run.
  first = 0;
  last = -1;
  const int count = std::max(0, get_row_count());
  // The conjunction as one range [low, high] over 0..count-1.
  std::int64_t low = 0;
  // With no rows this is -1, already below low, and the result stays empty.
  std::int64_t high = std::int64_t(count) - 1;
  auto raise = [&](std::int64_t v) { low = std::max(low, v); };
  auto lower = [&](std::int64_t v) { high = std::min(high, v); };
  for (const auto& constraint : constraints) {
    const Row_value& value = constraint.first;
    // A match sets no bound on FID, so it is passed over and leaves the range as it is.
    if (constraint.second == Constraint::match)
      continue;
    // A comparison with null is never true in SQL, so one null empties the whole conjunction.
    if (value.is_null())
      return;
    // Integers compare exactly; a real value bounds by its floor or
    // ceiling, so FID < 2.5 still holds row 2.
    const bool real =
        value.get_type() == Value_type::float32 || value.get_type() == Value_type::float64;
    const double d = value.get_real_();
    if (real && std::isnan(d))
      return;
    // Far beyond any row; keeps the +1 and -1 below from overflowing.
    constexpr std::int64_t far = 4000000000000000000LL;
    // Converting a double outside the 64-bit range to an integer is undefined, so the limits,
    // infinities included, are applied before the cast. NaN would pass both tests, which is why it
    // is turned away above.
    auto clamp = [](double x) {
      return x < -far ? -far : x > far ? far : static_cast<std::int64_t>(x);
    };
    const std::int64_t integer =
        std::max<std::int64_t>(-far, std::min<std::int64_t>(far, value.get_integer_()));
    const std::int64_t floor_v = real ? clamp(std::floor(d)) : integer;
    const std::int64_t ceil_v = real ? clamp(std::ceil(d)) : integer;
    switch (constraint.second) {
    case Constraint::equal:
      // A fraction equals no row: for 2.5 the floor is 2 and the ceiling 3.
      if (real && floor_v != ceil_v)
        return;
      raise(floor_v);
      lower(floor_v);
      break;
    case Constraint::greater_than:
      // The floor serves whole and fractional bounds alike: both FID > 2 and FID > 2.5 start at
      // row 3.
      raise(floor_v + 1);
      break;
    case Constraint::greater_or_equal:
      // FID >= 2.5 starts at row 3, FID >= 2 at row 2.
      raise(ceil_v);
      break;
    case Constraint::less_than:
      // FID < 2.5 ends at 3 - 1 = 2, and FID < 2 ends at 1.
      lower(ceil_v - 1);
      break;
    case Constraint::less_or_equal:
      lower(floor_v);
      break;
    case Constraint::match:
      break;
    }
  }
  // Contradictory bounds end here: FID > 5 with FID < 3 gives low 6 and high 2. The test also has
  // to precede the casts, since an unmet bound may lie far outside int.
  if (low > high)
    return;
  // Both within 0..count-1 now.
  first = static_cast<int>(low);
  last = static_cast<int>(high);
}

} // namespace Shape_file
} // namespace Data_sources
} // namespace Wexo_ostrel
