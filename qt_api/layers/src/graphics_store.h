// The graphics container of the dynamic graphics layers: it keeps the
// records by id under one lock and hands each record to a core GPU graphics
// layer, which the map holds and draws. The core layer takes the records'
// changes (the container's and those made on a record directly) before each
// frame. Hit tests run on the records. Batches take their ids in one
// reservation and one locked insert.
#pragma once

#include <map>
#include <mutex>

#include "graphics_container.h"
#include "map_renderer/layer.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Graphics_layer;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Graphics_core_mirror;

class Graphics_store : public Graphics_container {
public:
  // Over a GPU graphics layer; asynchronous hit tests as that layer's, or
  // synchronous ones (the test containers' choice).
  Graphics_store(std::shared_ptr<Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status_callback> callback,
                 bool asynchronous_hit_tests);

  std::shared_ptr<Wexo_ostrel::Map_renderer::Layer> core_layer() const override;
  void initialize(const std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>& sr,
                  const std::vector<std::shared_ptr<Wexo_ostrel::Map_renderer::Spatial_reference>>* supported,
                  const Wexo_ostrel::Geometry::Envelope_2D* extent) override;

  void set_renderer(const std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer>& renderer) override;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> renderer() const override;
  bool has_renderer() const override;

  int add_graphic(const Graphic_ptr& graphic) override;
  void add_graphics(const std::vector<Graphic_ptr>& graphics, int& first_id, int& last_id) override;
  int graphics_count() const override;
  std::vector<int> get_graphics_ids() const override;
  Graphic_ptr graphic(int id) const override;
  Graphic_ptr engine_graphic(int id) const override;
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

  bool hit_test_is_asynchronous() const override { return asynchronous_hit_tests_; }
  void hit_test(const std::shared_ptr<Wexo_ostrel::Geometry::Multi_path>& area, unsigned max_results,
                Hit_callback callback) override;

  int marker_anchor_mode() const override;
  void set_marker_anchor_mode(int mode) override;

  // The graphics in the order they are drawn: lowest draw index first,
  // then by id.
  std::vector<Graphic_ptr> drawing_order() const;

protected:
  // For kinds that bring their own core layer.
  explicit Graphics_store(bool asynchronous_hit_tests);
  // Called after every change the container makes to what is drawn.
  virtual void graphics_changed_() {}

private:
  class Change_notice;
  // Throws Not_found_exception for an unknown id.
  Graphic_ptr find_(int id) const;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Graphics_layer> core_;
  // Null for kinds with a core layer of their own.
  std::shared_ptr<Graphics_core_mirror> mirror_;
  const bool asynchronous_hit_tests_;
  mutable std::mutex mutex_;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Renderer> renderer_;
  std::map<int, Graphic_ptr> graphics_;
  // The records of engine_graphic, refreshed at each call.
  mutable std::map<int, Graphic_ptr> engine_records_;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Symbol> selection_symbol_;
  int marker_anchor_mode_ = 0;
};

} // namespace Gavlin
