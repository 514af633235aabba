// Opening an index-based locator, its thresholds and field lists, and the
// turning of parser candidates into address candidates.
#include "engine/halvenn_locator.h"

#include "engine/configuration.h"
#include "engine/geometry_reprojector.h"
#include "engine/index/data_manager.h"
#include "engine/index/memory_manager_impl.h"
#include "engine/parser.h"
#include "engine/virtual_value.h"
#include "geometry_helpers.h"
#include "storage/plain_file.h"

#include "common/exception.h"
#include "common/string_utils.h"
#include "geocoding/gc_stricmp.h"
#include "geocoding/geocode_exceptions.h"
#include "geocoding/variant.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

using Output_field = Mapping_schema::Output_field;

bool named(const std::string& name, const char* what)
{
  return gc_stricmp(name, what) == 0;
}

// Names every candidate has whether asked for or not, and which never
// appear among the candidate fields.
bool built_in_name(const std::string& name)
{
  return named(name, "score") || named(name, "shape") || named(name, "match_addr") ||
         named(name, "status");
}

// Fields the locator computes itself (for an intersection: once, plain).
bool computed_field(const Output_field& f)
{
  return f.source_field == -1 && !named(f.name, "pct_along");
}
// Fields read from the reference data (for an intersection: per street).
bool datasource_field(const Output_field& f)
{
  return f.source_field != -1 || named(f.name, "pct_along");
}

void append_candidate_fields(const std::vector<Output_field>& fields, std::vector<Field>& target,
                             const std::string& suffix, Halvenn_locator::Output_filter filter)
{
  for (const Output_field& f : fields) {
    if (!f.in_output_b || (filter && !filter(f)) || built_in_name(f.name) || !f.enabled)
      continue;
    Field field;
    field.required = false;
    field.name = f.name + suffix;
    field.alias = f.alias + suffix;
    field.type = static_cast<Field_type>(f.type);
    field.length = f.length;
    target.push_back(std::move(field));
  }
}

Field field_of(const Field_impl& input)
{
  Field field;
  field.required = input.required;
  field.name = input.name;
  field.alias = input.alias;
  field.type = Field_type::string;
  field.length = 0;
  return field;
}

bool wanted_name(const std::vector<std::string>* wanted, const std::string& name)
{
  if (wanted == nullptr)
    return false;
  for (const std::string& entry : *wanted) {
    const std::string trimmed = trim_blanks(entry);
    if (trimmed == "*" || gc_stricmp(trimmed, name) == 0)
      return true;
  }
  return false;
}

double number_of(const Variant& value)
{
  switch (value.type()) {
  case Variant_type::empty:
  case Variant_type::boolean:
  case Variant_type::integer:
  case Variant_type::real:
  case Variant_type::text:
    return static_cast<double>(value);
  default:
    throw std::runtime_error("Variant casting issue");
  }
}

// The candidate's row and the schema's record stay bound only while the
// fields are read.
struct Unbind {
  Candidate& candidate;
  Virtual_record_base& record;
  ~Unbind()
  {
    candidate.reset_data();
    record.set_data(nullptr, nullptr);
  }
};

// Turns the parser's candidates of one request into address candidates.
// Which output fields a candidate gets, under which key, depends only on
// the request, so the choice is made once per request and kind of step
// rather than once per candidate.
class Candidate_conversion {
public:
  Candidate_conversion(Virtual_record_base& record, const std::vector<Output_field>& fields,
                       const std::vector<std::string>* wanted, bool reverse_visibility,
                       const Geometry_reprojector& reprojector)
      : record_(record), fields_(fields), wanted_(wanted), reverse_visibility_(reverse_visibility),
        reprojector_(reprojector)
  {
  }

