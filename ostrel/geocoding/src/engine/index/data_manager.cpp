// Opening a locator index whole: the field table first, then every item
// in listing order by its extension, then the internal dictionaries wired
// to their main dictionaries. A failure ends the opening at once; the
// caller discards the half-loaded manager.
#include "engine/index/data_manager.h"

#include "geocoding/geocode_exceptions.h"

#include <algorithm>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Turns each item of a compound index into an object chosen by its extension and keeps it in the
// list its getter indexes, so listing order decides the numbers callers use. field_map_ is filled
// first, because the items' own field numbers are resolved with it. When an item is refused with
// an empty message, initialize adds the item's name. Words and standardisation dictionaries stay
// in a list of their own and are attached at the end to the main dictionary of their field.
[[noreturn]] void malformed()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

// The items every listing walk sees: not storages, in listing order.
std::vector<std::string> list_items(Stream_factory& factory)
{
  std::vector<std::string> names;
  bool is_storage = false;
  std::string name;
  for (bool more = factory.get_first(&is_storage, nullptr, &name); more;
       more = factory.get_next(&is_storage, nullptr, &name))
    if (!is_storage)
      names.push_back(name);
  return names;
}

} // namespace

std::string item_extension(const std::string& name)
{
  const std::size_t dot = name.rfind('.');
  // The last dot counts only inside the file name: "a.b/street" has no extension, while
  // "a.b/street.ggd" gives ".GGD".
  if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos)
    return std::string();
  std::string extension = name.substr(dot);
  for (char& c : extension)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return extension;
}

void Data_manager_impl::initialize(const Parameters& parameters)
{
  if (initialized_)
    throw std::invalid_argument("Data manager is already initialized");
  if (!parameters.memory_manager)
    throw std::invalid_argument("Memory manager is not set");
  parameters_ = parameters;
  stream_factory_ = Stream_factory::open_stream_factory(parameters_.path);
  if (!stream_factory_ || !stream_factory_->is_open())
    throw Common::File_not_found_exception("", Common::component_geocoding);
  load_fields_info(stream_factory_, parameters_.field_positions, field_map_, field_types_);
  if (field_map_.empty())
    malformed();
  const std::vector<std::string> names = list_items(*stream_factory_);
  // Leaving out an item shifts the numbers of the relationships or level 2 dictionaries listed
  // after it.
  const std::set<std::string> excluded =
      parameters_.exclude_redundant_relations ? excluded_items_(names) : std::set<std::string>();
  for (const std::string& name : names) {
    if (excluded.count(name) != 0)
      continue;
    try {
      load_item_(name);
    } catch (const Unsupported_file_format_exception& e) {
      // Which of the index's items is damaged.
      if (e.message()[0] != '\0')
        throw;
      throw Unsupported_file_format_exception("its item " + name + " cannot be read",
                                              Common::component_geocoding);
    }
  }
  // Waits for the whole listing, since an internal dictionary may be listed before its main
  // dictionary or its relationship.
  attach_internal_dictionaries_();
  initialized_ = true;
}

// Finds the relationships and level 2 dictionaries whose fields all occur in a larger item of
// either kind.
std::set<std::string> Data_manager_impl::excluded_items_(const std::vector<std::string>& names)
{
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> kept;
  for (const std::string& name : names) {
    const std::string extension = item_extension(name);
    if (extension != ".REL" && extension != ".L2D")
      continue;
    auto file = stream_factory_->open_file(name);
    if (!file)
      continue;
    Bit_stream stream(file);
    std::vector<std::uint32_t> fields;
    if (extension == ".REL")
      Relationship_impl::get_fields(stream, field_map_, fields);
    else
      Dictionary_l2_impl::get_fields(stream, field_map_, fields);
    // An empty set is part of every other one, so without this an item that yields no fields would
    // be dropped beside any item that has some.
    if (fields.empty())
      continue;
    std::sort(fields.begin(), fields.end());
    kept.emplace_back(name, std::move(fields));
  }
  std::set<std::string> excluded;
  for (const auto& a : kept) {
    for (const auto& b : kept) {
      // {1, 2} goes when {1, 2, 3} exists, but two equal sets both stay, since neither may drop
      // the other. Of {1}, {1, 2} and {1, 2, 3} only the largest is kept.
      if (b.second != a.second &&
          std::includes(b.second.begin(), b.second.end(), a.second.begin(), a.second.end())) {
        excluded.insert(a.first);
        break;
      }
    }
  }
  return excluded;
}

