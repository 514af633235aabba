// The military processor's set-up: opening the dictionary, reading the
// message-type catalogue from the dictionary folder, the default spatial
// reference taken from the map, and the layers of each type. A type's
// layers are made on first use and placed so that the group keeps its area
// layers below its line layers, and both below the point layers.
#include "map_renderer/military_message_names.h"

#include <filesystem>
#include <system_error>

#include "common/exception.h"
#include "common/file_stream.h"
#include "common/json_parser.h"
#include "common/runtime_environment.h"
#include "map_renderer/graphics_layer.h"
#include "map_renderer/graphics_pipeline/dictionary_adapter.h"
#include "map_renderer/graphics_pipeline/dictionary_renderer.h"
#include "map_renderer/group_layer_2d.h"
#include "map_renderer/map.h"
#include "map_renderer/renderer.h"
#include "platform/system_log.h"
#include "text_case.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::uint32_t component = Common::component_map_renderer;

bool has_bits(Geometry_type type, Geometry_type bits)
{
  return (static_cast<std::uint32_t>(type) & static_cast<std::uint32_t>(bits)) != 0;
}

std::string read_whole_file(const std::string& path, bool& opened)
{
  Common::File_stream file(path, Common::File_stream::mode_read);
  opened = file.is_open();
  std::string text;
  if (!opened)
    return text;
  text.resize(static_cast<std::size_t>(file.length()));
  std::size_t done = 0;
  while (done < text.size()) {
    const int got = file.read_data(&text[done], static_cast<int>(text.size() - done));
    if (got <= 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

// The text of a string value, nothing for null (and for other scalars
// their JSON text, as the parser gives it).
void take_text(Common::JSON_parser& parser, std::string& field)
{
  const auto token = parser.current_token();
  if (token == Common::JSON_parser::value_null)
    return;
  if (token == Common::JSON_parser::start_object || token == Common::JSON_parser::start_array) {
    parser.skip_children();
    return;
  }
  field = parser.current_string();
}

} // namespace

std::shared_ptr<Military_message_processor> Military_message_processor::create(
    const std::shared_ptr<Add_graphics_layer_request_callback>& add_layer,
    const std::shared_ptr<Update_graphic_request_callback>& update,
    const std::shared_ptr<Group_layer>& group_layer, const std::string& dictionary_path,
    Processor_type type, double scale_factor)
{
  if (!group_layer)
    throw Common::Null_ptr_exception("Group_layer is NULL", component);
  if (!(scale_factor >= 0.1 && scale_factor <= 10.0))
    throw Common::Out_of_range_exception("Global scale factor value out of range", component);
  const std::string dictionary_type = type == App_6b ? "app6b" : "mil2525c";
  std::string path = dictionary_path;
  if (path.empty()) {
    // Without a folder of the runtime's the name alone would be a path
    // relative to whatever the working folder is.
    const auto environment = Common::Runtime_environment::query_instance();
    const std::string folder =
        environment ? environment->default_symbol_dictionary_path() : std::string();
    if (!folder.empty())
      path = Common::File_stream::combine_path(folder, dictionary_type);
  }
  if (path.empty())
    throw Common::Not_found_exception(
        "Bad military resource path - resource and install path are empty", component);
  std::error_code error;
  if (!std::filesystem::exists(path, error) || error)
    throw Common::File_not_found_exception(std::string("Bad Military resource path: ") + path,
                                           component);
  auto dictionary = Dictionary_adapter::create(dictionary_type, path);
  if (!dictionary)
    throw Common::Internal_error_exception("Failed to create_ military symbol dictionary",
                                           component);

  Military_message_processor_data data;
  data.group_layer = group_layer;
  data.add_layer_callback = add_layer;
  data.update_callback = update;
  data.dictionary = std::move(dictionary);
  data.dictionary_path = path;
  data.processor_type = type;
  data.scale_factor = scale_factor;
  return std::make_shared<Military_message_processor>(Private_key{}, data);
}

Military_message_processor::Military_message_processor(Private_key,
                                                       const Military_message_processor_data& data)
    : Message_processor(data.group_layer, data.add_layer_callback, data.update_callback,
                        data.processor_type),
      m_group_2d(dynamic_cast<Group_layer_2D*>(data.group_layer.get())), m_data(data)
{
  if (m_message_types.empty())
    load_message_type_info_files_();
}

Military_message_processor::~Military_message_processor() = default;

void Military_message_processor::get_message_types(std::vector<std::string>& types) const
{
  types.clear();
  for (const auto& entry : m_message_types)
    types.push_back(entry.first);
}

std::shared_ptr<Spatial_reference> Military_message_processor::get_default_spatial_reference()
{
  std::lock_guard<std::mutex> lock(m_message_mutex);
  try_initialize_();
  return Message_processor::get_default_spatial_reference();
}

bool Military_message_processor::load_message_type_info_files_()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_message_types.empty())
    return true;
  const std::filesystem::path folder = std::filesystem::path(
      Common::File_stream::combine_path(m_data.dictionary_path, "messagetypes"));
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    return false;
  std::filesystem::directory_iterator entries(folder, error);
  if (error)
    return true;
  for (const auto& entry : entries) {
    std::error_code entry_error;
    if (!entry.is_regular_file(entry_error) || entry_error)
      continue;
    if (!equal_ignoring_case(entry.path().extension().string(), ".json"))
      continue;
    read_message_info_file_(entry.path().string());
  }
  return true;
}

