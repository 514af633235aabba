// The 32-byte vertex words and the in-place edits the sequences make on
// them. Floats live in the 32-bit words bit for bit (memcpy, no aliasing).
#include "graphics_pipeline/low_level_renderer/sequence_vertex_list.h"

#include <algorithm>
#include <stdexcept>

#include <cmath>
#include <cstring>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {
// Keeps the vertices of a sequence as flat 32-bit words, eight per vertex, and edits them where
// they lie. Blocks built elsewhere are appended whole; the later edits walk the array vertex by
// vertex, reading and writing floats through get_float and set_float or the two word converters.
// Each edit leaves the vertex count and the index list alone, so indices stay valid. The walks
// rely on the array holding whole vertices.
constexpr int word_map_x = 0, word_screen_x = 2, word_color = 6;

float as_float(std::uint32_t word)
{
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

std::uint32_t as_word(float value)
{
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}
} // namespace

const std::map<int, Vertex_element_description>&
Sequence_vertex_list::vertex_attribute_descriptions()
{
  // Built on the first call and shared by all later ones. The offsets follow the words: three
  // pairs of floats at bytes 0, 8 and 16, then colour and id as four one-byte components each at
  // 24 and 28.
  static const std::map<int, Vertex_element_description> descriptions = {
      {0, {0, false, 2, "mapcoor", 0}},    {2, {2, false, 2, "vertex", 8}},
      {1, {1, false, 2, "tex_coord", 16}}, {5, {5, false, 4, "color", 24}},
      {6, {6, false, 4, "id", 28}},
  };
  return descriptions;
}

// A room's words may be copied (see the header).
// NOLINTNEXTLINE(performance-noexcept-move-constructor)
Sequence_vertex_list::Sequence_vertex_list(Sequence_vertex_list&& other)
    : use_index_buffer_(other.use_index_buffer_), origin_(other.origin_)
{
  // Assigned, not constructed from the source: a move construction would
  // take the source's room along with arrays that end with it.
  words_ = std::move(other.words_);
  indices_ = std::move(other.indices_);
  // Where the assignment copied the words instead of taking them, the source would still hold
  // them; clearing leaves it empty either way. It keeps its flag and origin.
  other.words_.clear();
  other.indices_.clear();
}

// A room's words may be copied (see the header).
// NOLINTNEXTLINE(performance-noexcept-move-constructor)
Sequence_vertex_list& Sequence_vertex_list::operator=(Sequence_vertex_list&& other)
{
  // Without this test, assigning a list to itself would end with its own arrays cleared.
  if (this != &other) {
    use_index_buffer_ = other.use_index_buffer_;
    origin_ = other.origin_;
    words_ = std::move(other.words_);
    indices_ = std::move(other.indices_);
    other.words_.clear();
    other.indices_.clear();
  }
  return *this;
}

void Sequence_vertex_list::reserve_vertices(int count)
{
  // A negative count cast to size_t would ask for an enormous reservation.
  if (count > 0)
    words_.reserve(static_cast<std::size_t>(count) * vertex_size_in_uints);
}

void Sequence_vertex_list::reserve_more(std::size_t vertices, std::size_t indices)
{
  make_room_(words_, vertices * vertex_size_in_uints);
  if (use_index_buffer_)
    make_room_(indices_, indices);
}

// Indices are copied without renumbering, so they must already count from the start of this list:
// with 5 vertices present, the block's first vertex is index 5. Neither source may point into this
// list's own arrays, since growing can move them.
void Sequence_vertex_list::append_block(const std::uint32_t* words, std::size_t vertex_count,
                                        const std::uint32_t* indices, std::size_t index_count)
{
  if (vertex_count > 0) {
    const std::size_t count = vertex_count * vertex_size_in_uints, first = words_.size();
    make_room_(words_, count);
    words_.resize(first + count);
    // The data pointer is taken after the resize, which may have moved the storage.
    std::memcpy(words_.data() + first, words, count * sizeof(std::uint32_t));
  }
  if (use_index_buffer_ && index_count > 0) {
    const std::size_t first = indices_.size();
    make_room_(indices_, index_count);
    indices_.resize(first + index_count);
    std::memcpy(indices_.data() + first, indices, index_count * sizeof(std::uint32_t));
  }
}

// Unchecked: the vertex must exist and word lie in 0 to 7.
float Sequence_vertex_list::get_float(int vertex, int word) const
{
  return as_float(words_[static_cast<std::size_t>(vertex) * vertex_size_in_uints + word]);
}

Geometry::Point_2D Sequence_vertex_list::get_vertex_xy(int vertex) const
{
  // Negative numbers fail with the same exception type that at() gives past the end, before the
  // cast to unsigned.
  if (vertex < 0)
    throw std::out_of_range("vector::_M_range_check");
  const std::size_t first = static_cast<std::size_t>(vertex) * vertex_size_in_uints;
  return Geometry::Point_2D(as_float(words_.at(first + 2)), as_float(words_.at(first + 3)));
}