void Data_manager_impl::load_item_(const std::string& name)
{
  const std::string extension = item_extension(name);
  auto file = stream_factory_->open_file(name);
  // An item that cannot be opened is skipped without an error, as is one whose extension matches
  // no branch below.
  if (!file)
    return;
  auto stream = std::make_shared<Bit_stream>(file);
  std::shared_ptr<Memory_consumer> consumer;
  if (extension == ".GGD" || extension == ".GGW" || extension == ".STD") {
    // The extensions pair up: .GGW dictionaries belong with .WDR relationships and .STD with .STR,
    // through the shared type that attach_internal_dictionaries_ compares.
    const Dictionary_type type = extension == ".GGD" ? main : extension == ".GGW" ? words : stan;
    // The cast gives null when the dictionary is not a memory consumer; it is then kept but not
    // entered in the budget.
    consumer = std::dynamic_pointer_cast<Memory_consumer>(load_dictionary_(stream, type));
  } else if (extension == ".REL" || extension == ".WDR" || extension == ".STR") {
    const Dictionary_type type = extension == ".REL" ? main : extension == ".WDR" ? words : stan;
    consumer = load_relationship_(stream, type);
  } else if (extension == ".REV") {
    auto reverse = std::make_shared<Relationship_reverse_impl>();
    reverse->initialize(stream, field_map_);
    relationships_reverse_.push_back(reverse);
    consumer = reverse;
  } else if (extension == ".SHS") {
    auto storage = std::make_shared<Geometry_storage_impl>();
    storage->initialize(stream, field_map_);
    geometry_storages_.push_back(storage);
    consumer = storage;
  } else if (extension == ".L2D") {
    auto l2 = std::make_shared<Dictionary_l2_impl>();
    l2->initialize(stream, field_map_, parameters_.cache_relations);
    dictionaries_l2_.push_back(l2);
    consumer = l2;
  } else if (extension == ".BOUNDS") {
    load_boundary_info_(*stream);
  }
  if (consumer)
    parameters_.memory_manager->add_memory_consumer(name, consumer);
}

std::shared_ptr<Dictionary>
Data_manager_impl::load_dictionary_(const std::shared_ptr<Bit_stream>& stream, Dictionary_type type)
{
  stream->skip_bits(32);
  const std::uint32_t field = stream->read_uint32();
  // The number comes from the item and indexes field_map_, so it is checked first. From here on
  // the mapped position, not the number in the file, identifies the field.
  if (field >= field_map_.size())
    malformed();
  const std::uint32_t position = field_map_[field];
  // Both settings lists may be shorter than the field table: with 3 entries in each, position 5
  // gets the mode none and, further down, a space as its separator.
  const auto mode = position < parameters_.search_modes.size() ? parameters_.search_modes[position]
                                                               : Parameters::none;
  auto tree = std::make_shared<Dictionary_tree>();
  tree->initialize(stream, !parameters_.managed_dictionaries);
  auto dictionary = std::make_shared<Dictionary_impl>();
  dictionary->initialize(tree, position, nullptr);
  dictionary->digits_only = mode == Parameters::digits_only;
  dictionary->skip_leading_zeros = mode == Parameters::skip_leading_zeros;
  if (type == main) {
    dictionaries_.push_back(dictionary);
  } else {
    std::wstring separators = position < parameters_.word_separators.size()
                                  ? parameters_.word_separators[position]
                                  : std::wstring();
    if (separators.empty())
      separators = L" ";
    internal_dictionaries_.push_back({dictionary, type, separators});
  }
  return dictionary;
}

