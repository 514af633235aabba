// The vertices of one GPU sequence as they go into a vertex buffer: eight
// 32-bit words per vertex (map position relative to a local origin, screen
// offset, texture coordinate, colour, id), with an optional index list.
// Positions are relative to the origin so that single precision suffices.
#pragma once

#include "graphics_pipeline/low_level_renderer/vertex_storage.h"

#include "geometry/point_2d.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

// One attribute of the 32-byte vertex as the shader sets bind it.
struct Vertex_element_description {
  int type = 0; // the device layer's element type code
  bool normalized = false;
  int components = 0;
  std::string name;
  int offset = 0; // bytes
};

class Sequence_vertex_list {
public:
  static constexpr int vertex_size_in_uints = 8;
  static constexpr int vertex_size_in_bytes = 32;

  // Keyed by element type code: 0 "mapcoor", 2 "vertex", 1 "tex_coord",
  // 5 "color", 6 "id". Built once.
  static const std::map<int, Vertex_element_description>& vertex_attribute_descriptions();

  Sequence_vertex_list() = default;
  explicit Sequence_vertex_list(const Geometry::Point_2D& origin) : origin_(origin) {}
  // Arrays cut from `room` while it has space (a sequence made in it).
  Sequence_vertex_list(const Geometry::Point_2D& origin, Shared_room* room)
      : words_(Vertex_storage_allocator<std::uint32_t>(room)), origin_(origin),
        indices_(Vertex_storage_allocator<std::uint32_t>(room))
  {
  }
  // A copy's arrays are its own, outside any room.
  Sequence_vertex_list(const Sequence_vertex_list&) = default;
  Sequence_vertex_list& operator=(const Sequence_vertex_list&) = default;
  // The source is left empty. Arrays of a room move only to a list of the
  // same room; to any other list their words are copied (which may throw
  // std::bad_alloc), and the arrays stay with the source's room: neither
  // move is noexcept.
  // NOLINTNEXTLINE(performance-noexcept-move-constructor)
  Sequence_vertex_list(Sequence_vertex_list&& other);
  // NOLINTNEXTLINE(performance-noexcept-move-constructor)
  Sequence_vertex_list& operator=(Sequence_vertex_list&& other);

  bool use_index_buffer() const { return use_index_buffer_; }
  void set_use_index_buffer(bool use) { use_index_buffer_ = use; }
  const Geometry::Point_2D& origin() const { return origin_; }
  void set_origin(const Geometry::Point_2D& origin) { origin_ = origin; }

  Vertex_words& words() { return words_; }
  const Vertex_words& words() const { return words_; }
  Vertex_words& indices() { return indices_; }
  const Vertex_words& indices() const { return indices_; }

  int vertex_count() const { return static_cast<int>(words_.size() / vertex_size_in_uints); }
  int vertex_bytes() const { return static_cast<int>(words_.size() * sizeof(std::uint32_t)); }
  int index_count() const { return static_cast<int>(indices_.size()); }
  int index_bytes() const { return static_cast<int>(indices_.size() * sizeof(std::uint32_t)); }
  bool empty() const { return words_.empty(); }

  void reserve_vertices(int count);
  // Room for `vertices` and `indices` more, growing at least geometrically
  // so that many small additions stay linear.
  void reserve_more(std::size_t vertices, std::size_t indices);
  // The same for a list that has no room yet, where growth gives exactly
  // what is asked: a new sequence sized for its first quads in one step.
  void reserve_first(std::size_t vertices, std::size_t indices)
  {
    if (words_.capacity() != 0 || indices_.capacity() != 0) {
      reserve_more(vertices, indices);
      return;
    }
    words_.reserve(vertices * vertex_size_in_uints);
    if (use_index_buffer_)
      indices_.reserve(indices);
  }
  // Returns the number of the vertex appended. Inline: most builders append
  // every vertex through here (lines write a whole segment at a time).
  std::uint32_t append(float mx, float my, float vx, float vy, float u, float v,
                       std::uint32_t color, std::uint32_t id)
  {
    const std::size_t first = words_.size();
    const auto number = static_cast<std::uint32_t>(first / vertex_size_in_uints);
    // Straight into the list's storage (resize leaves the words as they
    // are): a vertex built on the stack and copied costs a stalled wide
    // load, and a push per word stores the vector's end each time.
    make_room_(words_, vertex_size_in_uints);
    words_.resize(first + vertex_size_in_uints);
    std::uint32_t* out = words_.data() + first;
    std::memcpy(out + 0, &mx, 4);
    std::memcpy(out + 1, &my, 4);
    std::memcpy(out + 2, &vx, 4);
    std::memcpy(out + 3, &vy, 4);
    std::memcpy(out + 4, &u, 4);
    std::memcpy(out + 5, &v, 4);
    out[6] = color;
    out[7] = id;
    if (use_index_buffer_) {
      make_room_(indices_, 1);
      indices_.push_back(number);
    }
    return number;
  }
  // Another use of a vertex already appended: its index, or a copy of it
  // without an index buffer.
  void append_again(std::uint32_t vertex)
  {
    if (use_index_buffer_) {
      make_room_(indices_, 1);
      indices_.push_back(vertex);
      return;
    }
    const std::size_t first = words_.size();
    make_room_(words_, vertex_size_in_uints);
    words_.resize(first + vertex_size_in_uints);
    const std::uint32_t* from =
        words_.data() + static_cast<std::size_t>(vertex) * vertex_size_in_uints;
    std::copy(from, from + vertex_size_in_uints, words_.data() + first);
  }

