// The grid settings over the map's grid layer.
#include "qt_api/grid.h"

#include "qt_api/internal/grid_impl.h"
#include "qt_api/service_error.h"
#include "rgba_color.h"

namespace Gavlin {

// The grid object keeps the wanted type and visibility in its implementation and passes the rest
// to the grid layer it gets from there. A type change asks the host for a new layer of the kind
// mapped here, while style changes copy a level's style, alter it and set it back. Without a
// layer, getters return plain defaults and the level setters throw. Type and visibility set before
// a host exists are stored.
int Grid_impl::core_kind(int grid_type)
{
  switch (grid_type) {
  case GridTypeUtm:
    return 2;
  case GridTypeMgrs:
    return 3;
  case GridTypeUsng:
    return 4;
  case GridTypeLatLong:
    return 7;
  default:
    return 0;
  }
}

namespace {

// Copies the level's style, changes one field and sets it back.
template <class Change>
void change_level(const Grid_impl& impl, int level, Change change)
{
  // Without a layer the count is 0, so every level is refused. With 5 levels, 0 to 4 pass and
  // level 5 throws with 4 in the message.
  const auto layer = impl.layer();
  const int count = layer ? layer->level_count() : 0;
  if (level < 0 || level >= count)
    throw Exception(
        QStringLiteral("Error: A grid level of less than 0 or greater than %1 is not allowed.").arg(count - 1));
  Grid_level_style style = layer->level_style(level);
  change(style);
  layer->set_level_style(level, style);
}

} // namespace

Grid::Grid(QObject* parent) : Grid(new Grid_impl(), parent) {}

// impl must not be null. As its Qt parent, this object deletes it.
Grid::Grid(Grid_impl* impl, QObject* parent) : Object(parent), impl_(impl) { impl_->setParent(this); }

GridType Grid::gridType() const { return static_cast<GridType>(impl_->grid_type); }

void Grid::setGridType(GridType type)
{
  // Stored even without a host, so gridType() reports the choice before a layer exists.
  impl_->grid_type = type;
  if (impl_->host) {
    const auto current = impl_->layer();
    const bool was_visible = current ? current->visible() : true;
    // If the host makes no layer for the kind, nothing is installed here and the previous one is
    // left in place.
    if (const auto made = impl_->host->create_grid_layer(Grid_impl::core_kind(type))) {
      impl_->host->install_grid_layer(made);
      made->set_visible(was_visible);
      made->apply_grid_properties({{7, Wexo_ostrel::Map_renderer::Variant(1.0)}});
    }
  }
  // The stored wish has the last word over the visibility carried from the old layer.
  setVisible(impl_->visible);
}

bool Grid::visible() const
{
  // Reports the layer's own state, so it is false without a layer even after setVisible(true).
  const auto layer = impl_->layer();
  return layer && layer->visible();
}

void Grid::setVisible(bool visible)
{
  impl_->visible = visible;
  if (const auto layer = impl_->layer())
    layer->set_visible(visible);
}

int Grid::levelCount() const
{
  const auto layer = impl_->layer();
  return layer ? layer->level_count() : 0;
}

bool Grid::labelVisible() const
{
  const auto layer = impl_->layer();
  // Level 0 answers for all levels, since setLabelVisible writes the same flag to each.
  return layer && layer->level_style(0).label_visible;
}

void Grid::setLabelVisible(bool visible)
{
  const auto layer = impl_->layer();
  if (!layer)
    return;
  for (int level = 0; level < layer->level_count(); ++level) {
    Grid_level_style style = layer->level_style(level);
    style.label_visible = visible;
    layer->set_level_style(level, style);
  }
}

QColor Grid::lineColor(int level) const
{
  const auto layer = impl_->layer();
  return layer ? unpack_rgba(layer->level_style(level).line_color) : QColor();
}

QColor Grid::labelColor(int level) const
{
  const auto layer = impl_->layer();
  return layer ? unpack_rgba(layer->level_style(level).label_color) : QColor();
}

int Grid::lineWidth(int level) const
{
  const auto layer = impl_->layer();
  return layer ? layer->level_style(level).line_width : 0;
}

void Grid::setLineColor(int level, const QColor& color)
{
  change_level(*impl_, level, [&](Grid_level_style& s) { s.line_color = pack_rgba(color); });
}

void Grid::setLabelColor(int level, const QColor& color)
{
  change_level(*impl_, level, [&](Grid_level_style& s) { s.label_color = pack_rgba(color); });
}

void Grid::setLineWidth(int level, int width)
{
  change_level(*impl_, level, [&](Grid_level_style& s) { s.line_width = width; });
}

} // namespace Gavlin
