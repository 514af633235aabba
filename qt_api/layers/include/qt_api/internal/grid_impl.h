// The private side of the grid and what it needs of the map: a grid layer
// of a given kind, made and installed in the core map, whose levels carry
// their styles. The map implements Grid_host; Grid_levels is the grid
// layer's state as the grid reads and writes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "map_renderer/variant.h"
#include "qt_api/grid.h"
#include "qt_api/object.h"

namespace Gavlin {

struct Grid_level_style {
  // Red in the lowest byte, then green, blue and alpha.
  std::uint32_t line_color = 0;
  int line_width = 0;
  std::uint32_t label_color = 0;
  bool label_visible = false;
};

class Grid_levels {
public:
  virtual ~Grid_levels() = default;
  virtual bool visible() const = 0;
  virtual void set_visible(bool visible) = 0;
  virtual int level_count() const = 0;
  // Both throw Common::Invalid_argument_exception "Invalid level value"
  // for a level the layer does not have.
  virtual Grid_level_style level_style(int level) const = 0;
  virtual void set_level_style(int level, const Grid_level_style& style) = 0;
  virtual void apply_grid_properties(const std::map<int, Wexo_ostrel::Map_renderer::Variant>& properties) = 0;
};

class Grid_host {
public:
  virtual ~Grid_host() = default;
  // Null when the kind cannot be made.
  virtual std::shared_ptr<Grid_levels> create_grid_layer(int core_kind) = 0;
  // Replaces the grid the map draws.
  virtual void install_grid_layer(const std::shared_ptr<Grid_levels>& grid) = 0;
  virtual std::shared_ptr<Grid_levels> grid_layer() const = 0;
};

class Grid_impl : public Object_impl {
  Q_OBJECT
public:
  explicit Grid_impl(std::shared_ptr<Grid_host> host = nullptr, QObject* parent = nullptr)
      : Object_impl(parent), host(std::move(host))
  {
  }

  // The core grid kind the map makes for a public grid type.
  static int core_kind(int grid_type);

  std::shared_ptr<Grid_levels> layer() const { return host ? host->grid_layer() : nullptr; }

  std::shared_ptr<Grid_host> host;
  int grid_type = GridTypeNone;
  bool visible = true;
};

} // namespace Gavlin
