// Datum transformation steps and chains. Chains taken by projection
// transformations are frozen and shared by cached transformations on many
// threads, so every change refuses a frozen chain, and indexes are checked.
#include "spatial_reference/geographic_transformation_impl.h"

#include "geometry/geometry_exception.h"
#include "geometry/spatial_reference.h"
#include "spatial_reference/pe_coord_sys_value.h"
#include "spatial_reference/spatial_reference_impl.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"

#include <cmath>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {
// Wraps the projection engine's datum transformations as single steps and as chains that can be
// inverted, compared and applied to points. A step gets its engine object by ID or text, and
// set_definition_ puts it in a Geogtran_wrapper that owns it and is shared by copies of the step.
// A chain runs its steps in order and carries the angular unit factor from one to the next. Chains
// also come from the engine's own path list, through query_gt_list, list_paths and create_impl.
constexpr int text_buffer_size = 3072;
constexpr double unit_epsilon = 3.552713678800501e-15; // 2^-48
// The same limit as in the quick cache, whose descriptors hold two steps.
constexpr int max_steps = 2;
constexpr int list_options = 11;

void rescale(double (*points)[2], int n, double f)
{
  // A factor that differs from 1 only by rounding is skipped, so coordinates already in the right
  // unit keep their exact values.
  if (n > 0 && std::fabs(f - 1.0) > unit_epsilon)
    for (int i = 0; i < n; i++) {
      points[i][0] *= f;
      points[i][1] *= f;
    }
}
} // namespace

// Takes ownership of gt, which must not be null; the destructor deletes it. A code that is not
// positive is stored as ID 0, meaning no well-known ID.
Geographic_transformation_impl::Geogtran_wrapper::Geogtran_wrapper(PeGeogtran* gt)
    : ID_(gt->getCode() > 0 ? gt->getCode() : 0), geogtran_(gt)
{
}

Geographic_transformation_impl::Geogtran_wrapper::~Geogtran_wrapper()
{
  geogtran_->Delete();
}

// The caller must hold mutex_. A latest_ID_ of -1 marks that the engine has not been asked yet;
// the query leaves it at 0 or above, so it runs once. Without a well-known ID nothing is asked.
void Geographic_transformation_impl::Geogtran_wrapper::update_oldnew_() const
{
  if (ID_ <= 0 || latest_ID_ != -1)
    return;
  PeFactoryCodechange old_record, new_record;
  if (PeFactoryCodechange::queryChange(geogtran_->getType(), ID_, old_record, new_record) == 0) {
    old_ID_ = old_record.getCode() > 0 ? old_record.getCode() : 0;
    latest_ID_ = new_record.getCode() > 0 ? new_record.getCode() : 0;
  } else {
    // No change record was found, so the ID counts as both its oldest and its latest form.
    old_ID_ = latest_ID_ = ID_;
  }
}

int Geographic_transformation_impl::Geogtran_wrapper::get_latest_id() const
{
  // The getters are const but fill in the IDs on first use, and copies of a step on several
  // threads share this wrapper.
  std::lock_guard<std::mutex> lock(mutex_);
  update_oldnew_();
  return latest_ID_;
}

int Geographic_transformation_impl::Geogtran_wrapper::get_old_id() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  update_oldnew_();
  return old_ID_;
}

Geographic_transformation_impl::Geographic_transformation_impl(PeGeogtran* gt, bool inverse)
    : inverse_(inverse)
{
  set_definition_(gt);
}

void Geographic_transformation_impl::set_definition_(PeGeogtran* gt)
{
  // A new wrapper replaces the old one instead of altering it, so copies that share the old
  // definition are unaffected.
  auto definition = std::make_shared<Geogtran_wrapper>(gt);
  definition_ = definition;
  // Must follow the assignment, because get_text reads definition_. The text leaves out the
  // direction, so a step and its inverse get the same value.
  hash_code_ = text_hash_5381(get_text());
}

void Geographic_transformation_impl::set_ID(int id)
{
  if (id < 1)
    throw_invalid_argument_exception("ID <= 0");
  // The definition is already loaded. The direction is left as it is here and after a real change
  // as well.
  if (id == get_ID())
    return;
  Spatial_reference_impl::initialize_caches();
  PeGeogtran* gt = PeFactory::geogtran(id);
  // Tested before anything is replaced, so a step keeps its earlier definition when the ID is
  // unknown.
  if (!gt)
    throw_invalid_argument_exception("!geog_tran");
  set_definition_(gt);
}

void Geographic_transformation_impl::SetText(const std::string& text)
{
  if (text.empty())
    throw_invalid_argument_exception("text.size() == 0");
  Spatial_reference_impl::initialize_caches();
  PeGeogtran* gt = PeGeogtran::fromString(text.c_str());
  if (!gt)
    throw_invalid_argument_exception("!geog_tran");
  set_definition_(gt);
}

