// A bare graphics container for the tests of what every container shares
// (ids, the 64-bit forwarding, the callbacks): graphics in a map by id, the
// adds and removes reporting as the layers do, everything else inert.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/exception.h"
#include "map_renderer/graphics_pipeline/graphics_container.h"

namespace Wexo_ostrel {
namespace Map_renderer {
namespace Testing {

// Made to be mixed into a layer class, as Graphics_test_layer does. Adds, removes and the
// visibility setter report through the base class callbacks; the other setters report nothing, so
// a test cannot use them to provoke a notification.
class Test_graphics_container : public Graphics_container {
public:
  ~Test_graphics_container() override = default;

  void initialize(std::shared_ptr<Spatial_reference>,
                  const std::vector<std::shared_ptr<Spatial_reference>>*,
                  const Geometry::Envelope_2D*) override
  {
  }
  void set_renderer(const std::shared_ptr<Renderer>&) override {}
  std::shared_ptr<Renderer> renderer() const override { return nullptr; }
  bool has_renderer() const override { return false; }
  int add_graphic(const std::shared_ptr<Graphic>& graphic) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = take_graphic_id();
    // The id is written to the caller's own graphic, and that same object is stored, so the caller
    // can read the id from it afterwards.
    graphic->set_id(id);
    graphics_[id] = graphic;
    // Reported after the graphic is stored, so its id can already be found. mutex_ is held here
    // and is not recursive: whatever this call reaches must not add to or remove from the same
    // container.
    graphic_added_(id);
    return id;
  }
  void add_graphics(const std::vector<std::shared_ptr<Graphic>>& graphics, int& first_id,
                    int& last_id) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty batch reports nothing and leaves first_id and last_id as the caller set them.
    if (graphics.empty())
      return;
    std::vector<int> ids;
    for (const auto& g : graphics) {
      ids.push_back(take_graphic_id());
      g->set_id(ids.back());
      graphics_[ids.back()] = g;
    }
    // For a batch of three these are the ids of the first and the third graphic; for a batch of
    // one they are equal.
    first_id = ids.front();
    last_id = ids.back();
    // One report for the whole batch, with the ids in the order of the graphics given.
    graphics_added_(ids);
  }
  std::size_t graphics_count() const override { return graphics_.size(); }
  bool has_graphic(int id) const override { return graphics_.count(id) != 0; }
  std::vector<int> get_graphics_ids() const override
  {
    // The map is sorted by key, so the ids come out ascending.
    std::vector<int> ids;
    for (const auto& entry : graphics_)
      ids.push_back(entry.first);
    return ids;
  }
  // Returns a clone, so changes to it do not reach the stored graphic. An unknown id throws
  // std::out_of_range from at(), not the exception that remove_graphic uses.
  std::shared_ptr<Graphic> graphic(int id) const override { return graphics_.at(id)->clone(); }
  // Empty even while graphics are held; get_graphics_ids and graphics_count tell what is there.
  std::vector<std::shared_ptr<Graphic>> get_graphics() const override { return {}; }
  void replace_graphic(int, const std::shared_ptr<Graphic>&) override {}
  void replace_graphics(const std::map<int, std::shared_ptr<Graphic>>&) override {}
  void remove_graphic(int id) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // erase returns the number of entries removed, so 0 means an unknown id. The throw comes
    // before the callback, and no removal is reported for it.
    if (graphics_.erase(id) == 0)
      throw Common::Invalid_argument_exception("Invalid graphic ID!",
                                               Common::component_map_renderer);
    graphic_removed_(id);
  }
  void remove_graphics(const std::vector<int>& ids) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int id : ids)
      graphics_.erase(id);
    // Ids that are not held are skipped without an error, yet the list is reported as given: with
    // 1 and 2 held, removing {2, 9} leaves 1 and reports {2, 9}.
    graphics_removed_(ids);
  }
  void remove_all_graphics() override {}
  bool is_graphic_visible(int) const override { return true; }
  // Stores nothing and does not check the id: it is the way to set off an update report, and
  // is_graphic_visible goes on answering true.
  void set_graphic_visibility(int id, bool) override { graphic_updated_(id); }
  int graphic_draw_index(int) const override { return 0; }
  void set_graphic_draw_index(int, int) override {}
  std::optional<int> highest_draw_index_in_use() const override { return std::nullopt; }
  std::optional<int> lowest_draw_index_in_use() const override { return std::nullopt; }
  std::shared_ptr<Symbol> selection_symbol() const override { return nullptr; }
  void set_selection_symbol(const std::shared_ptr<Symbol>&) override {}
  bool is_graphic_selected(int) const override { return false; }
  void select_graphic(int, bool) override {}
  using Graphics_container::select_graphics;
  // Records what the 32-bit batch selection was given.
  void select_graphics(const std::vector<int>& ids, bool append) override
  {
    // Replaces the earlier ids even when append is true; the flag is just noted, so a test can
    // check both arguments as they arrived.
    selected_ = ids;
    append_ = append;
  }
  bool selectable() const override { return true; }
  void set_selectable(bool) override {}
  std::vector<int> get_selected_graphic_ids() const override { return selected_; }
  void un_select_all_graphics() override {}
  void move_graphic(int, double, double) override {}
  Variant get_attribute(int, const std::string&) const override { return {}; }
  void set_attribute(int, const std::string&, const Variant&, Symbology_hint) override {}
  Graphic_attributes get_attributes(int) const override { return {}; }
  void set_attributes(int, const Graphic_attributes&, Symbology_hint, bool) override {}
  bool has_attribute(int, const std::string&) const override { return false; }
  void remove_attribute(int, const std::string&) override {}
  void remove_attributes(int, const std::set<std::string>&) override {}
  int symbol_type(int) const override { return -1; }
  std::shared_ptr<Symbol> query_symbol(int) const override { return nullptr; }
  void set_symbol(int, const std::shared_ptr<Symbol>&) override {}
  int geometry_type(int) const override { return 0; }
  std::shared_ptr<Geometry::Geometry> get_geometry(int) const override { return nullptr; }
  void set_geometry(int, const std::shared_ptr<Geometry::Geometry>&) override {}
  void set_info_template(int, const std::string&, const std::string&) override {}
  std::pair<std::string, std::string> info_template(int) const override { return {}; }
  std::string info_template_name(int) const override { return {}; }
  std::string info_template_string(int) const override { return {}; }
  void set_geometry_type(Geometry_type) override {}
  Geometry_type geometry_type() const override { return Geometry_type{}; }
  std::string start_time_field() const override { return {}; }
  void set_start_time_field(const std::string&) override {}
  std::string end_time_field() const override { return {}; }
  void set_end_time_field(const std::string&) override {}
  std::int64_t time_offset() const override { return 0; }
  void set_time_offset(std::int64_t) override {}
  // Every graphic counts as inside whatever extent is asked about, so time does not hide anything
  // here.
  bool graphic_intersects_time_extent(int, const Time_extent&) const override { return true; }

  // Public so that a test can read it directly; the ids that came with it are read through
  // get_selected_graphic_ids.
  bool append_ = false;

private:
  // Taken by the adds and removes; the read methods do not lock.
  std::mutex mutex_;
  // Holds the callers' own objects, not copies.
  std::map<int, std::shared_ptr<Graphic>> graphics_;
  std::vector<int> selected_;
};

} // namespace Testing
} // namespace Map_renderer
} // namespace Wexo_ostrel
