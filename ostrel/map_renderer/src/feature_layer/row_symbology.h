// A renderer applied to the rows of a cursor: the renderer picks the symbol
// and rotation of the row the cursor stands on from the row's own values.
// One object serves one query on one thread.
#pragma once

#include "map_renderer/renderer.h"
#include "map_renderer/row_fields.h"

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
  Row_symbology(std::shared_ptr<Renderer> renderer,
                const std::unordered_set<std::string>& field_names);
  Row_symbology(const Row_symbology&) = delete;
  Row_symbology& operator=(const Row_symbology&) = delete;

  // symbol() and rotation() answer for the row the cursor stands on until
  // the next call; the cursor must outlive those calls.
  void read_row(const Geodatabase::Cursor& cursor) { cursor_ = &cursor; }
  std::shared_ptr<Symbol> symbol() const;
  // False when the renderer reads none of the table's fields: every row
  // then gets the same symbol.
  bool reads_fields() const { return reads_fields_; }
  float rotation() const;

private:
  std::shared_ptr<Renderer> renderer_;
  std::unordered_set<std::string> field_names_;
  bool reads_fields_ = false;
  bool reads_rotation_ = false;
  const Geodatabase::Cursor* cursor_ = nullptr;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
