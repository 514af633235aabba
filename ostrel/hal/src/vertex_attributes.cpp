// Vertex layouts: element validation, attribute locations, and the two ways
// of switching attributes on (plain pointers, or cached vertex arrays).
#include "hal/vertex_attributes_ogl.h"

#include "common/exception.h"
#include "hal/bind_helper.h"
#include "hal/device.h"
#include "hal/gl_dispatch.h"
#include "hal/gl_extensions.h"
#include "hal/gl_support.h"
#include "hal/id_generator.h"
#include "hal/index_buffer_ogl.h"
#include "hal/shader_program_ogl.h"
#include "hal/vertex_buffer_ogl.h"

#include <algorithm>
#include <ostream>

namespace Wexo_ostrel {
namespace HAL {

namespace {

// Being noreturn, it lets each check below simply carry on after the if: code past the call runs
// only when the check has passed.
[[noreturn]] void throw_invalid(const char* message)
{
  throw Common::Invalid_argument_exception(message, Common::component_hal);
}

// The OpenGL ES buffer at `stream` of the helper's table; throws when the
// stream has no entry (std::out_of_range) or no usable buffer.
std::shared_ptr<Vertex_buffer> stream_buffer(const Bind_helper& helper, std::uint8_t stream)
{
  const auto& buffer = helper.stream_table().at(stream);
  if (!buffer || !dynamic_cast<Vertex_buffer_OGL*>(buffer.get()))
    throw_invalid(
        "Vertex_attributes_OGL::enable_attributes ERROR, no valid buffer is bound to stream!");
  return buffer;
}

// Compares counts only, not which streams are filled. A layout on streams 0 and 2 passes with
// buffers at 0 and 1, since both counts are 2; the gap shows later, when at(2) throws
// std::out_of_range. An empty table is refused even for a layout without streams.
void check_bound_buffer_count(const Bind_helper& helper, std::size_t streams)
{
  const std::size_t bound = helper.stream_table().size();
  if (bound == 0 || bound < streams)
    throw_invalid(
        "Vertex_attributes_OGL::set_vertex_elements ERROR, there are no bound vertex buffers!");
}

} // namespace

Vertex_attributes::Vertex_attributes() : id_(Id_generator<Vertex_attributes>::next_id()) {}

void Vertex_attributes::print(std::ostream& out) const
{
  out << "Vertex_attributes " << id_ << '\n' << std::flush;
}

// The result of set_vertex_elements is not passed on: empty input or a refused semantic still
// gives a layout, one without attributes, while a mismatch between streams and strides throws out
// of here.
std::shared_ptr<Vertex_attributes>
Vertex_attributes::create(const Device_ptr& device, const std::vector<Vertex_element>& elements,
                          const Strides& strides)
{
  std::shared_ptr<Vertex_attributes> layout = std::make_shared<Vertex_attributes_OGL>();
  layout->set_vertex_elements(device, elements, strides);
  return layout;
}

Vertex_attributes_OGL::~Vertex_attributes_OGL()
{
  release_vertex_arrays_();
}

// Runs its queries once; after that s_done_vao_support_test makes it return at once. The functions
// are loaded first because the answer depends on their pointers.
void Vertex_attributes_OGL::test_for_vao_support()
{
  if (s_done_vao_support_test)
    return;
  load_GL_functions();
  // The extension name alone is not enough: all three entry points are called without further
  // checks when arrays are built, so one null pointer selects the plain path.
  s_supports_vaos = check_if_gl_extension_is_supported("GL_OES_vertex_array_object") &&
                    gl().glBindVertexArrayOES && gl().glGenVertexArraysOES &&
                    gl().glDeleteVertexArraysOES;
  s_done_vao_support_test = true;
}

// Returns false for empty input or a refused semantic and throws when streams and strides
// disagree. Every check comes before attributes_ and streams_ are touched, so a failed call leaves
// the layout as it was.
bool Vertex_attributes_OGL::set_vertex_elements(const Device_ptr&,
                                                const std::vector<Vertex_element>& elements,
                                                const Strides& strides)
{
  if (elements.empty() || strides.empty())
    return false;
  test_for_vao_support();
  std::vector<Vertex_element> sorted = elements;
  // Sorting by stream puts equal streams next to each other, which the collection of distinct
  // streams below relies on. Being stable, it keeps the caller's order within a stream.
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const Vertex_element& a, const Vertex_element& b) { return a.stream < b.stream; });
  // A refused semantic wins over a stream mismatch, as when walking the
  // elements first; the layout then stays without attributes.
  for (const auto& e : sorted)
    if (e.semantic < position || e.semantic > texture_coordinate_2_bytes)
      return false;
  // Counts and keys are checked before strides are handed out, so each
  // stream's attributes carry its own stride.
  std::vector<std::uint8_t> element_streams;
  // Comparing with the last entry is enough to drop duplicates in sorted input: streams 1, 0, 1
  // sort to 0, 1, 1 and give 0, 1.
  for (const auto& e : sorted)
    if (element_streams.empty() || element_streams.back() != e.stream)
      element_streams.push_back(e.stream);
  if (element_streams.size() != strides.size())
    throw_invalid("Vertex_attributes_OGL::set_vertex_elements ERROR, number of elemnt streams does "
                  "not mathc the number of "
                  "strides!");
  auto stride = strides.begin();
  // Pairs the ascending streams with the strides in their own iteration order. Elements on 0 and 2
  // with strides for 0 and 1 pass the count check, then throw here at the second pair, 1 against
  // 2. Equal counts keep the iterator from running past the end.
  for (std::uint8_t stream : element_streams) {
    if (stride->first != stream)
      throw_invalid("Vertex_attributes_OGL::set_vertex_elements ERROR, mismatched stream IDs "
                    "between elements and strides!");
    ++stride;
  }
  for (const auto& e : sorted) {
    // These two semantics are read as normalised unsigned bytes, so 255 reaches the shader as 1.0;
    // the others are read as floats, unscaled.
    const bool bytes = e.semantic == color || e.semantic == texture_coordinate_2_bytes;
    Attribute_data data;
    data.name = e.name;
    data.size = e.component_count;
    data.type = bytes ? GL_UNSIGNED_BYTE : GL_FLOAT;
    data.offset = e.offset;
    data.stride = static_cast<GLsizei>(strides.at(e.stream));
    data.normalised = bytes;
    attributes_[e.stream].push_back(std::move(data));
  }
  streams_ = element_streams;
  return true;
}

