// Source candidates, the row binding, the value buffer over the record and
// the built-in property names of a candidate.
#include "engine/candidate.h"

#include "engine/virtual_row.h"

#include "common/exception.h"
#include "geocoding/gc_stricmp.h"
#include "geocoding/variant.h"

#include "geometry/multi_vertex_geometry.h"
#include "geometry/point.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Answers reads of a candidate's geometry, record fields and named properties. get_value and
// get_geometry_copy bind the shared virtual row through Row_binding while they read the record,
// unless the original values are used; get_geometry and get_geometry_view read the record without
// binding. A property name is sorted into a kind by kind_of, and get_property tries the own
// properties before it falls back to built_in_property_. set_property keeps the match text and the
// score out of the own properties, which the lookup by Property_name relies on.
constexpr char component_score_prefix[] = "component_score.";
// sizeof counts the closing zero, so 17 - 1 gives the 16 characters of the prefix.
constexpr std::size_t component_score_prefix_length = sizeof(component_score_prefix) - 1;

[[noreturn]] void internal_error()
{
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

// Unbinds the row however a read ends.
struct Row_binding {
  Candidate* candidate;
  // A null candidate makes the binding do nothing, which is how reads of the original values leave
  // the row alone.
  explicit Row_binding(Candidate* c) : candidate(c)
  {
    if (candidate != nullptr)
      candidate->set_data();
  }
  ~Row_binding()
  {
    if (candidate != nullptr)
      candidate->reset_data();
  }
  Row_binding(const Row_binding&) = delete;
  Row_binding& operator=(const Row_binding&) = delete;
};

// The coordinate of a point-like geometry (a multipoint's first point), 0
// for every other geometry and for empty ones.
double coordinate(const Geometry::Geometry* g, int axis)
{
  if (g == nullptr || g->is_empty())
    return 0.0;
  const Geometry::Geometry::Geometry_type type = g->get_geometry_type();
  if (!Geometry::Geometry::is_point_like(type))
    return 0.0;
  Geometry::Point_3D p;
  // Only the (final) point class has the point type, so nearly every
  // candidate's location is told apart without a cast search.
  if (type == Geometry::Geometry::enum_point) {
    p = static_cast<const Geometry::Point*>(g)->get_xyz();
  } else if (const auto* point = dynamic_cast<const Geometry::Point*>(g)) {
    p = point->get_xyz();
  } else if (const auto* points = dynamic_cast<const Geometry::Multi_vertex_geometry*>(g)) {
    p = points->get_xyz(0);
  } else {
    return 0.0;
  }
  const double value = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  return std::isnan(value) ? 0.0 : value;
}

// The score a "Score" value sets, on the 0 to 1 scale.
double score_from(const Variant& value)
{
  // Pointer and array kinds are turned away here; the others convert to a number in percent, so
  // the integer 85 gives 0.85.
  switch (value.type()) {
  case Variant_type::empty:
  case Variant_type::boolean:
  case Variant_type::integer:
  case Variant_type::real:
  case Variant_type::text:
    return static_cast<double>(value) / 100.0;
  default:
    throw std::runtime_error("Variant casting issue");
  }
}

std::wstring text_from(const Variant& value)
{
  switch (value.type()) {
  case Variant_type::empty:
  case Variant_type::boolean:
  case Variant_type::integer:
  case Variant_type::real:
  case Variant_type::text:
    return static_cast<std::wstring>(value);
  default:
    throw std::runtime_error("Variant casting issue");
  }
}

} // namespace

const std::shared_ptr<Candidate>& Candidate::get_source_candidate(std::uint32_t index) const
{
  if (index >= sources_.size())
    throw std::out_of_range("Candidate index is out of range");
  return sources_[index];
}

std::shared_ptr<Geometry::Geometry> Candidate::get_geometry() const
{
  if (geometry_ || !record_)
    return geometry_;
  std::shared_ptr<Geometry::Geometry> from_record;
  record_->get_geometry(from_record);
  return from_record;
}

const std::shared_ptr<Geometry::Geometry>&
Candidate::get_geometry_view(std::shared_ptr<Geometry::Geometry>& scratch) const
{
  if (geometry_ || !record_)
    return geometry_;
  // A null answer means that the geometry, if there is one, was put in scratch; the returned
  // reference then lives no longer than scratch does.
  const std::shared_ptr<Geometry::Geometry>* held = record_->get_geometry_view(scratch);
  return held != nullptr ? *held : scratch;
}

std::shared_ptr<Geometry::Geometry> Candidate::get_geometry_copy()
{
  if (!geometry_) {
    if (!use_original_values_ && !row_)
      internal_error();
    if (!record_)
      internal_error();
    // The binding ends with this block, before the copy is made, and also when the record gives no
    // geometry and internal_error throws.
    Row_binding bound(use_original_values_ ? nullptr : this);
    record_->get_geometry(geometry_);
    if (!geometry_)
      internal_error();
  }
  // Most candidates are points: copied with their count in one block.
  if (const auto* point = dynamic_cast<const Geometry::Point*>(geometry_.get()))
    return std::make_shared<Geometry::Point>(*point);
  return std::shared_ptr<Geometry::Geometry>(geometry_->clone());
}

bool Candidate::get_value(std::uint32_t field, Variant& out)
{
  if (!record_)
    internal_error();
  Row_binding bound(use_original_values_ ? nullptr : this);
  if (field == 0xFFFFFFFFu) {
    // The candidate's own geometry wins over the record's. It is shared with out, not cloned, and
    // a null one still answers true.
    std::shared_ptr<Geometry::Geometry> g = geometry_;
    if (!g)
      record_->get_geometry(g);
    out = Variant(std::move(g));
    return true;
  }
  std::wstring text;
  if (!record_->get_value(field, text)) {
    out = Variant();
    return false;
  }
  out = Variant(std::move(text));
  return true;
}

