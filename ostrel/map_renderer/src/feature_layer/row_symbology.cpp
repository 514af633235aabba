// Symbols and rotations of a cursor's rows through the renderer's row forms.
#include "row_symbology.h"

namespace Wexo_ostrel {
namespace Map_renderer {

Row_symbology::Row_symbology(std::shared_ptr<Renderer> renderer,
                             const std::unordered_set<std::string>& field_names)
    : renderer_(std::move(renderer)), field_names_(field_names)
{
  if (!renderer_)
    return;
  std::vector<std::string> required;
  renderer_->query_required_fields(required);
  for (const std::string& name : required)
    if (field_names_.count(lower_case_field_name(name)))
      reads_fields_ = true;
  // Only the first rotation field is read; a table without it draws every
  // row unrotated.
  const std::vector<std::string>& rotation = renderer_->rotation_fields();
  reads_rotation_ =
      !rotation.empty() && field_names_.count(lower_case_field_name(rotation.front()));
}

std::shared_ptr<Symbol> Row_symbology::symbol() const
{
  if (!renderer_ || !cursor_)
    return nullptr;
  return renderer_->get_symbol(*cursor_, field_names_);
}

float Row_symbology::rotation() const
{
  if (!renderer_ || !cursor_ || !reads_rotation_)
    return 0.0f;
  return renderer_->evaluate_rotation_expression(*cursor_);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