  // The candidate's location, its computed fields, then the fields of its
  // record, or those of each source street under the street's number.
  // projected: the geometry is in the client's reference already.
  void convert(Candidate& candidate, std::shared_ptr<Geometry::Geometry> geometry,
               Address_candidate& target, bool projected = false)
  {
    target.location = projected ? std::move(geometry) : reprojector_.to_client(geometry);
    const auto& computed = plan_(computed_, computed_field, std::string());
    if (candidate.get_record()) {
      const auto& read = plan_(datasource_, datasource_field, std::string());
      target.attributes.reserve(computed.size() + read.size());
      fill_(candidate, computed, target);
      fill_(candidate, read, target);
      return;
    }
    // Sized for the computed fields at once, as above, rather than grown
    // from the default table as each key comes in: a smaller table per
    // candidate, made once. Every reader of the attributes takes them by
    // name (the locator file and the API order them by name), so the order
    // in which they lie in the map changes nothing they give.
    target.attributes.reserve(computed.size());
    fill_(candidate, computed, target);
    for (std::uint32_t i = 0; i < candidate.get_source_candidates_count(); ++i) {
      const std::shared_ptr<Candidate>& source = candidate.get_source_candidate(i);
      if (!source || !source->get_record())
        continue;
      if (numbered_.size() <= i)
        numbered_.resize(i + 1);
      fill_(*source, plan_(numbered_[i], datasource_field, std::to_string(i + 1)), target);
    }
  }

private:
  struct Planned {
    const Output_field* field;
    std::string key;
    bool score;
    bool match_addr;
    // A field whose value source reads a property of the bound candidate
    // is read from the candidate directly, its name examined once here;
    // its source's default stands where the candidate has no such value.
    std::optional<Candidate::Property_name> component;
    const Variant* component_default;
    // The component's text may be asked of the candidate directly: always
    // but for the score's own field, whose number must then come from the
    // score itself (a stored property would have to be read as a number).
    bool direct;
  };
  struct Plan {
    bool made = false;
    std::vector<Planned> fields;
  };

  const std::vector<Planned>& plan_(Plan& plan, Halvenn_locator::Output_filter filter,
                                    const std::string& suffix)
  {
    if (plan.made)
      return plan.fields;
    for (const Output_field& f : fields_) {
      if (named(f.name, "status") || f.type == Output_field::shape_type_code)
        continue;
      if (!(reverse_visibility_ ? f.in_output_a : f.in_output_b))
        continue;
      if (!filter(f) || !f.enabled)
        continue;
      if (f.name.empty())
        throw std::invalid_argument("name");
      if (!built_in_name(f.name) && !wanted_name(wanted_, f.name))
        continue;
      std::string key = f.name + suffix;
      const bool score = named(key, "score");
      const bool match_addr = named(key, "match_addr");
      plan.fields.push_back({&f, std::move(key), score, match_addr, std::nullopt, nullptr, false});
      const auto* source = f.formatter == nullptr
                               ? dynamic_cast<const Virtual_value_component*>(f.value.get())
                               : nullptr;
      if (source != nullptr && source->get_host() == &record_) {
        Planned& planned = plan.fields.back();
        planned.component.emplace(source->name());
        planned.component_default = &source->default_value();
        planned.direct = !score || planned.component->is_score();
      }
    }
    plan.made = true;
    return plan.fields;
  }

  void fill_(Candidate& candidate, const std::vector<Planned>& plan, Address_candidate& target)
  {
    record_.set_data(candidate.get_record(), candidate.get_properties());
    const Unbind unbind{candidate, record_};
    for (const Planned& p : plan) {
      const Output_field& f = *p.field;
      candidate.set_data();
      std::string text;
      double number = 0.0;
      if (p.component && p.component->is_text() && !p.score) {
        // The text's UTF-8 form without a copy of it in a Variant first.
        Common::String_utils::wstring_to_string(candidate.get_text(), text);
      } else if (p.component && p.direct &&
                 candidate.get_property_utf8(*p.component, text, number)) {
        // A stored property's text, the score's or a coordinate's, written
        // straight from the candidate.
        if (p.score)
          target.score = number;
      } else {
        // One value for every field, emptied before each, so that the text
        // storage of one field's value serves the next.
        Variant& value = value_;
        value.clear();
        if (f.formatter != nullptr) {
          std::wstring formatted;
          f.formatter->format_candidate(
              std::shared_ptr<Candidate>(std::shared_ptr<Candidate>(), &candidate), formatted);
          value = Variant(std::move(formatted));
        } else if (p.component) {
          if (!candidate.get_property(*p.component, value))
            value = *p.component_default;
        } else if (!f.value || !f.value->get_value(value)) {
          throw Common::Internal_error_exception("", Common::component_geocoding);
        }
        if (p.score)
          target.score = number_of(value);
        text = value.utf8_text();
      }
      if (p.match_addr)
        target.address = text;
      target.attributes.insert_or_assign(p.key, std::move(text));
    }
  }

