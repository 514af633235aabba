// The graphics container of the static rendering mode: the records go to
// the core's canvas graphics layer, which keeps and draws them on the CPU
// and hit-tests them. Each record has a core graphic of its own; the store
// watches the records, so that what the application edits through its
// Graphic reaches the core graphic, and the core layer redraws what
// changed. Hit tests answer at once against the map's current view.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "graphics_container.h"
#include "map_renderer/layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Canvas_layer;
class Graphic_2D;
class Graphics_canvas_layer;
} // namespace Map_renderer
} // namespace Wexo_ostrel

namespace Gavlin {

class Graphics_canvas_store : public Graphics_container {
public:
  explicit Graphics_canvas_store(
      std::shared_ptr<Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status_callback> callback);
  ~Graphics_canvas_store() override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Layer> core_layer() const override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Canvas_layer> canvas_layer() const;
  void initialize(const std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>& sr,
                  const std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>>* supported,
                  const Wexo_ostrel::Geometry::Envelope_2D* extent) override;
  void set_redraw_pacing(double first_seconds, double second_seconds) override;

  void set_renderer(const std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer>& renderer) override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> renderer() const override;
  bool has_renderer() const override;

  int add_graphic(const Graphic_ptr& graphic) override;
  void add_graphics(const std::vector<Graphic_ptr>& graphics, int& first_id, int& last_id) override;
  int graphics_count() const override;
  std::vector<int> get_graphics_ids() const override;
  Graphic_ptr graphic(int id) const override;
  void replace_graphic(int id, const Graphic_ptr& graphic) override;
  void remove_graphic(int id) override;
  void remove_graphics(const std::vector<int>& ids) override;
  void remove_all_graphics() override;

  bool is_graphic_visible(int id) const override;
  void set_graphic_visibility(int id, bool visible) override;
  int graphic_draw_index(int id) const override;
  void set_graphic_draw_index(int id, int index) override;
  std::optional<int> highest_draw_index_in_use() const override;
  std::optional<int> lowest_draw_index_in_use() const override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> selection_symbol() const override;
  void set_selection_symbol(const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& symbol) override;
  bool is_graphic_selected(int id) const override;
  void select_graphic(int id, bool selected) override;
  void select_graphics(const std::vector<int>& ids, bool selected) override;
  std::vector<int> get_selected_graphic_ids() const override;
  void un_select_all_graphics() override;

  void move_graphic(int id, double x, double y) override;
  void set_attribute(int id, const std::string& name, const Wexo_ostrel::Map_renderer::Variant& value) override;
  Container_graphic::Attributes get_attributes(int id) const override;
  bool has_attribute(int id, const std::string& name) const override;
  void remove_attribute(int id, const std::string& name) override;
  void remove_attributes(int id, const std::set<std::string>& names) override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> query_symbol(int id) const override;
  void set_symbol(int id, const std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol>& symbol) override;
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> get_geometry(int id) const override;
  void set_geometry(int id, const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& geometry) override;

  bool hit_test_is_asynchronous() const override { return false; }
  // An unbound layer finds nothing.
  void hit_test(const std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>& area, unsigned max_results,
                Hit_callback callback) override;

  int marker_anchor_mode() const override;
  void set_marker_anchor_mode(int mode) override;

private:
  class Watch;
  struct Entry {
    Graphic_ptr record;
    std::shared_ptr<Wexo_ostrel::Map_renderer::Graphic_2D> core;
  };

  // Throws Not_found_exception for an unknown id.
  Graphic_ptr find_(int id) const;
  // A core graphic with the record's state.
  static std::shared_ptr<Wexo_ostrel::Map_renderer::Graphic_2D> core_graphic_of(const Container_graphic& record);
  // Brings the core layer's graphic in step with the record.
  void sync_(Container_graphic& record);
  void forget_(int id);

  std::shared_ptr<Wexo_ostrel::Map_renderer::Graphics_canvas_layer> core_;
  // Its mutex serialises the changes, so that the core sees the records'
  // changes in the order they were made; held across the core's calls.
  std::shared_ptr<Watch> watch_;
  std::map<int, Entry> graphics_;
  int marker_anchor_mode_ = 0;
};

} // namespace Gavlin
