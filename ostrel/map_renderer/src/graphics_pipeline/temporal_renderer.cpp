// The temporal renderer: symbol choice per observation, its written JSON
// and its binding to a graphics layer through the engine.
#include "map_renderer/graphics_pipeline/temporal_renderer.h"

#include "map_renderer/layer.h"
#include "map_renderer/temporal_renderer_engine.h"

#include "common/json_writer.h"

#include <cctype>
#include <exception>

namespace Wexo_ostrel {
namespace Map_renderer {

// Picks a symbol for a graphic, writes the renderer's parts as JSON and hooks the renderer to a
// layer. get_symbol starts from the observation renderer, lets a graphic marked as latest take the
// latest renderer's symbol, and otherwise passes the symbol and the graphic's time stamp to the
// ager. Binding builds an engine on the layer and registers a callback made from it with the
// layer's graphics container; unbinding removes that callback. Binding calls shared_from_this, so
// the renderer must already be owned by a shared_ptr, as create and clone arrange.
std::shared_ptr<Temporal_renderer> Temporal_renderer::create()
{
  return std::make_shared<Temporal_renderer>(Private_key{});
}

Temporal_renderer::Temporal_renderer(Private_key) : Renderer(Renderer_type::temporal) {}

// engine_ and callback_ are left out, so a copy starts without a registration on any layer. The
// enable_shared_from_this base is built fresh because the copy gets an owner of its own.
Temporal_renderer::Temporal_renderer(const Temporal_renderer& other)
    : Renderer(other), std::enable_shared_from_this<Temporal_renderer>(),
      observation_renderer_(other.observation_renderer_), latest_renderer_(other.latest_renderer_),
      track_renderer_(other.track_renderer_), ager_(other.ager_),
      track_id_field_(other.track_id_field_), time_stamp_field_(other.time_stamp_field_),
      time_extent_(other.time_extent_)
{
}

// engine_ and callback_ keep their values, so a target that is already bound keeps its own
// registration.
Temporal_renderer& Temporal_renderer::operator=(const Temporal_renderer& other)
{
  if (this != &other) {
    observation_renderer_ = other.observation_renderer_;
    latest_renderer_ = other.latest_renderer_;
    track_renderer_ = other.track_renderer_;
    ager_ = other.ager_;
    track_id_field_ = other.track_id_field_;
    time_stamp_field_ = other.time_stamp_field_;
    time_extent_ = other.time_extent_;
  }
  return *this;
}

Temporal_renderer::~Temporal_renderer() = default;

std::shared_ptr<Renderer> Temporal_renderer::clone() const
{
  return std::make_shared<Temporal_renderer>(*this);
}

std::string Temporal_renderer::to_JSON() const
{
  Common::JSON_string_writer writer;
  writer.start_object();
  // A part whose text is empty is dropped together with its name; a name without a value would
  // break the JSON object.
  const auto add = [&writer](const char* name, const std::string& json) {
    if (json.empty())
      return;
    writer.add_field_name(name);
    writer.add_JSON(json);
  };
  if (ager_)
    add("observationAger", ager_->to_JSON());
  if (latest_renderer_)
    add("latestObservationRenderer", latest_renderer_->to_JSON());
  if (track_renderer_)
    add("trackLinesRenderer", track_renderer_->to_JSON());
  if (observation_renderer_)
    add("renderer", observation_renderer_->to_JSON());
  writer.end_object();
  return writer.get_JSON_string();
}

// Numbers mark when they are not zero, so -1 and 0.5 both count. Text marks only as the word true
// in any letter case; "1" as text does not.
bool Temporal_renderer::is_latest_mark(const Variant& value)
{
  switch (value.type()) {
  case Variant::kind_empty:
    return false;
  case Variant::kind_bool:
    return value.value_as_bool();
  case Variant::kind_string: {
    const std::string& text = value.value_as_const_string_ref();
    static const char truth[] = "TRUE";
    // sizeof counts the closing null, hence 5 - 1 = 4 characters. The equal length also keeps the
    // loop's index inside truth.
    if (text.size() != sizeof truth - 1)
      return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(text[i])) != truth[i])
        return false;
    return true;
  }
  default:
    // Kinds without a number (identifiers, unknown values) mark nothing.
    try {
      return value.value_as_double() != 0;
    } catch (const std::exception&) {
      return false;
    }
  }
}

std::shared_ptr<Symbol>
Temporal_renderer::get_symbol(const std::shared_ptr<Graphic_base>& graphic) const
{
  // Without an observation renderer the graphic's own symbol is the answer, and neither the latest
  // renderer nor the ager is asked.
  std::shared_ptr<Symbol> symbol = graphic ? graphic->symbol() : nullptr;
  if (!observation_renderer_)
    return symbol;
  symbol = observation_renderer_->get_symbol(graphic);
  if (!graphic)
    return symbol;
  // The latest mark wins over ageing: this symbol is returned without passing through the ager.
  if (latest_renderer_ && is_latest_mark(graphic->get_attribute("latest")))
    return latest_renderer_->get_symbol(graphic);
  if (!ager_ || time_stamp_field_.empty())
    return symbol;
  const Variant& stamp = graphic->get_attribute(time_stamp_field_);
  if (stamp.is_empty())
    return symbol;
  std::int64_t time_stamp;
  try {
    time_stamp = static_cast<std::int64_t>(stamp.value_as_uint64());
  } catch (const std::exception&) {
    return symbol;
  }
  // A stamp too large for the signed type turns negative in the cast above, and is left unaged
  // like other negative values.
  if (time_stamp >= 0)
    ager_->interpolate(graphic, symbol, time_extent_, time_stamp);
  return symbol;
}

void Temporal_renderer::on_bind_to_layer(const std::shared_ptr<Layer>& layer)
{
  // A null layer, or one that is no graphics container, gives null here and leaves the present
  // binding untouched.
  auto* container = dynamic_cast<Graphics_container*>(layer.get());
  if (!container)
    return;
  auto engine = Temporal_renderer_engine::create(layer, shared_from_this());
  auto callback = std::make_shared<Temporal_renderer_callback>(engine);
  // Binding the same layer again leaves it one registration.
  if (callback_)
    container->remove_content_changed_callback(callback_);
  engine_ = std::move(engine);
  callback_ = std::move(callback);
  container->add_content_changed_callback(callback_);
  // Only a layer of type graphics gets an update at once; for other containers the engine is not
  // called here.
  if (layer->type() == Layer::Type::graphics)
    engine_->on_temporal_graphics_updated({});
}

void Temporal_renderer::on_unbind_from_layer(const std::shared_ptr<Layer>& layer)
{
  auto* container = dynamic_cast<Graphics_container*>(layer.get());
  if (container && callback_)
    container->remove_content_changed_callback(callback_);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