// Looks up each attribute's location by name in the program. A name the program does not have gets
// -1 and makes the result false, yet the layout still counts as initialised, so the attributes
// that were found can be enabled. Without a usable program nothing changes.
bool Vertex_attributes_OGL::initialize(const Device_ptr&,
                                       const std::shared_ptr<Shader_program>& program)
{
  const auto* ogl = dynamic_cast<const Shader_program_OGL*>(program.get());
  if (!ogl || ogl->program_gl() == 0)
    return false;
  bool all_found = true;
  for (auto& stream : attributes_)
    for (auto& attribute : stream.second) {
      attribute.location = gl().glGetAttribLocation(ogl->program_gl(), attribute.name.c_str());
      if (attribute.location == -1)
        all_found = false;
    }
  initialised_ = true;
  return all_found;
}

// glVertexAttribPointer ties the attribute to whatever buffer GL_ARRAY_BUFFER holds at that
// moment, so the caller must bind this stream's buffer first. The pointer is then a byte offset
// into it: with a null base, an attribute at offset 12 starts 12 bytes in.
void Vertex_attributes_OGL::enable_stream_(std::uint8_t stream, void* base) const
{
  if (!initialised_)
    return;
  auto found = attributes_.find(stream);
  if (found == attributes_.end())
    return;
  const auto* base_bytes = static_cast<const unsigned char*>(base);
  for (const auto& a : found->second) {
    if (a.location == -1)
      continue;
    gl().glEnableVertexAttribArray(static_cast<GLuint>(a.location));
    gl().glVertexAttribPointer(static_cast<GLuint>(a.location), a.size, a.type,
                               a.normalised ? GL_TRUE : GL_FALSE, a.stride, base_bytes + a.offset);
  }
}

