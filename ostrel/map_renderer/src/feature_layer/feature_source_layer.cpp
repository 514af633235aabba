// The feature source layer as a whole: creation, initialisation from the
// source's stored service description, the field checks behind the
// renderer, the field lists of its queries, the display and time filters,
// what it reports to its label side, and binding to a map.
#include "map_renderer/feature_source_layer.h"

#include "row_symbology.h"
#include "source_projection.h"

#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/graphics_pipeline/picture_marker_symbol.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/label_text_symbol.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "map_renderer/support.h"
#include "map_renderer/time_info.h"

#include "labeling/label_expression.h"
#include "labeling/label_class.h"
#include "labeling/label_engine.h"
#include "labeling/where_clause.h"

#include "geometry/envelope.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/operators/operator_project.h"
#include "geometry/projection_transformation.h"

#include "common/exception.h"
#include "common/json_value.h"

namespace Wexo_ostrel {
namespace Map_renderer {

using Common::component_map_renderer;

namespace {

// The map scales its view by the units of its reference and compares the
// references of its layers: the layer hands it the source's own reference.
std::shared_ptr<Spatial_reference>
layer_reference(const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  return as_map_spatial_reference(sr);
}

// Gives display_where() something to refer to when no clause is set; returning a reference to a
// temporary would leave it dangling.
const std::string& empty_text()
{
  static const std::string empty;
  return empty;
}

} // namespace

std::shared_ptr<Feature_source_layer>
Feature_source_layer::create(std::shared_ptr<Spatial_reference_status_callback> callback)
{
  // make_shared needs a public constructor, and the key argument keeps other code from calling it.
  // Shared ownership matters because self_() and the callback registrations depend on it.
  return std::make_shared<Feature_source_layer>(Private_key{}, std::move(callback));
}

Feature_source_layer::Feature_source_layer(
    Private_key, std::shared_ptr<Spatial_reference_status_callback> callback)
{
  set_spatial_reference_status_callback(std::move(callback));
  // Items are drawn straight onto a canvas over the layer's bitmap.
  set_simplified_load_(true);
}

Feature_source_layer::~Feature_source_layer()
{
  // The refresh timer calls back into this object.
  cancel_label_refresh_();
  // A queued test would otherwise never hear back: complete it now, with
  // no hits, while its callback can still run.
  hit_test_requests_().execute_all(false);
}

// Locking the weak pointer gives null, where shared_from_this() would throw, if no shared pointer
// holds the layer. The const cast lets const methods obtain a pointer that can be registered as a
// callback.
std::shared_ptr<Feature_source_layer> Feature_source_layer::self_() const
{
  auto self = std::const_pointer_cast<Layer_2D>(weak_from_this().lock());
  return std::static_pointer_cast<Feature_source_layer>(self);
}

void Feature_source_layer::initialize(
    const std::shared_ptr<Feature_source>& source,
    const std::shared_ptr<const Labeling::Label_class_factory>& factory)
{
  std::string info, advanced;
  // A null source is let through with empty texts, so that the overload below raises the error for
  // both entry points.
  if (source)
    source->query_schema_info(info, advanced);
  auto layer_json = info.empty() ? nullptr : std::make_shared<Common::JSON_object>(info);
  auto drawing = advanced.empty() ? nullptr : std::make_shared<Common::JSON_object>(advanced);
  initialize(source, layer_json, drawing, factory);
}

// The order of steps matters: field names come before the renderer and the label classes that are
// checked against them, the source's reference before the extent that is projected into it, and
// the described extent before the fallback to the table's.
void Feature_source_layer::initialize(
    const std::shared_ptr<Feature_source>& source,
    const std::shared_ptr<Common::JSON_object>& layer_json,
    const std::shared_ptr<Common::JSON_object>& advanced_drawing_info,
    const std::shared_ptr<const Labeling::Label_class_factory>& factory)
{
  throw_if_initialized_();
  if (!source)
    throw Common::Invalid_argument_exception("No feature source.", component_map_renderer);
  feature_cache_ = source->get_cache();
  feature_source_ = source;
  // Names are kept in lower case, and each lookup lowers its argument too, so field checks ignore
  // case.
  for (const auto& field : source->get_table()->describe().get_fields())
    field_names_.insert(lower_case_field_name(field.get_name()));

  std::shared_ptr<Common::JSON_object> drawing_info;
  // The advanced drawing info replaces the layer's own entirely; the two are not merged.
  if (advanced_drawing_info && advanced_drawing_info->has_pair("drawingInfo"))
    drawing_info = advanced_drawing_info->get_JSON_object("drawingInfo");
  else if (layer_json && layer_json->has_pair("drawingInfo"))
    drawing_info = layer_json->get_JSON_object("drawingInfo");

  if (drawing_info) {
    // Transparency is a percentage and opacity a fraction: a transparency of 25 gives (100 - 25) /
    // 100 = 0.75.
    if (drawing_info->has_pair("transparency"))
      set_opacity(float((100.0 - drawing_info->get_double("transparency")) / 100.0));
    if (drawing_info->has_pair("renderer")) {
      std::string text;
      drawing_info->get_JSON_object("renderer")->to_JSON_string(text);
      auto renderer = Renderer::create(text);
      if (renderer && drawing_info->has_pair("symbolLayerDrawing")) {
        auto layering = drawing_info->get_JSON_object("symbolLayerDrawing");
        if (layering->has_pair("useSymbolLayerDrawing")) {
          const bool use = layering->get_bool("useSymbolLayerDrawing");
          // A redraw is requested only if the setting really changes.
          if (use != use_display_list()) {
            set_use_display_list_(use);
            set_needs_redraw_();
          }
        }
        // Done while the renderer is still known only to this method; set_renderer() below
        // publishes it to the rest of the layer.
        renderer->set_symbol_layer_drawing_info(layering);
      }
      set_renderer(renderer);
    }
  }

  // This has to precede read_extent_(), which adopts the extent's reference as the layer's if the
  // source has none.
  if (source->get_spatial_reference())
    set_spatial_reference_(layer_reference(source->get_spatial_reference()), nullptr);

  if (layer_json) {
    if (layer_json->get_string("type") != "Feature Layer")
      throw Common::Invalid_argument_exception("JSON does not describe a feature layer.",
                                               component_map_renderer);
    set_name(layer_json->get_string("name"));
    if (layer_json->has_pair("timeInfo")) {
      auto time_info = std::make_shared<Time_info>();
      time_info->initialize_(*layer_json->get_JSON_object("timeInfo"));
      time_info_ = time_info;
      // The time info is stored before the layer is declared time aware, as get_display_where_()
      // needs both to build a time clause.
      if (!is_time_aware()) {
        set_time_aware(true);
        set_needs_redraw_();
      }
    }
    if (layer_json->has_pair("extent"))
      read_extent_(*layer_json->get_JSON_object("extent"));
    if (layer_json->has_pair("minScale"))
      set_minimum_scale(layer_json->get_double("minScale"));
    if (layer_json->has_pair("maxScale"))
      set_maximum_scale(layer_json->get_double("maxScale"));
    if (layer_json->has_pair("defaultVisibility"))
      set_visible(layer_json->get_bool("defaultVisibility"));
  }

  // Reached without an extent when the description had none or an empty one. The table's extent
  // then stands in, and if that is empty too the layer stays without a full extent.
  if (!full_extent()) {
    const auto extent = source->get_table()->get_extent();
    if (extent && !extent->is_empty()) {
      Geometry::Envelope_2D e;
      extent->query_envelope(e);
      set_full_extent_(e);
    }
  }

  if (drawing_info)
    read_labeling_info_(drawing_info, factory);

  {
    // If the layer was bound before it had a source, on_bind_to_map_() could not add the row
    // listener, so it is added here. For an unbound layer, the later binding does it.
    Map_binding_locker binding(self_());
    if (binding.map()) {
      add_row_listener_();
      // Labels registered while the layer was bound without a source.
      std::lock_guard<std::mutex> lock(labelable_mutex());
      label_registration_.listen_to(feature_source_.get());
    }
  }
  // Comes last, so an exception from any step above leaves this flag unset.
  set_initialized_(true);
}

void Feature_source_layer::read_extent_(const Common::JSON_object& extent_json)
{
  // Starts out empty so that a description without "xmin" sets no full extent; that one key
  // decides whether the four numbers are read.
  Geometry::Envelope_2D extent;
  extent.set_empty();
  if (extent_json.has_pair("xmin")) {
    extent = Geometry::Envelope_2D(extent_json.get_double("xmin"), extent_json.get_double("ymin"),
                                   extent_json.get_double("xmax"), extent_json.get_double("ymax"));
    extent.normalize();
  }
  std::shared_ptr<Geometry::Spatial_reference> extent_sr;
  if (extent_json.has_pair("spatialReference"))
    extent_sr = Geometry::Operator_import_from_JSON::local()->import_spatial_reference(
        *extent_json.get_JSON_object("spatialReference"), nullptr);
  const auto& source_sr = feature_source_->get_spatial_reference();
  // With a source reference, the extent is projected into it when the two differ. An extent that
  // names no reference is taken to be in the source's coordinates already. Without a source
  // reference, the extent's own becomes the layer's and the numbers stay as they are.
  if (source_sr) {
    if (!extent.is_empty() && extent_sr &&
        !are_spatial_references_equivalent(as_map_spatial_reference(extent_sr),
                                           as_map_spatial_reference(source_sr))) {
      auto projected = Geometry::Operator_project::local()->execute(
          std::make_shared<Geometry::Envelope>(extent),
          Geometry::Projection_transformation::create(extent_sr, source_sr), nullptr);
      if (projected)
        projected->query_envelope(extent);
    }
  } else if (extent_sr) {
    set_spatial_reference_(as_map_spatial_reference(extent_sr), nullptr);
  }
  // An empty extent is not stored, which lets initialize() fall back to the table's extent.
  if (!extent.is_empty())
    set_full_extent_(extent);
}

void Feature_source_layer::read_labeling_info_(
    const std::shared_ptr<Common::JSON_object>& drawing_info,
    const std::shared_ptr<const Labeling::Label_class_factory>& factory)
{
  if (!drawing_info->has_pair("labelingInfo"))
    return;
  // A missing or null labelingInfo simply means no labels, while any other kind that is not an
  // array is an error.
  const auto& value = drawing_info->get_JSON_value("labelingInfo");
  if (!value || value->get_value_type() == Common::JSON_value::value_null)
    return;
  if (value->get_value_type() != Common::JSON_value::value_array)
    throw Common::Internal_error_exception("LabelingInfo must be a JSON array.",
                                           component_map_renderer);
  const auto classes = drawing_info->get_JSON_array("labelingInfo");
  for (std::size_t i = 0; i < classes->size(); ++i) {
    // Elements that are not objects are skipped, so one of them does not cost the layer its other
    // label classes. The check also makes the static_cast below valid.
    const auto& element = classes->get_JSON_value(i);
    if (!element || element->get_value_type() != Common::JSON_value::value_object)
      continue;
    // A class's where clause is the service's own SQL text, trusted as the
    // definition expression is.
    std::string text;
    static_cast<const Common::JSON_object&>(*element).to_JSON_string(text);
    auto label_class = create_text_label_class(text, factory);
    // A class that could not be made, or that reads fields the layer lacks, is dropped silently
    // and the rest still load. make_label_class() throws in the second case instead.
    if (label_class && verify_label_fields_(label_class))
      add_label_class(label_class);
  }
}

std::shared_ptr<Labeling::Label_class> Feature_source_layer::make_label_class(
    const std::string& json,
    const std::shared_ptr<const Labeling::Label_class_factory>& factory) const
{
  // Without a source, field_names_ has not been filled, so a check against it would report each
  // field as missing.
  if (!feature_source_)
    throw Common::Illegal_state_exception("The layer has no feature source yet.",
                                          component_map_renderer);
  auto label_class = make_text_label_class(json, factory);
  // The check itself only says yes or no. To name the culprits, both the label expression and the
  // where clause are walked again, giving a list such as "A", "B" with the quotes included.
  if (!verify_label_fields_(label_class)) {
    std::string missing;
    auto note = [this, &missing](const std::string& name) {
      if (!field_names_.count(lower_case_field_name(name)))
        missing += (missing.empty() ? "\"" : ", \"") + name + "\"";
    };
    for (const std::string& name : label_class->get_label_expression().attributes_used())
      note(name);
    for (const std::string& name : label_class->get_where_clause_evaluator().attribute_names())
      note(name);
    throw Common::Not_found_exception("Label class reads fields the layer lacks: " + missing + ".",
                                      component_map_renderer);
  }
  return label_class;
}

bool Feature_source_layer::verify_label_fields_(
    const std::shared_ptr<Labeling::Label_class>& label_class) const
{
  return verify_label_fields(*label_class, field_names_);
}

// A null renderer is accepted and needs no check. For any other, the fields are verified before
// the store, so a missing field throws and leaves the former renderer in place.
void Feature_source_layer::set_renderer(const std::shared_ptr<Renderer>& renderer)
{
  if (renderer) {
    std::vector<std::string> required;
    renderer->query_required_fields(required);
    verify_fields_(required);
  }
  // The atomic store lets another thread load either the old or the new pointer, never a
  // half-written one. The redraw is flagged afterwards so that it finds the new renderer.
  std::atomic_store(&renderer_, renderer);
  set_needs_redraw_();
}

void Feature_source_layer::verify_fields_(const std::vector<std::string>& names) const
{
  for (const auto& name : names)
    if (!field_names_.count(lower_case_field_name(name)))
      throw Common::Not_found_exception("Field \"" + name + "\" does not exist.",
                                        component_map_renderer);
}

// Compacts the list in place, keeping the order and the spelling of each first occurrence. With
// fields OID and NAME, the list {OID, name, X, Name} becomes {OID, name}: X is unknown and Name
// repeats name without regard to case. The return value is 2.
std::size_t Feature_source_layer::filter_fields_(std::vector<std::string>& names) const
{
  std::unordered_set<std::string> seen;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string lower = lower_case_field_name(names[i]);
    if (!field_names_.count(lower) || !seen.insert(lower).second)
      continue;
    // The test avoids moving a string onto itself, which could lose its content.
    if (kept != i)
      names[kept] = std::move(names[i]);
    ++kept;
  }
  names.resize(kept);
  return kept;
}

std::vector<std::string>
Feature_source_layer::get_display_fields_(const std::shared_ptr<Renderer>& renderer) const
{
  // The object id and the geometry come first, followed by what the renderer asks for. Duplicates
  // and unknown names may still be in the result; get_subfields_() filters them out.
  std::vector<std::string> fields{feature_source_->get_oid_field_name(),
                                  feature_source_->get_geometry_field_name()};
  if (renderer)
    renderer->query_required_fields(fields);
  return fields;
}

std::string Feature_source_layer::get_subfields_(const std::shared_ptr<Renderer>& renderer) const
{
  std::vector<std::string> fields = get_display_fields_(renderer);
  // Filtering first means that a field the renderer shares with the two fixed ones is selected
  // once, and that names the table lacks do not get into the query.
  filter_fields_(fields);
  std::string text;
  for (const auto& name : fields) {
    if (!text.empty())
      text += ", ";
    text += Feature_cache::quote_identifier(name);
  }
  return text;
}

// Appends to the caller's list and then filters all of it, so names the caller put in are also
// dropped if they are unknown or repeated. The geometry field is not added here, unlike in
// get_display_fields_().
std::size_t Feature_source_layer::query_display_fields(std::vector<std::string>& names) const
{
  const auto renderer = this->renderer();
  // Without a renderer the list goes back as it came, unfiltered, with its own size as the count.
  if (!renderer)
    return names.size();
  names.push_back(feature_source_->get_oid_field_name());
  renderer->query_required_fields(names);
  const auto& definition = feature_source_->get_table()->describe();
  // Label attributes may differ in case from the table's fields, so the name is taken from the
  // field definition. Attributes that match no field are left out.
  for (const auto& attribute : labeling_attributes())
    if (field_names_.count(lower_case_field_name(attribute)))
      names.push_back(definition.get_field(attribute).get_name());
  // Either time field may be empty, for instance when only a start is recorded, so each is tested
  // separately.
  if (time_info_) {
    if (!time_info_->start_time_field().empty())
      names.push_back(time_info_->start_time_field());
    if (!time_info_->end_time_field().empty())
      names.push_back(time_info_->end_time_field());
  }
  return filter_fields_(names);
}

bool Feature_source_layer::is_drawable_() const
{
  const auto renderer = this->renderer();
  // A renderer whose symbols have an empty envelope has nothing to put on the canvas and counts as
  // not drawable.
  return renderer && !renderer->get_symbol_envelope().is_empty();
}

const std::string& Feature_source_layer::display_where() const
{
  // The stored text is never changed, only replaced: the reference stays
  // good while the layer holds it.
  const auto clause = std::atomic_load(&display_where_);
  return clause ? *clause : empty_text();
}

void Feature_source_layer::set_display_where(const std::string& where_clause)
{
  // An empty clause is stored as a null pointer, so readers need to test only the pointer to know
  // whether a filter is set.
  std::atomic_store(&display_where_, where_clause.empty()
                                         ? std::shared_ptr<const std::string>()
                                         : std::make_shared<const std::string>(where_clause));
  on_label_source_change_(data_changed);
  // Both the clause and the changed flag are sequentially consistent atomics:
  // a drawing thread that sees the flag raised loads the new clause.
  set_needs_redraw_();
}

std::string Feature_source_layer::get_display_where_(const Time_extent& extent) const
{
  // Loaded once into a local pointer: a clause replaced by another thread in the meantime affects
  // neither the test nor the text used below.
  const auto clause = std::atomic_load(&display_where_);
  const std::string time =
      is_time_aware() && time_info_ ? time_info_->get_time_extent_where(extent) : std::string();
  if (!clause)
    return time;
  if (time.empty())
    return *clause;
  // The parentheses keep each part whole, since AND binds tighter than OR. The clause A = 1 OR B =
  // 2 with the time clause T > 5 gives (A = 1 OR B = 2) AND (T > 5); without them, rows with A = 1
  // would escape the time filter.
  return "(" + *clause + ") AND (" + time + ")";
}

void Feature_source_layer::bind_to_symbol(const std::shared_ptr<Symbol_image>& symbol_image,
                                          const std::shared_ptr<HAL::Image_ARGB_32>& image)
{
  // A null symbol image is tolerated, and the redraw is requested either way.
  if (symbol_image)
    symbol_image->set_image(image, false);
  set_needs_redraw_();
}

bool Feature_source_layer::query_visibility_() const
{
  // The two opacities multiply, so a zero in either the group or the layer hides it even when both
  // visible flags are set.
  return group_visible() && is_visible() && group_opacity() * opacity() > 0.0f;
}

float Feature_source_layer::query_opacity_() const
{
  return group_opacity() * opacity();
}

std::pair<double, double> Feature_source_layer::query_scale_range_() const
{
  return {effective_minimum_scale(), effective_maximum_scale()};
}

void Feature_source_layer::on_visibility_changed_()
{
  on_label_source_change_(visibility_changed);
  // Tests still waiting when the layer becomes invisible are answered with no hits, so their
  // callers are not left waiting for it to be shown again.
  if (!query_visibility_())
    complete_hit_tests_without_hits_();
}

void Feature_source_layer::on_opacity_changed_()
{
  on_label_source_change_(opacity_changed);
}
void Feature_source_layer::on_min_scale_changed_()
{
  on_label_source_change_(scale_range_changed);
}
void Feature_source_layer::on_max_scale_changed_()
{
  on_label_source_change_(scale_range_changed);
}

bool Feature_source_layer::on_bind_to_map_()
{
  // A layer may be bound before it is initialised. It then has no source to listen to, and
  // initialize() adds the listener once there is one.
  if (feature_source_)
    add_row_listener_();
  on_label_source_change_(bound_to_map);
  return Layer_2D::on_bind_to_map_();
}

void Feature_source_layer::on_unbind_from_map_()
{
  // The listener, the label side and the waiting hit tests are dealt with before the base class
  // unbinds.
  if (feature_source_)
    remove_row_listener_();
  on_label_source_change_(unbound_from_map);
  complete_hit_tests_without_hits_();
  Layer_2D::on_unbind_from_map_();
}

void Feature_source_layer::add_row_listener_()
{
  // Binding and an initialisation while bound may both get here; a second
  // registration would deliver every change twice.
  std::lock_guard<std::mutex> lock(listener_mutex_);
  // The flag is tested and set under the same lock, so two threads arriving together still
  // register only once.
  if (listening_ || !feature_source_)
    return;
  feature_source_->add_data_changed_callback(
      std::static_pointer_cast<Data_changed_callback>(self_()));
  listening_ = true;
}

void Feature_source_layer::remove_row_listener_()
{
  std::lock_guard<std::mutex> lock(listener_mutex_);
  // Makes a second call harmless, and also covers a layer that was never registered.
  if (!listening_)
    return;
  feature_source_->remove_data_changed_callback(
      std::static_pointer_cast<Data_changed_callback>(self_()));
  listening_ = false;
}

void Feature_source_layer::complete_hit_tests_without_hits_()
{
  hit_test_requests_().execute_all(true);
}

std::shared_ptr<Labelable<2>::Engine> Feature_source_layer::label_engine_()
{
  // shared_from_this: a layer not held by a shared pointer cannot label.
  Layer_2D::Map_binding_locker binding(shared_from_this());
  // An unbound layer has no engine, and null says so.
  return binding.map() ? binding.map()->label_engine() : nullptr;
}

int Feature_source_layer::register_label_data_source_(const std::shared_ptr<Engine>& engine)
{
  const auto layer = std::static_pointer_cast<const Feature_source_layer>(shared_from_this());
  // The source may still be null here, when labels are registered before initialisation;
  // initialize() then calls listen_to() with the source.
  return label_registration_.register_with(engine, layer, feature_source_.get());
}

void Feature_source_layer::un_register_label_data_source_(const std::shared_ptr<Engine>& engine)
{
  label_registration_.unregister_from(engine, feature_source_.get());
}

std::shared_ptr<Symbol>
Feature_source_layer::label_row_symbol_(const std::shared_ptr<Renderer>& renderer,
                                        const Geodatabase::Cursor& row,
                                        const std::unordered_set<std::string>& field_names) const
{
  // Without a renderer there is no symbol, and null is returned.
  return renderer ? renderer->get_symbol(row, field_names) : nullptr;
}

bool Feature_source_layer::label_symbol_varies_by_row_(
    const std::shared_ptr<Renderer>& renderer,
    const std::unordered_set<std::string>& field_names) const
{
  return Row_symbology(renderer, field_names).reads_fields();
}

int Feature_source_layer::label_data_source_id() const
{
  // The registration is guarded by the labelable mutex, the one initialize() holds when it
  // attaches the source to it.
  std::lock_guard<std::mutex> lock(labelable_mutex());
  return label_registration_.data_source_id();
}

// Gives the extent in the map's coordinates. False means there is none: the layer has no full
// extent or it is empty, or its projection came out empty. In that last case the output has been
// overwritten all the same, so callers must go by the return value.
bool Feature_source_layer::label_full_extent_(Geometry::Envelope_2D& extent) const
{
  const Geometry::Envelope_2D* full = full_extent();
  if (!full || full->is_empty())
    return false;
  if (const auto projection = projection_()) {
    extent = projection->to_map(*full);
    return !extent.is_empty();
  }
  extent = *full;
  return true;
}

std::shared_ptr<const Row_projection> Feature_source_layer::label_row_projection_() const
{
  return projection_();
}

std::shared_ptr<const Row_projection> Feature_source_layer::row_projection() const
{
  return projection_();
}

Geometry::Envelope_2D
Feature_source_layer::source_area_(const std::shared_ptr<const Row_projection>& projection,
                                   const Geometry::Envelope_2D& map_area) const
{
  // Goes the opposite way to label_full_extent_(): an area of the map is turned into source
  // coordinates. Without a projection the area is used unchanged.
  return projection ? projection->to_source(map_area) : map_area;
}

bool Feature_source_layer::verify_spatial_reference(
    const std::shared_ptr<Spatial_reference>& map_sr)
{
  if (spatial_reference_status() == unverified) {
    // Decided afresh for each map the layer is verified against. The
    // supported list of just the layer's own reference object is how a
    // layer says it projects itself into whatever the map shows.
    std::shared_ptr<const Row_projection> projection;
    const auto own = spatial_reference();
    // A projection is tried only when both references are known and differ; otherwise the pointer
    // stays null and rows are used in their own coordinates.
    if (own && map_sr && feature_source_ && !are_spatial_references_equivalent(own, map_sr)) {
      projection = Source_projection::create(feature_source_->get_spatial_reference(), map_sr);
      const std::vector<std::shared_ptr<Spatial_reference>> itself{own};
      // If no projection could be created, the null list withdraws what an earlier map may have
      // left, and the layer no longer claims to project itself.
      set_spatial_reference_(own, projection ? &itself : nullptr);
    }
    // Stored even when null, so that a projection made for a previous map is not applied to this
    // one.
    std::atomic_store(&projection_ptr_, projection);
  }
  // The base class decides last, because the list of supported references set above has to be in
  // place by then.
  return Canvas_layer::verify_spatial_reference(map_sr);
}

void Feature_source_layer::report_data_changed_()
{
  on_label_source_change_(data_changed);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