  Virtual_record_base& record_;
  const std::vector<Output_field>& fields_;
  const std::vector<std::string>* wanted_;
  bool reverse_visibility_;
  const Geometry_reprojector& reprojector_;
  Plan computed_;
  Plan datasource_;
  std::vector<Plan> numbered_;
  Variant value_;
};

} // namespace

// A locator is three files: a refusal of one of them names that file
// before what its reader said of it ("x.locb: its grammar section cannot
// be read"), so that whoever opens the locator learns which one to mend.
template <typename Open>
auto naming_file(const std::string& path, Open open) -> decltype(open())
{
  const auto named = [&path](const Common::Exception& e) {
    return e.message()[0] != '\0' ? path + ": " + e.message() : path;
  };
  try {
    return open();
  } catch (const Unsupported_file_format_exception& e) {
    throw Unsupported_file_format_exception(named(e), Common::component_geocoding);
  } catch (const Common::File_not_found_exception& e) {
    throw Common::File_not_found_exception(named(e), Common::component_geocoding);
  }
}

std::string replace_extension(const std::string& path, const std::string& extension)
{
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = path.substr(name_start);
  const std::size_t dot = path.rfind('.');
  if (name == "." || name == ".." || dot == std::string::npos || dot < name_start)
    return path + extension;
  return path.substr(0, dot) + extension;
}

Halvenn_locator::Halvenn_locator(const std::string& path,
                                 const std::shared_ptr<Property_set>& properties,
                                 const Geocoder_settings& settings,
                                 const std::shared_ptr<Memory_manager>& memory_manager)
{
  std::lock_guard<std::recursive_mutex> lock(mutex());
  const std::string configuration_path = replace_extension(path, ".locb");
  configuration_ = naming_file(configuration_path, [&] {
    auto stream = std::make_shared<Plain_file>();
    stream->initialize(configuration_path);
    return std::make_shared<Halvenn_configuration>(stream, properties);
  });

  std::shared_ptr<Data_manager_impl> data_manager;
  if (configuration_->requires_data()) {
    Data_manager_impl::Parameters parameters;
    const auto& fields = configuration_->mapping_schema().datasource_fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
      parameters.field_positions[fields[i].name] = static_cast<std::uint32_t>(i);
    parameters.path = replace_extension(path, ".lox");
    configuration_->get_dictionaries_search_modes(parameters.search_modes);
    configuration_->get_dictionaries_word_separators(parameters.word_separators);
    parameters.managed_dictionaries = !settings.preload_dictionaries;
    parameters.cache_relations = settings.cache_relations;
    parameters.exclude_redundant_relations = settings.exclude_redundant_relations;
    std::shared_ptr<Memory_manager> budget = memory_manager;
    if (!budget) {
      budget = std::make_shared<Memory_manager_impl>();
      budget->set_memory_size(settings.memory_limit);
    }
    parameters.memory_manager = budget;
    data_manager = std::make_shared<Data_manager_impl>();
    naming_file(parameters.path, [&] { data_manager->initialize(parameters); });
    for (Output_field& f : configuration_->mapping_schema().output_fields)
      if (f.type == 0 && f.source_field >= 0)
        f.type = static_cast<std::uint8_t>(
            data_manager->get_field_type(static_cast<std::uint32_t>(f.source_field)));
  }
  parser_ = std::make_shared<Parser>(configuration_, data_manager);
  finish_opening_();
}