// Without vertex arrays the pointers are set again on every call. With them, three steps run from
// cheap to costly: compare with the last key, look the full key up in the cache, and only then
// build a new array.
void Vertex_attributes_OGL::enable_attributes(const Device_ptr& device, void* base)
{
  auto& helper = *device->get_bind_helper();
  if (!s_supports_vaos) {
    helper.release_vertex_array();
    check_bound_buffer_count(helper, streams_.size());
    // Every stream's buffer is bound here, also for a single stream: a
    // set_data on another buffer since the stream was filled has moved
    // GL_ARRAY_BUFFER away from it.
    for (std::uint8_t stream : streams_) {
      helper.bind_named_vertex_buffer(stream_buffer(helper, stream));
      enable_stream_(stream, base);
    }
    return;
  }

  check_bound_buffer_count(helper, streams_.size());
  // A zero last_vertex_array_ means there is nothing to compare with; last_key_ is meaningful only
  // beside a nonzero name.
  if (last_vertex_array_ != 0 && matches_last_key_(helper)) {
    bind_vertex_array_(helper, last_vertex_array_);
    return;
  }
  clear_gl_errors();
  VAO_key key;
  const auto* index_buffer = dynamic_cast<const Index_buffer_ogl*>(helper.index_buffer().get());
  // The index buffer is part of the key because a vertex array also stores the
  // GL_ELEMENT_ARRAY_BUFFER binding.
  if (helper.index_buffer()) {
    key.index_buffer_id = helper.index_buffer()->id();
    key.index_buffer_gl = index_buffer ? index_buffer->buffer_gl() : 0;
  }
  for (std::uint8_t stream : streams_) {
    const auto& buffer = helper.stream_table().at(stream);
    if (!buffer)
      throw_invalid("Vertex_attributes_OGL::set_vertex_elements ERROR, vertex buffer for the given "
                    "stream is null!");
    const auto* ogl = dynamic_cast<const Vertex_buffer_OGL*>(buffer.get());
    // The GL name is kept beside the identifier because initialize can give the same buffer object
    // a new name, and an array built on the old one must not be found again.
    key.buffers[stream] = {buffer->id(), ogl ? ogl->buffer_gl() : 0};
  }
  auto cached = vertex_arrays_.find(key);
  if (cached != vertex_arrays_.end()) {
    last_key_ = key;
    last_vertex_array_ = cached->second;
    bind_vertex_array_(helper, cached->second);
    return;
  }

  // Kept so that release_vertex_arrays_ can reach the bind helper later, when no device is passed
  // in.
  device_ref_ = device;
  GLuint name = 0;
  gl().glGenVertexArraysOES(1, &name);
  gl().glBindVertexArrayOES(name);
  helper.set_bound_vertex_array(name);
  for (std::uint8_t stream : streams_) {
    std::shared_ptr<Vertex_buffer> buffer;
    // On a missing or unusable buffer the half-built array is unbound and deleted before the
    // exception goes on. It has not entered the cache yet, so no later call can find it.
    try {
      buffer = stream_buffer(helper, stream);
    } catch (...) {
      gl().glBindVertexArrayOES(0);
      helper.set_bound_vertex_array(0);
      gl().glDeleteVertexArraysOES(1, &name);
      throw;
    }
    // GL_ARRAY_BUFFER is context state, not vertex-array state: binding
    // through the helper keeps its record true.
    helper.bind_named_vertex_buffer(buffer);
    enable_stream_(stream, base);
  }
  // Must happen while the new array is bound, since the binding is stored in it. The helper
  // already records this buffer as its index buffer, so going past it leaves the record right.
  if (index_buffer && index_buffer->buffer_gl() != 0)
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer->buffer_gl());
  gl().glBindVertexArrayOES(0);
  // Copied before the emplace below moves from key.
  last_key_ = key;
  last_vertex_array_ = name;
  vertex_arrays_.emplace(std::move(key), name);
  // The helper has recorded this array as bound since it was generated; binding it again after the
  // switch to 0 makes that true for the coming draw.
  gl().glBindVertexArrayOES(name);
}