std::string Geographic_transformation_impl::get_text() const
{
  if (!definition_)
    return std::string();
  char buf[text_buffer_size];
  buf[0] = '\0';
  const char* text = definition_->get()->toString(buf);
  return text ? std::string(text) : std::string();
}

std::shared_ptr<Geographic_transformation> Geographic_transformation_impl::get_inverse() const
{
  // The copy shares the engine object, and only the direction flag differs.
  auto inverse = std::make_shared<Geographic_transformation_impl>(*this);
  inverse->inverse_ = !inverse_;
  return inverse;
}

bool Geographic_transformation_impl::equals(const Geographic_transformation& other_gt) const
{
  const auto& other = static_cast<const Geographic_transformation_impl&>(other_gt);
  // Matching well-known IDs settle it without the engine. Otherwise the definitions are compared,
  // so a step made from text can equal one made from an ID.
  if (get_ID() > 0 && get_ID() == other.get_ID())
    return inverse_ == other.inverse_;
  PeGeogtran* mine = get_pe_geogtran();
  PeGeogtran* theirs = other.get_pe_geogtran();
  // Two steps that both lack an engine object are not equal.
  return mine && theirs && mine->isEqual(theirs) && inverse_ == other.inverse_;
}

// An ID the engine does not know throws; create_composition_geo_transform relies on this and turns
// it into null.
std::shared_ptr<Geographic_transformation> Geographic_transformation::create(int id, bool inverse)
{
  auto gt = std::make_shared<Geographic_transformation_impl>();
  gt->set_ID(id);
  if (inverse)
    gt->toggle_inverse();
  return gt;
}

std::shared_ptr<Geographic_transformation>
Geographic_transformation::create(const std::string& text, bool inverse)
{
  auto gt = std::make_shared<Geographic_transformation_impl>();
  gt->SetText(text);
  if (inverse)
    gt->toggle_inverse();
  return gt;
}

void Composite_geographic_transformation_impl::check_index_(int index) const
{
  // Must run before the index is cast to size_t, where a negative value would become huge. An
  // empty chain rejects every index.
  if (index < 0 || index >= count())
    throw_invalid_argument_exception("index");
}

std::shared_ptr<Geographic_transformation>
Composite_geographic_transformation_impl::get_geog_tran(int index) const
{
  check_index_(index);
  return steps_[static_cast<size_t>(index)];
}

void Composite_geographic_transformation_impl::set_geog_tran(
    int index, const std::shared_ptr<Geographic_transformation>& step)
{
  // Tested before the index, so a frozen chain reports an invalid call even when the index is also
  // wrong.
  if (frozen_)
    throw_invalid_call_exception("");
  check_index_(index);
  steps_[static_cast<size_t>(index)] = step;
}

void Composite_geographic_transformation_impl::add(
    const std::shared_ptr<Geographic_transformation>& step)
{
  if (frozen_)
    throw_invalid_call_exception("");
  steps_.push_back(step);
}

void Composite_geographic_transformation_impl::clear()
{
  if (frozen_)
    throw_invalid_call_exception("");
  steps_.clear();
}

void Composite_geographic_transformation_impl::remove(int index)
{
  if (frozen_)
    throw_invalid_call_exception("");
  check_index_(index);
  steps_.erase(steps_.begin() + index);
}

std::shared_ptr<Composite_geographic_transformation>
Composite_geographic_transformation_impl::get_inverse() const
{
  auto inverse = std::make_shared<Composite_geographic_transformation_impl>();
  // Undoing a chain means undoing its last step first: A, then B inverted, becomes B, then A
  // inverted. The new chain is not frozen, even when this one is.
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
    inverse->steps_.push_back((*it)->get_inverse());
  return inverse;
}

bool Composite_geographic_transformation_impl::equals(
    const Composite_geographic_transformation& other) const
{
  if (count() != other.count())
    return false;
  for (int i = 0; i < count(); i++)
    if (!steps_[static_cast<size_t>(i)]->equals(*other.get_geog_tran(i)))
      return false;
  return true;
}

int Composite_geographic_transformation_impl::get_hash_code() const
{
  std::uint32_t h = 0;
  // Depends on the order of the steps, as equals does; the unsigned type lets the value wrap.
  for (const auto& step : steps_)
    h = h * 37u + static_cast<std::uint32_t>(step->get_hash_code());
  return static_cast<int>(h);
}