void Military_message_processor::read_message_info_file_(const std::string& path)
{
  bool opened = false;
  std::string text = read_whole_file(path, opened);
  if (!opened)
    return;
  Message_type_info info;
  // One file that does not read costs its own type only, not the others.
  try {
    Common::JSON_parser parser(text);
    if (parser.next_token() == Common::JSON_parser::start_object) {
      while (parser.next_token() == Common::JSON_parser::field_name) {
        const std::string name = parser.current_string();
        const auto value = parser.next_token();
        if (name == "type") {
          take_text(parser, info.type);
        } else if (name == "layerName") {
          take_text(parser, info.layer_name);
        } else if (name == "renderer" && value == Common::JSON_parser::start_object) {
          const std::size_t start = parser.current_token_start_index();
          parser.skip_children();
          info.renderer_json = text.substr(start, parser.current_token_end_index() - start);
        } else if (value == Common::JSON_parser::start_object ||
                   value == Common::JSON_parser::start_array) {
          parser.skip_children();
        }
      }
    }
  } catch (const Common::Exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel", "Message type file %s skipped: %s %s",
                        path.c_str(), e.what(), e.message());
    return;
  } catch (const std::exception& e) {
    Platform::log_print(Platform::log_error, "Ostrel", "Message type file %s skipped: %s",
                        path.c_str(), e.what());
    return;
  }
  m_message_types[info.type] = std::move(info);
}

bool Military_message_processor::try_initialize_()
{
  if (!m_group_2d)
    return m_initialized;
  const auto map = m_group_2d->map();
  if (!map) {
    m_initialized = false;
    return false;
  }
  if (m_initialized)
    return true;
  if (auto sr = map->spatial_reference()) {
    if (!Message_processor::get_default_spatial_reference())
      set_default_spatial_reference(std::move(sr));
    m_initialized = true;
  }
  return m_initialized;
}

std::shared_ptr<Graphics_layer> Military_message_processor::get_layer_for_(const std::string& type,
                                                                           Geometry_type geometry,
                                                                           bool create)
{
  const auto found = m_message_types.find(type);
  if (found == m_message_types.end())
    return nullptr;
  return get_layer_for_(found->second, geometry, create);
}

std::shared_ptr<Graphics_layer>
Military_message_processor::get_layer_for_(const Message_type_info& info, Geometry_type geometry,
                                           bool create)
{
  const Message_geometry kind = message_geometry(geometry);
  Type_layer& kept = m_type_layers[&info][static_cast<std::size_t>(kind)];
  if (!kept.named) {
    kept.name = layer_name(info.layer_name, kind);
    kept.named = true;
  }
  if (auto layer = kept.layer.lock(); layer && m_group_layer->is_layer_by_name(*layer, kept.name))
    return layer;
  const std::string& name = kept.name;
  const auto child = m_group_layer->get_layer_by_name(name);
  std::shared_ptr<Graphics_layer> layer;
  if (child) {
    if (auto* graphics = as_graphics_layer_(child))
      layer = std::shared_ptr<Graphics_layer>(child, graphics);
  } else if (create) {
    layer = create_layer_(name, geometry, info);
  }
  kept.layer = layer;
  return layer;
}

std::shared_ptr<Graphics_layer>
Military_message_processor::create_layer_(const std::string& name, Geometry_type geometry,
                                          const Message_type_info& info)
{
  const auto children = m_group_layer->get_layers();
  int index = static_cast<int>(children.size());
  const bool line = geometry == geometry_line;
  if (line || geometry == geometry_area) {
    // Just above the topmost layer of a kind drawn below this one, or just
    // below the topmost layer that is not a graphics layer.
    index = 0;
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
      if (children[i]->type() != Layer::Type::graphics) {
        index = i;
        break;
      }
      const auto* graphics = dynamic_cast<const Graphics_layer*>(children[i].get());
      if (!graphics)
        continue;
      const Geometry_type kind = graphics->geometry_type();
      if ((line && has_bits(kind, geometry_line)) || has_bits(kind, geometry_area)) {
        index = i + 1;
        break;
      }
    }
  }
  auto layer = create_graphics_layer_(name, index, info.renderer_json);
  if (!layer)
    return nullptr;
  layer->set_selection_color(0xFFFF00FFu);
  layer->set_geometry_type(geometry);
  // A renderer of the type's is scaled before the layer draws with it.
  auto renderer = layer->renderer();
  const bool made = !renderer && !info.renderer_json.empty();
  if (made)
    renderer = Renderer::create(info.renderer_json);
  if (auto* dictionary = dynamic_cast<Dictionary_renderer*>(renderer.get()))
    dictionary->set_symbol_scale_factor(dictionary->symbol_scale_factor() * m_data.scale_factor);
  if (made && renderer)
    layer->set_renderer(renderer);
  return layer;
}

std::shared_ptr<Graphics_layer>
Military_message_processor::find_layer_containing_(const std::string& type, std::int32_t graphic_id)
{
  if (type.empty())
    return Message_processor::find_layer_containing_(graphic_id);
  for (const Geometry_type geometry : {geometry_point, geometry_line, geometry_area}) {
    auto layer = get_layer_for_(type, geometry, false);
    if (layer && layer->has_graphic(graphic_id))
      return layer;
  }
  return nullptr;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