void Vertex_attributes_OGL::disable_attributes(const Device_ptr&)
{
  // The vertex array stays bound for the next draw; the bind helper
  // releases it before anything could change it (see Bind_helper).
  if (s_supports_vaos)
    return;
  if (!initialised_)
    return;
  for (const auto& stream : attributes_)
    for (const auto& a : stream.second)
      if (a.location != -1)
        gl().glDisableVertexAttribArray(static_cast<GLuint>(a.location));
}

// Trusts the helper's record to skip a repeated bind, so each direct glBindVertexArrayOES
// elsewhere has to be matched by set_bound_vertex_array.
void Vertex_attributes_OGL::bind_vertex_array_(Bind_helper& helper, GLuint name)
{
  if (helper.bound_vertex_array() == name)
    return;
  gl().glBindVertexArrayOES(name);
  helper.set_bound_vertex_array(name);
}

// The device may be gone by now, as device_ref_ does not keep it alive. The arrays are deleted all
// the same, and only the correction of the helper's record falls away.
void Vertex_attributes_OGL::release_vertex_arrays_()
{
  if (vertex_arrays_.empty())
    return;
  // Deleting the bound vertex array makes 0 the bound one.
  auto device = device_ref_.lock();
  Bind_helper* helper = device ? device->get_bind_helper().get() : nullptr;
  if (gl().glDeleteVertexArraysOES)
    for (const auto& entry : vertex_arrays_) {
      if (helper && helper->bound_vertex_array() == entry.second)
        helper->set_bound_vertex_array(0);
      gl().glDeleteVertexArraysOES(1, &entry.second);
    }
  vertex_arrays_.clear();
  // Turns off the shortcut in enable_attributes, so the old last_key_ can stay in place unread.
  last_vertex_array_ = 0;
}

// Compares the helper's present state with last_key_ without building a new key. No index buffer
// counts as identifier -1.
bool Vertex_attributes_OGL::matches_last_key_(const Bind_helper& helper) const
{
  const auto& index_buffer = helper.index_buffer();
  if ((index_buffer ? index_buffer->id() : -1) != last_key_.index_buffer_id)
    return false;
  if (index_buffer) {
    const auto* ogl = dynamic_cast<const Index_buffer_ogl*>(index_buffer.get());
    if ((ogl ? ogl->buffer_gl() : 0) != last_key_.index_buffer_gl)
      return false;
  }
  const auto& table = helper.stream_table();
  // Only streams in the key are compared. Buffers at other slots do not matter, since this layout
  // does not read them.
  for (const auto& [stream, ids] : last_key_.buffers) {
    auto found = table.find(stream);
    if (found == table.end() || !found->second || found->second->id() != ids.first)
      return false;
    // Identifiers are never reused, so this is the very buffer the key was
    // built from, which was an OpenGL ES one.
    if (static_cast<const Vertex_buffer_OGL&>(*found->second).buffer_gl() != ids.second)
      return false;
  }
  return true;
}

// Drops the cached arrays but keeps elements and locations, so the next enable_attributes builds a
// fresh array without another initialize.
void Vertex_attributes_OGL::reset_state(const Device_ptr&)
{
  release_vertex_arrays_();
}

} // namespace HAL
} // namespace Wexo_ostrel