std::shared_ptr<Relationship_impl>
Data_manager_impl::load_relationship_(const std::shared_ptr<Bit_stream>& stream,
                                      Dictionary_type type)
{
  auto relationship = std::make_shared<Relationship_impl>();
  relationship->initialize(stream, field_map_);
  // Internal relationships keep their type, since a field's words and standardisation
  // relationships can start with the same field and only the type tells them apart.
  if (type == main)
    relationships_.push_back(relationship);
  else
    internal_relationships_.emplace_back(relationship, type);
  return relationship;
}

void Data_manager_impl::load_boundary_info_(Bit_stream& stream)
{
  stream.skip_bits(64);
  double v[8];
  for (double& value : v)
    value = stream.read_float64();
  auto envelope = std::make_shared<Envelope>();
  // The first four values are not in argument order: the second and third change places. Counting
  // from 0, values 4 and 5 then bound z, and 6 and 7 bound m.
  envelope->set_coords(v[0], v[2], v[1], v[3]);
  envelope->set_interval(Geometry::Vertex_description::enum_z, 0, v[4], v[5]);
  envelope->set_interval(Geometry::Vertex_description::enum_m, 0, v[6], v[7]);
  boundary_ = envelope;
}

void Data_manager_impl::attach_internal_dictionaries_()
{
  // Equal counts do not prove that the pairs match, so each dictionary is still looked up.
  // Excluded items cannot upset the count, as excluded_items_ considers only .REL and .L2D.
  if (internal_relationships_.size() != internal_dictionaries_.size())
    throw std::runtime_error(
        "Internal relationships number does not match number of internal dictionaries");
  for (const Dictionary_info& info : internal_dictionaries_) {
    const std::uint32_t id = info.dictionary->get_field_id();
    std::shared_ptr<Relationship> relationship;
    for (const auto& r : internal_relationships_) {
      // The field count is tested before get_field(0) is asked. The first match in listing order
      // wins.
      if (r.second == info.type && r.first->num_fields() > 0 && r.first->get_field(0) == id) {
        relationship = r.first;
        break;
      }
    }
    if (!relationship)
      throw std::runtime_error("Internal dictionary does not have matching internal relationship");
    std::shared_ptr<Dictionary> main_dictionary;
    for (const auto& d : dictionaries_) {
      if (d->get_field_id() == id) {
        main_dictionary = d;
        break;
      }
    }
    if (!main_dictionary)
      throw std::runtime_error("Internal dictionary/relationship does not match any L1 dictionary");
    if (info.type == words)
      main_dictionary->set_words_dictionary(info.dictionary, info.word_separators, relationship);
    else
      main_dictionary->set_stan_dictionary(info.dictionary, relationship);
  }
}

void Data_manager_impl::preload_dictionaries()
{
  for (const auto& d : dictionaries_)
    d->preload_tree();
  // These are not in dictionaries_, so they need their own pass.
  for (const auto& d : internal_dictionaries_)
    d.dictionary->preload_tree();
}

Value_type Data_manager_impl::get_field_type(std::uint32_t field_position)
{
  return field_types_.get_field_type(field_position);
}

std::shared_ptr<Relationship_reverse>
Data_manager_impl::get_relationship_reverse(std::uint32_t index)
{
  if (index >= relationships_reverse_.size())
    throw std::out_of_range("Relationship index is out of range");
  return relationships_reverse_[index];
}

std::shared_ptr<Envelope> Data_manager_impl::get_envelope()
{
  // A storage takes precedence over the .BOUNDS item wherever either is listed, and with several
  // storages only the first one's envelope is given, not their union.
  if (!geometry_storages_.empty())
    return geometry_storages_.front()->get_envelope();
  return boundary_;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