Halvenn_locator::Halvenn_locator(std::shared_ptr<Halvenn_configuration> configuration,
                                 std::shared_ptr<Address_search> search)
    : parser_(std::move(search)), configuration_(std::move(configuration))
{
  std::lock_guard<std::recursive_mutex> lock(mutex());
  if (!configuration_ || !parser_)
    throw Common::Internal_error_exception("", Common::component_geocoding);
  finish_opening_();
}

Halvenn_locator::~Halvenn_locator() = default;

void Halvenn_locator::finish_opening_()
{
  const std::shared_ptr<Geometry::Spatial_reference> reference = parser_->get_spatial_reference();
  if (!reference)
    throw Unsupported_spatial_reference_exception("", Common::component_geocoding);
  const Halvenn_configuration& config = *configuration_;
  if (config.has_single_line_input())
    single_line_field_ = std::make_shared<Field>(field_of(config.single_line_input()));
  for (const Field_impl& input : config.address_inputs())
    address_fields_.push_back(field_of(input));

  const Property_set& properties = *config.properties();
  get_property<bool>(properties, "supportsIntersections", false, supports_intersections_);
  const auto& outputs = config.mapping_schema().output_fields;
  append_candidate_fields(outputs, candidate_fields_, std::string(), nullptr);
  if (supports_intersections_) {
    append_candidate_fields(outputs, intersection_candidate_fields_, std::string(), computed_field);
    append_candidate_fields(outputs, intersection_candidate_fields_, "1", datasource_field);
    append_candidate_fields(outputs, intersection_candidate_fields_, "2", datasource_field);
  }

  get_property<double>(properties, "MinimumMatchScore", 90.0, min_match_score_);
  get_property<double>(properties, "MinimumCandidateScore", 10.0, min_candidate_score_);
  get_property<bool>(properties, "ExactPresearch", false, exact_presearch_);
  double side_offset = 20.0;
  get_property<double>(properties, "SideOffset", 20.0, side_offset);
  const Unit_type units = read_unit_property(properties, "SideOffsetUnits", Unit_type::feet);
  side_offset_ = get_distance_in_units(reference, units, side_offset);
  get_property<std::string>(properties, "Description", std::string(), description_);
}

std::shared_ptr<Geometry::Spatial_reference> Halvenn_locator::get_spatial_reference() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex());
  return parser_ ? parser_->get_spatial_reference() : nullptr;
}