int Composite_geographic_transformation_impl::transform(double (*points)[2], int n,
                                                        double input_unit_factor,
                                                        double output_unit_factor) const
{
  // Holds the unit factor of the coordinates as they stand between steps. With an empty chain only
  // the change from input to output unit remains.
  double f = input_unit_factor;
  for (const auto& step : steps_) {
    const auto& impl = static_cast<const Geographic_transformation_impl&>(*step);
    PeGeogtran* gt = impl.get_pe_geogtran();
    // Leaves f alone, so the next step still knows the current unit.
    if (!gt)
      continue;
    const bool inverted = impl.is_inverted();
    // An inverted step starts from the transformation's second system, so source and target change
    // places.
    PeGeogcs* source = inverted ? gt->getGeogcs2() : gt->getGeogcs1();
    PeGeogcs* target = inverted ? gt->getGeogcs1() : gt->getGeogcs2();
    // Dividing the current factor by that of the source gives the scale: from degrees (0.0174533)
    // to grads (0.0157080) it is about 1.1111, so 90 becomes 100.
    f /= source->getUnit()->getUnitFactor();
    rescale(points, n, f);
    PeGTTransformations::geogToGeog(gt, n, points, nullptr, inverted ? 1 : 0);
    f = target->getUnit()->getUnitFactor();
  }
  rescale(points, n, f / output_unit_factor);
  return n;
}

std::shared_ptr<Composite_geographic_transformation_impl>
Composite_geographic_transformation_impl::create_impl(const PeGTlistExtendedEntry& path)
{
  // A path without steps gives null, so the list from list_paths can contain null entries.
  if (path.getSteps() == 0)
    return nullptr;
  auto composite = std::make_shared<Composite_geographic_transformation_impl>();
  for (int i = 0; i < path.getSteps(); i++) {
    const PeGTlistExtendedGTs& step = path.getEntries()[i];
    // Cloned because the step's wrapper deletes its engine object, while the original goes when
    // list_paths deletes the list.
    PeGeogtran* clone = step.getGeogtran()->clone();
    if (!clone)
      throw std::bad_alloc();
    composite->steps_.push_back(
        std::make_shared<Geographic_transformation_impl>(clone, step.getDirection() != 0));
  }
  return composite;
}

// Works on the geographic systems beneath both references, since datum steps run between those and
// not between projected systems.
std::vector<std::shared_ptr<Composite_geographic_transformation>>
Composite_geographic_transformation_impl::query_gt_list(
    const std::shared_ptr<Spatial_reference>& input,
    const std::shared_ptr<Spatial_reference>& output, const Envelope_2D& area, unsigned max_count)
{
  auto in_gcs = input->get_GCS();
  auto out_gcs = output->get_GCS();
  return list_paths(
      static_cast<const Spatial_reference_impl&>(*in_gcs).get_value()->get_coord_sys(),
      static_cast<const Spatial_reference_impl&>(*out_gcs).get_value()->get_coord_sys(), area,
      max_count);
}

std::vector<std::shared_ptr<Composite_geographic_transformation>>
Composite_geographic_transformation_impl::list_paths(PeCoordsys* from, PeCoordsys* to,
                                                     const Envelope_2D& area, unsigned max_count)
{
  std::vector<std::shared_ptr<Composite_geographic_transformation>> result;
  PeGCSExtent extent;
  PeGCSExtent* extent_ptr = nullptr;
  // An empty area leaves the pointer null, so the search gets no extent at all.
  if (!area.is_empty()) {
    extent = PeGCSExtent(area.xmin, area.ymin, area.xmax, area.ymax);
    extent_ptr = &extent;
  }
  // Passed by address: it goes in as the most paths wanted and then bounds the loop over the list.
  PeInteger count = static_cast<PeInteger>(max_count);
  PeGTlistExtendedEntry* list =
      PeGTlistExtended::getGTlist(from, to, max_steps, list_options, extent_ptr, &count);
  if (!list)
    return result;
  // Deletes the list on every way out, including an exception from create_impl.
  struct List_owner {
    PeGTlistExtendedEntry* list;
    ~List_owner() { PeGTlistExtendedEntry::Delete(list); }
  } owner{list};
  for (int i = 0; i < count; i++)
    result.push_back(create_impl(list[i]));
  return result;
}

std::shared_ptr<Composite_geographic_transformation> Composite_geographic_transformation::create()
{
  return std::make_shared<Composite_geographic_transformation_impl>();
}

// An unknown ID throws before anything is returned, so callers do not receive an empty chain in
// its place.
std::shared_ptr<Composite_geographic_transformation>
Composite_geographic_transformation::create(int id, bool inverse)
{
  auto composite = create();
  composite->add(Geographic_transformation::create(id, inverse));
  return composite;
}

std::shared_ptr<Composite_geographic_transformation>
Composite_geographic_transformation::create(const std::string& text, bool inverse)
{
  auto composite = create();
  composite->add(Geographic_transformation::create(text, inverse));
  return composite;
}

} // namespace Geometry
} // namespace Wexo_ostrel
