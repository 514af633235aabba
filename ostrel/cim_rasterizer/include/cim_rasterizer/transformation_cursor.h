// Streams of transformations, one per placed marker or text: a placement
// hands them out as it walks a geometry, so that a layer draws each item
// without the placement holding all of them. The pointer a cursor returns
// may be its working transformation, overwritten by the next call, so a
// caller uses each result before asking for the next. Cursors are
// single-use objects of one thread.
#pragma once

#include "geometry/point_2d.h"
#include "geometry/transformation_2d.h"

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Transformation_cursor {
public:
  Transformation_cursor();
  virtual ~Transformation_cursor();
  // The next item's transformation, or null when none is left.
  virtual std::shared_ptr<Geometry::Transformation_2D> next() = 0;
  // For cursors that support the world anchor: the next transformation and,
  // apart from it, the item's map point. Others answer null.
  virtual std::shared_ptr<Geometry::Transformation_2D> next(Geometry::Point_2D& map_point);
  virtual bool supports_world_anchor() const { return false; }

protected:
  std::shared_ptr<Geometry::Transformation_2D> transformation_;
};

class Empty_transfo_cursor final : public Transformation_cursor {
public:
  using Transformation_cursor::next;
  std::shared_ptr<Geometry::Transformation_2D> next() override { return nullptr; }
};

class Text_transformation_cursor {
public:
  Text_transformation_cursor();
  virtual ~Text_transformation_cursor();
  // The next text's transformation, its anchor point and its horizontal
  // and vertical alignment codes (left unchanged when the placement has
  // none to give; callers preset them to -1), or null when none is left.
  virtual std::shared_ptr<Geometry::Transformation_2D>
  next(Geometry::Point_2D& anchor, int& horizontal_alignment, int& vertical_alignment) = 0;

protected:
  std::shared_ptr<Geometry::Transformation_2D> transformation_;
};

class Empty_text_transfo_cursor final : public Text_transformation_cursor {
public:
  std::shared_ptr<Geometry::Transformation_2D> next(Geometry::Point_2D&, int&, int&) override
  {
    return nullptr;
  }
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