void Sequence_vertex_list::set_float(int vertex, int word, float value)
{
  words_[static_cast<std::size_t>(vertex) * vertex_size_in_uints + word] = as_word(value);
}

void Sequence_vertex_list::rotate_delta(double degrees, double cx, double cy)
{
  const double a = degrees * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  for (int i = 0, n = vertex_count(); i < n; ++i) {
    // Both differences are taken before either word is written, as each new coordinate needs both
    // old ones. Turning (1, 0) by 90 degrees about (0, 0) gives (0, -1).
    const double dx = get_float(i, word_screen_x) - cx;
    const double dy = get_float(i, word_screen_x + 1) - cy;
    set_float(i, word_screen_x, static_cast<float>(dx * c + dy * s + cx));
    set_float(i, word_screen_x + 1, static_cast<float>(dy * c - dx * s + cy));
  }
}

void Sequence_vertex_list::scale_by_ratio(double ratio, double cx, double cy)
{
  // Written as a negation so that NaN is refused along with zero and negative ratios.
  if (!(ratio > 0.0))
    return;
  for (int i = 0, n = vertex_count(); i < n; ++i) {
    const double x = get_float(i, word_screen_x), y = get_float(i, word_screen_x + 1);
    // The distance from the centre is scaled, not the coordinate: with cx 10, x 14 and ratio 2 the
    // result is 18.
    set_float(i, word_screen_x, static_cast<float>(cx + (x - cx) * ratio));
    set_float(i, word_screen_x + 1, static_cast<float>(cy + (y - cy) * ratio));
  }
}

void Sequence_vertex_list::move_screen(float dx, float dy)
{
  for (int i = 0, n = vertex_count(); i < n; ++i) {
    set_float(i, word_screen_x, get_float(i, word_screen_x) + dx);
    set_float(i, word_screen_x + 1, get_float(i, word_screen_x + 1) + dy);
  }
}

void Sequence_vertex_list::apply_alpha(std::uint8_t alpha, std::uint8_t base_alpha)
{
  // Integer division rounds down and the result never exceeds 255: 128 with 128 gives 16384 / 255
  // = 64.
  const std::uint32_t a = static_cast<std::uint32_t>(alpha) * base_alpha / 255u;
  const std::size_t count = words_.size();
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The alpha is the colour word's top byte, the last in memory: only that
  // byte is stored, with no word read back, a quad's four vertices a turn.
  unsigned char* const bytes = reinterpret_cast<unsigned char*>(words_.data());
  const auto byte = static_cast<unsigned char>(a);
  constexpr std::size_t colour = word_color, at = colour * 4 + 3, step = vertex_size_in_bytes;
  // Counts the colour words present: 16 words give (16 - 6 - 1) / 8 + 1 = 2. The test keeps the
  // unsigned subtraction from wrapping on an empty list.
  const std::size_t vertices = count > colour ? (count - colour - 1) / vertex_size_in_uints + 1 : 0;
  std::size_t v = 0;
  for (; v + 4 <= vertices; v += 4) {
    bytes[v * step + at] = byte;
    bytes[(v + 1) * step + at] = byte;
    bytes[(v + 2) * step + at] = byte;
    bytes[(v + 3) * step + at] = byte;
  }
  for (; v < vertices; ++v)
    bytes[v * step + at] = byte;
#else
  for (std::size_t w = word_color; w < count; w += vertex_size_in_uints)
    words_[w] = (words_[w] & 0x00FFFFFFu) | (a << 24);
#endif
}

void Sequence_vertex_list::shift_map_coordinates(std::uint32_t* words, std::size_t count, double dx,
                                                 double dy)
{
  // Works on raw words, so a copy can be shifted while the list stays as it is. The bound w + 1 <
  // count keeps the y word inside the array.
  for (std::size_t w = word_map_x; w + 1 < count; w += vertex_size_in_uints) {
    // The sum is made in double and rounded to float once.
    words[w] = as_word(static_cast<float>(as_float(words[w]) + dx));
    words[w + 1] = as_word(static_cast<float>(as_float(words[w + 1]) + dy));
  }
}

void Sequence_vertex_list::convert_to_map_coordinates(double factor)
{
  for (int i = 0, n = vertex_count(); i < n; ++i) {
    for (int k = 0; k < 2; ++k) {
      // Read before the offset is zeroed below. A map x of 10 with offset 4 and factor 0.5 becomes
      // 12; a second call then adds nothing.
      const double offset = get_float(i, word_screen_x + k);
      set_float(i, word_map_x + k,
                static_cast<float>(get_float(i, word_map_x + k) + factor * offset));
      set_float(i, word_screen_x + k, 0.0f);
    }
  }
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