  // A quad as two triangles (corners 0 1 3 and 3 1 2), each corner its
  // six floats (map x, y, offset x, y, u, v): four vertices in the order
  // 0 1 3 2 with six indices, or six vertices (0 1 3 3 1 2) without an
  // index buffer, the words append and append_again would write. Room is
  // made once for the whole quad.
  void append_quad(const float (&corners)[4][6], std::uint32_t color, std::uint32_t id)
  {
    append_quads(&corners, 1, color, id);
  }
  // `count` quads one after the other as append_quad writes each, with
  // room made once for all of them (a text's glyphs).
  void append_quads(const float (*quads)[4][6], std::size_t count, std::uint32_t color,
                    std::uint32_t id)
  {
    std::uint32_t* out = extend_quads(count);
    const std::size_t quad_words = (use_index_buffer_ ? 4 : 6) * vertex_size_in_uints;
    for (std::size_t q = 0; q < count; ++q, out += quad_words)
      write_quad(out, quads[q], use_index_buffer_, color, id);
  }
  // One quad's vertices at `out` as append_quad lays them: with an index
  // buffer the four corners 0 1 3 2, else the six 0 1 3 3 1 2.
  static void write_quad(std::uint32_t* out, const float (&corners)[4][6], bool indexed,
                         std::uint32_t color, std::uint32_t id)
  {
    static constexpr int order[6] = {0, 1, 3, 3, 1, 2};
    for (int k = 0; k < (indexed ? 4 : 6); ++k, out += vertex_size_in_uints) {
      std::memcpy(out, corners[indexed && k == 3 ? 2 : order[k]], 6 * sizeof(float));
      out[6] = color;
      out[7] = id;
    }
  }

  // Room for `count` quads laid out as append_quads lays them, their
  // indices written; the caller writes every vertex's eight words (in the
  // order 0 1 3 2 of the corners, or 0 1 3 3 1 2 without an index buffer)
  // from the returned first word on, straight where they stay.
  std::uint32_t* extend_quads(std::size_t count)
  {
    const std::size_t first = words_.size();
    auto number = static_cast<std::uint32_t>(first / vertex_size_in_uints);
    const std::size_t vertices = use_index_buffer_ ? 4 : 6;
    make_room_(words_, count * vertices * vertex_size_in_uints);
    words_.resize(first + count * vertices * vertex_size_in_uints);
    if (use_index_buffer_) {
      const std::size_t at = indices_.size();
      make_room_(indices_, 6 * count);
      indices_.resize(at + 6 * count);
      std::uint32_t* index = indices_.data() + at;
      for (std::size_t q = 0; q < count; ++q, index += 6, number += 4) {
        index[0] = number;
        index[1] = number + 1;
        index[2] = number + 2;
        index[3] = number + 2;
        index[4] = number + 1;
        index[5] = number + 3;
      }
    }
    return words_.data() + first;
  }

  // Whole vertices (eight words each) and their indices built elsewhere,
  // appended as they are; the indices are dropped without an index buffer.
  void append_block(const std::uint32_t* words, std::size_t vertex_count,
                    const std::uint32_t* indices, std::size_t index_count);

  float get_float(int vertex, int word) const;
  // The screen offset of a vertex; std::out_of_range past the last.
  Geometry::Point_2D get_vertex_xy(int vertex) const;
  void set_float(int vertex, int word, float value);

  // Screen offsets (words 2 and 3) turned by `degrees` about (cx, cy).
  void rotate_delta(double degrees, double cx, double cy);
  // Screen offsets scaled about (cx, cy); nothing unless ratio > 0.
  void scale_by_ratio(double ratio, double cx, double cy);
  void move_screen(float dx, float dy);
  // The alpha byte of every colour word becomes alpha * base_alpha / 255.
  void apply_alpha(std::uint8_t alpha, std::uint8_t base_alpha);
  // Adds (dx, dy) to the map position of every vertex in `count` words
  // laid out as this list's (a staging copy before upload).
  static void shift_map_coordinates(std::uint32_t* words, std::size_t count, double dx, double dy);
  // Map positions += factor * screen offsets, offsets become 0.
  void convert_to_map_coordinates(double factor);

private:
  // The capacity growth takes to hold `needed` words or indices: twice the
  // old one, four times past 1 Mi (4 MiB), where every move copies
  // megabytes and the new block's pages are all touched afresh while the
  // pages reserved beyond the size cost nothing until written.
  static std::size_t grown_capacity_(std::size_t needed, std::size_t capacity)
  {
    const std::size_t factor = capacity >= (std::size_t(1) << 20) ? 4 : 2;
    return std::max(needed, factor * capacity);
  }
  static void make_room_(Vertex_words& v, std::size_t more)
  {
    if (v.capacity() - v.size() < more)
      v.reserve(grown_capacity_(v.size() + more, v.capacity()));
  }

  // The flag and the vertex count first, then the origin: a buffer adding
  // a sequence reads only the first two, placing it the first three.
  bool use_index_buffer_ = false;
  Vertex_words words_;
  Geometry::Point_2D origin_{0.0, 0.0};
  Vertex_words indices_;
};

} // namespace Map_renderer
} // namespace Wexo_ostrel
