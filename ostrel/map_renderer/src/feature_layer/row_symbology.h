// A renderer applied to the rows of a cursor: the attributes the renderer
// reads are taken from the row the cursor stands on into one reusable
// graphic, from which the renderer picks the row's symbol and rotation.
// One object serves one query on one thread.
#pragma once

#include "map_renderer/graphics_pipeline/graphic.h"
#include "map_renderer/renderer.h"

#include "geodatabase/table.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Row_symbology {
public:
  // field_names: the table's field names in lower case; renderer fields
  // the table lacks are not read.
  Row_symbology(std::shared_ptr<Renderer> renderer, const std::unordered_set<std::string>& field_names);
  Row_symbology(const Row_symbology&) = delete;
  Row_symbology& operator=(const Row_symbology&) = delete;

  // Reads the row's attributes; symbol() and rotation() answer for it.
  void read_row(const Geodatabase::Cursor& cursor);
  std::shared_ptr<Symbol> symbol() const;
  // False when the renderer reads none of the table's fields: every row
  // then gets the same symbol.
  bool reads_fields() const { return !fields_.empty(); }
  float rotation() const;

private:
  std::shared_ptr<Renderer> renderer_;
  std::vector<std::string> fields_;
  std::shared_ptr<Graphic_base> graphic_;
};

// The field-name form every lookup of the layer uses.
std::string lower_case_field_name(const std::string& name);

}  // namespace Map_renderer
}  // namespace Wexo_ostrel