void Halvenn_locator::geocode_address(const Address& address, bool min_match_score,
                                      bool search_option,
                                      const std::vector<std::string>* output_fields,
                                      const std::shared_ptr<Geometry::Envelope>& search_extent,
                                      const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                                      std::vector<Address_candidate>& candidates)
{
  std::lock_guard<std::recursive_mutex> lock(mutex());
  // The caller's previous answer is released only when this one is
  // converted: its many small blocks, freed before the large ones of the
  // projection below, would make the allocator sort them all first and then
  // serve the new answer from the slow bins. Until then, any failure still
  // leaves the caller with no candidates.
  struct Empty_on_failure {
    std::vector<Address_candidate>& candidates;
    bool converting = false;
    ~Empty_on_failure()
    {
      if (!converting)
        candidates.clear();
    }
  } answer{candidates};
  if (address.empty())
    throw Required_field_missing_exception("", Common::component_geocoding);
  Geometry_reprojector reprojector;
  reprojector.initialize(parser_->get_spatial_reference(), output_sr);
  std::shared_ptr<Geometry::Envelope> extent;
  if (search_extent) {
    // A projected envelope may come back as another shape: the search
    // takes its envelope.
    const std::shared_ptr<Geometry::Geometry> projected = reprojector.to_internal(search_extent);
    extent = std::dynamic_pointer_cast<Geometry::Envelope>(projected);
    if (!extent && projected) {
      extent = std::make_shared<Geometry::Envelope>();
      projected->query_envelope(*extent);
    }
  }

  // The working lists are emptied however the request ends.
  struct Empty_lists {
    Halvenn_locator& l;
    ~Empty_lists()
    {
      l.found_.clear();
      l.kept_.clear();
      l.locations_.clear();
    }
  } empty{*this};
  Candidate_list& found = found_;
  parser_->find_address(address, search_option, exact_presearch_, extent, found);
  if (exact_presearch_ && (found.empty() || found.front()->get_score() < 1.0)) {
    found.clear();
    parser_->find_address(address, search_option, false, extent, found);
  }

  const double threshold = min_match_score ? min_match_score_ : min_candidate_score_;
  Candidate_conversion conversion(configuration_->mapping_schema().record_base,
                                  configuration_->mapping_schema().output_fields, output_fields,
                                  search_option, reprojector);
  // The locations first, so that points are projected in one pass; a
  // candidate without a geometry fails after those before it are added.
  std::vector<Candidate*>& kept = kept_;
  std::vector<std::shared_ptr<Geometry::Geometry>>& locations = locations_;
  std::exception_ptr failed;
  for (const std::shared_ptr<Candidate>& candidate : found) {
    if (candidate->get_score() * 100.0 < threshold)
      continue;
    try {
      locations.push_back(candidate->get_geometry_copy());
    } catch (...) {
      failed = std::current_exception();
      break;
    }
    kept.push_back(candidate.get());
  }
  const bool projected =
      reprojector.projects() && reprojector.points_to_client(locations, coordinates_);
  answer.converting = true;
  candidates.clear();
  candidates.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    Address_candidate converted;
    conversion.convert(*kept[i], std::move(locations[i]), converted, projected);
    candidates.push_back(std::move(converted));
  }
  if (failed)
    std::rethrow_exception(failed);
}

void Halvenn_locator::reverse_geocode(const Geometry::Point& location, double distance,
                                      bool intersection,
                                      const std::vector<std::string>* output_fields,
                                      const std::shared_ptr<Geometry::Spatial_reference>& output_sr,
                                      std::vector<Address_candidate>& candidates)
{
  std::lock_guard<std::recursive_mutex> lock(mutex());
  candidates.clear();
  if (intersection && !supports_intersections_)
    throw Intersections_not_supported_exception("", Common::component_geocoding);
  if (location.is_empty() || !(distance > 0.0))
    return;
  const std::shared_ptr<Geometry::Spatial_reference> reference = parser_->get_spatial_reference();
  const double within = get_distance_in_units(reference, Unit_type::meters, distance);
  Geometry_reprojector reprojector;
  reprojector.initialize(reference, output_sr);
  const std::shared_ptr<Geometry::Geometry> projected =
      reprojector.to_internal(std::make_shared<Geometry::Point>(location));
  const auto* point = dynamic_cast<const Geometry::Point*>(projected.get());
  if (point == nullptr || point->is_empty())
    return;

  const std::string mode = intersection ? "Intersection" : "Address";
  Candidate_list found;
  parser_->find_location(*point, within + side_offset_, within, mode, found);
  const auto& modes = configuration_->mapping_schema().reverse_geocodings;
  const auto entry = modes.find(mode);
  if (entry == modes.end())
    throw Invalid_locator_properties_exception("", Common::component_geocoding);
  Candidate_conversion conversion(configuration_->mapping_schema().record_base,
                                  entry->second.output_fields, output_fields, true, reprojector);
  for (const std::shared_ptr<Candidate>& candidate : found) {
    std::shared_ptr<Geometry::Geometry> geometry = candidate->get_geometry_copy();
    Address_candidate converted;
    conversion.convert(*candidate, std::move(geometry), converted);
    converted.score = 100.0;
    candidates.push_back(std::move(converted));
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