const Variant& Candidate::get_value_ex(std::uint32_t) const
{
  return s_null;
}

// The kind is taken from name_, since name has been moved from by then; name_ must therefore stay
// declared before kind_.
Candidate::Property_name::Property_name(std::string name)
    : name_(std::move(name)), kind_(kind_of(name_))
{
}

// In the order get_property has always tried them.
Candidate::Property_name::Kind Candidate::Property_name::kind_of(const std::string& name)
{
  if (name.size() >= component_score_prefix_length &&
      gc_stricmp(name.substr(0, component_score_prefix_length), component_score_prefix) == 0)
    return Kind::component_score;
  if (gc_stricmp(name, "Shape") == 0)
    return Kind::shape;
  if (gc_stricmp(name, "Match_addr") == 0)
    return Kind::text;
  if (gc_stricmp(name, "Score") == 0)
    return Kind::score;
  // The length test spares longer names three comparisons and makes sure that name[0] is the axis
  // letter.
  if (name.size() == 1 &&
      (gc_stricmp(name, "X") == 0 || gc_stricmp(name, "Y") == 0 || gc_stricmp(name, "Z") == 0))
    return Kind::axis;
  return Kind::own;
}

bool Candidate::get_property(const std::string& name, Variant& value) const
{
  if (properties_.get_property(name, value))
    return true;
  return built_in_property_(Property_name::kind_of(name), name, value);
}

bool Candidate::get_property(const Property_name& name, Variant& value) const
{
  // set_property keeps the text and the score in the candidate itself, so
  // the own properties never hold a name of those two.
  const bool own_possible =
      name.kind_ != Property_name::Kind::text && name.kind_ != Property_name::Kind::score;
  if (own_possible && properties_.get_property(name.name_, value))
    return true;
  return built_in_property_(name.kind_, name.name_, value);
}

bool Candidate::get_property_utf8(const Property_name& name, std::string& text,
                                  double& number) const
{
  using Kind = Property_name::Kind;
  switch (name.kind_) {
  case Kind::score:
    number = score_ * 100.0;
    text = Variant::real_utf8_text(number);
    return true;
  case Kind::axis:
  case Kind::own:
    // A stored property named X, Y or Z hides the coordinate, as it does in get_property.
    if (const Variant* stored = properties_.find_property(name.name_)) {
      text = stored->utf8_text();
      return true;
    }
    if (name.kind_ == Kind::own)
      return false;
    {
      std::shared_ptr<Geometry::Geometry> scratch;
      // Setting bit 0x20 makes the letter lower case: 'Y' is 0x59 and becomes 0x79, and less 'x'
      // (0x78) that gives axis 1.
      number = coordinate(get_geometry_view(scratch).get(), (name.name_[0] | 0x20) - 'x');
    }
    text = Variant::real_utf8_text(number);
    return true;
  default:
    return false;
  }
}

bool Candidate::built_in_property_(Property_name::Kind kind, const std::string& name,
                                   Variant& value) const
{
  using Kind = Property_name::Kind;
  switch (kind) {
  case Kind::component_score: {
    const char* component = name.c_str() + component_score_prefix_length;
    // Emptied first, so that a component without a score gives an empty value and not what value
    // held before.
    value = Variant();
    for (const Component_score_info& info : component_scores_) {
      if (info.name != nullptr && gc_stricmp(info.name, component) == 0) {
        // In percent, rounded to two decimals: 0.87654 becomes 8765.4, adding 0.5 and flooring
        // gives 8765, and the result is 87.65. The first entry with the name wins.
        value = Variant(std::floor(info.score * 10000.0 + 0.5) / 100.0);
        break;
      }
    }
    return true;
  }
  case Kind::shape:
    return false;
  case Kind::text:
    value.set_text(text_.data(), text_.size());
    return true;
  case Kind::score:
    value.set_real(score_ * 100.0);
    return true;
  case Kind::axis: {
    std::shared_ptr<Geometry::Geometry> scratch;
    value.set_real(coordinate(get_geometry_view(scratch).get(), (name[0] | 0x20) - 'x'));
    return true;
  }
  // value is left untouched, so a caller that must tell an unknown name apart has to empty it
  // first.
  case Kind::own:
    break;
  }
  return true;
}

// Both built-in names are caught before properties_ sees them; storing either there would make the
// two get_property overloads disagree. The conversion runs before the assignment, so a value that
// throws leaves the old text or score in place.
void Candidate::set_property(const std::string& name, const Variant& value)
{
  if (gc_stricmp(name, "Match_addr") == 0)
    text_ = text_from(value);
  else if (gc_stricmp(name, "Score") == 0)
    score_ = score_from(value);
  else
    properties_.set_property(name, value);
}

void Candidate::set_property(const std::string& name, Variant&& value)
{
  // The two built-in names need a conversion and go to the overload above; the cast picks it, and
  // value is not moved from.
  if (gc_stricmp(name, "Match_addr") == 0 || gc_stricmp(name, "Score") == 0)
    set_property(name, static_cast<const Variant&>(value));
  else
    properties_.set_property(name, std::move(value));
}

void Candidate::get_property_keys(std::vector<std::string>& keys) const
{
  properties_.get_property_keys(keys);
}

void Candidate::set_data()
{
  // Falls back to the record when no original was set. The row gets a bare pointer to this
  // candidate, so reset_data must run before the candidate goes away.
  if (row_)
    row_->set_data(original_record_ ? original_record_ : record_, this);
}

void Candidate::set_data(const Candidate& source)
{
  if (row_)
    row_->set_data(source.original_record_, this);
}

void Candidate::reset_data()
{
  if (row_)
    row_->set_data(nullptr, nullptr);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
