// Recorded canvas drawing, filed under integer keys (the drawing levels of
// symbol layers) and replayed in ascending key order, so that one level of
// every item is drawn before the next level of any. Shapes, images and texts
// of selected items are marked, and the replay draws them again into a mask
// that the highlighter turns into a coloured halo.
#pragma once

#include "map_renderer/cancelable.h"
#include "map_renderer/color_rgba.h"

#include "platform/sk_canvas.h"
#include "platform/sk_image_filter.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

class Display_list {
public:
  struct Item {
    virtual ~Item() = default;
  };
  // A clip with an empty path stands for a restore.
  struct Clip : Item {
    SkRegion::Op m_op = SkRegion::kIntersect_Op;
    SkPath m_path;
  };
  // The next Shape, Image or Text of the key also goes into the mask.
  struct Highlight : Item {};
  struct Image : Item {
    float m_x = 0;
    float m_y = 0;
    std::shared_ptr<SkBitmap> m_bitmap;
  };
  struct Shape : Item {
    SkPath m_path;
  };
  // The paint of the key's following Shapes, Images and Texts.
  struct Style : Item {
    SkPaint m_paint;
  };
  // An identity matrix stands for a restore.
  struct Transform : Item {
    SkMatrix m_matrix;
  };
  struct Text : Item {
    float m_x = 0;
    float m_y = 0;
    std::vector<std::uint16_t> m_glyphs;
  };

  class Highlighter {
  public:
    // Null when the mask cannot be had.
    static std::shared_ptr<Highlighter> create(const SkISize& size,
                                               Cim_rasterizer::Color_RGBA color, float width);
    // The canvas drawing into the mask, in the target canvas's coordinates;
    // null once the halo has been output.
    SkCanvas* canvas() const { return m_canvas.get(); }
    // Pixels the mask reaches beyond the target on every side.
    int pad() const { return pad_; }
    // Draws the halo of what the mask holds within the bounds (target
    // coordinates) onto the canvas. Once only: the mask is dropped.
    bool output(SkCanvas& canvas, const SkRect& bounds, const Cancelable& cancelable);

  private:
    Highlighter() = default;
    bool halo_(SkBitmap& bitmap, const Cancelable* cancelable) const;

    std::shared_ptr<SkBitmap> m_bitmap;
    std::shared_ptr<SkCanvas> m_canvas;
    Cim_rasterizer::Color_RGBA m_color;
    float m_width = 0;
    int pad_ = 0;
  };

  void add_item(int key, const std::shared_ptr<Item>& item);
  void replay(SkCanvas& canvas, Cim_rasterizer::Color_RGBA highlight_color, float halo_width,
              const Cancelable& cancelable) const;
  void clear();
  bool empty() const { return m_items.empty(); }
  // The items of a key in order; empty for an unknown key.
  const std::deque<std::shared_ptr<Item>>& items(int key) const;

private:
  std::unordered_map<int, std::shared_ptr<Style>> m_styles;
  std::unordered_map<int, std::deque<std::shared_ptr<Item>>> m_items;
  bool m_has_highlights = false;
};

// Runs the kit's image filters on the CPU: it takes none over.
class Image_filter_proxy final : public SkImageFilter::Proxy {
public:
  void* createDevice(int, int) override { return nullptr; }
  bool canHandleImageFilter(SkImageFilter*) override { return false; }
  bool filterImage(SkImageFilter*, const SkBitmap&, const SkMatrix&, SkBitmap*, SkIPoint*) override
  {
    return false;
  }
};

// Whole pixels of a halo width: rounded up when it has a fraction and is
// not negative, truncated toward zero otherwise; 0 when not finite.
int halo_pad(float width);

} // namespace Map_renderer
} // namespace Wexo_ostrel
