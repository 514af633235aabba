// What a graphics layer asks of the container that keeps and draws its
// graphics. Ids are 32-bit and come from one counter for the whole process
// (first id 1), so an id names one graphic whichever container holds it
// and a valid id is never 0 or negative. Operations on an id the container
// does not hold throw Common::Not_found_exception.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qt_api/internal/container_graphic.h"
#include "map_renderer/graphics_pipeline/graphics_container.h"
#include "map_renderer/hit_testable.h"

namespace Wexo_ostrel {
namespace Geometry {
class Envelope_2D;
class Multi_path;
} // namespace Geometry
namespace Map_renderer {
class Layer;
class Renderer;
class Spatial_reference;
} // namespace Map_renderer
} // namespace Wexo_ostrel

namespace Gavlin {

class Graphics_container {
public:
  using Graphic_ptr = std::shared_ptr<Container_graphic>;
  using Hit_callback = std::function<void(const std::vector<std::int64_t>& ids)>;

  virtual ~Graphics_container() = default;

  // The next id of the process; every container draws from it, the core
  // layers' included, so that ids of both rendering modes never meet.
  static int next_graphic_id() { return core_graphic_ids().fetch_add(1); }
  // Reserves count consecutive ids and answers the first.
  static int reserve_graphic_ids(int count) { return core_graphic_ids().fetch_add(count); }
  static std::atomic<std::int32_t>& core_graphic_ids()
  {
    return Wexo_ostrel::Map_renderer::Graphics_container::ms_graphic_id;
  }

  // The layer the map holds for this container.
  virtual std::shared_ptr<Wexo_ostrel::Map_renderer::Layer> core_layer() const = 0;
  // Each may be null.
  virtual void initialize(const std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>& sr,
                          const std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>>* supported,
                          const Wexo_ostrel::Geometry::Envelope_2D* extent) = 0;

  // The renderer that picks the graphics' symbols; null when none.
  virtual void set_renderer(const std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer>& renderer) = 0;
  virtual std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> renderer() const = 0;
  virtual bool has_renderer() const = 0;

  // Redraw pacing of the canvas kind, in seconds; the GPU kind has none.
  virtual void set_redraw_pacing(double /*first_seconds*/, double /*second_seconds*/) {}

  // −1 for a null graphic.
  virtual int add_graphic(const Graphic_ptr& graphic) = 0;
  // One batch: consecutive ids in batch order; first and last are −1 for
  // an empty batch.
  virtual void add_graphics(const std::vector<Graphic_ptr>& graphics, int& first_id, int& last_id) = 0;
  virtual int graphics_count() const = 0;
  // Ascending.
  virtual std::vector<int> get_graphics_ids() const = 0;
  virtual Graphic_ptr graphic(int id) const = 0;
  // A graphic the engine put into the core layer itself (a message
  // processor draws so), read as it is now into a record kept per id; null
  // when the core layer holds no such graphic. The record is the engine's
  // picture of its graphic: changing it draws nothing.
  virtual Graphic_ptr engine_graphic(int /*id*/) const { return nullptr; }
  virtual void replace_graphic(int id, const Graphic_ptr& graphic) = 0;
  virtual void remove_graphic(int id) = 0;
  // Unknown ids are skipped.
  virtual void remove_graphics(const std::vector<int>& ids) = 0;
  virtual void remove_all_graphics() = 0;

  virtual bool is_graphic_visible(int id) const = 0;
  virtual void set_graphic_visibility(int id, bool visible) = 0;
  virtual int graphic_draw_index(int id) const = 0;
  virtual void set_graphic_draw_index(int id, int index) = 0;
  // Empty when the container holds no graphic.
  virtual std::optional<int> highest_draw_index_in_use() const = 0;
  virtual std::optional<int> lowest_draw_index_in_use() const = 0;

  virtual std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> selection_symbol() const = 0;
  virtual void set_selection_symbol(const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& symbol) = 0;
  virtual bool is_graphic_selected(int id) const = 0;
  virtual void select_graphic(int id, bool selected) = 0;
  virtual void select_graphics(const std::vector<int>& ids, bool selected) = 0;
  virtual std::vector<int> get_selected_graphic_ids() const = 0;
  virtual void un_select_all_graphics() = 0;

  virtual void move_graphic(int id, double x, double y) = 0;
  virtual void set_attribute(int id, const std::string& name, const Wexo_ostrel::Map_renderer::Variant& value) = 0;
  virtual Container_graphic::Attributes get_attributes(int id) const = 0;
  virtual bool has_attribute(int id, const std::string& name) const = 0;
  virtual void remove_attribute(int id, const std::string& name) = 0;
  virtual void remove_attributes(int id, const std::set<std::string>& names) = 0;
  virtual std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> query_symbol(int id) const = 0;
  virtual void set_symbol(int id, const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& symbol) = 0;
  virtual std::shared_ptr<Wexo_ostrel::Geometry::Geometry> get_geometry(int id) const = 0;
  virtual void set_geometry(int id, const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& geometry) = 0;

  // Asynchronous containers answer through the callback later, others at
  // once; either way the callback runs once unless the test throws.
  virtual bool hit_test_is_asynchronous() const = 0;
  virtual void hit_test(const std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>& area, unsigned max_results,
                        Hit_callback callback) = 0;

  // Marker rotation about the origin (0) or the centre (1).
  virtual int marker_anchor_mode() const = 0;
  virtual void set_marker_anchor_mode(int mode) = 0;

private:
  // No longer counted: kept until the GPU kind's store drops its definition.
  static std::atomic<int> ms_graphic_id;
};

} // namespace Gavlin
