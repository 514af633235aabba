// Device, render-state cache, GL maps and capability tests, checked on the GL call recording and by
// read-back.
#include "gl_test_support.h"

#include "common/exception.h"
#include "hal/bind_helper.h"
#include "hal/device_ogl.h"
#include "hal/gl_call_recorder.h"
#include "hal/gl_support.h"
#include "hal/shader_program.h"

#include <GLES2/gl2ext.h>
#include <gmock/gmock.h>

#include <functional>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::HAL;
namespace GA = Wexo_ostrel::Graphics_abstraction;
using hal_test::Gl_test;
using testing::ElementsAre;

namespace {

// The recorder's texts hold arguments as plain decimal numbers, so expected calls are built from
// the GL constants through this helper; GL_BLEND (0x0BE2), for example, has to appear as
// "glEnable(3042)".
std::string s(unsigned v)
{
  return std::to_string(v);
}

// Only the state calls matter in these cases; reads and the draw are noise.
std::vector<std::string> state_calls(const Gl_call_recorder& r)
{
  // This is a list of names to leave out, not of names to keep. A GL call not listed here stays in
  // the result, so an unexpected state call makes the comparison in the test fail instead of
  // passing unseen.
  return r.texts_without({"glGetError", "glDrawArrays", "glUseProgram", "glUniform4f",
                          "glGetUniformLocation", "glBindBuffer", "glBindVertexArrayOES",
                          "glEnableVertexAttribArray", "glVertexAttribPointer", "glClear",
                          "glClearColor"});
}

// Adds a compiled and activated program to the base fixture's device_, since a draw without an
// active program throws before it sends its states. Tests that need that failure, or a second
// device, deactivate the program themselves.
class Device_test : public Gl_test {
protected:
  void SetUp() override
  {
    Gl_test::SetUp();
    // A skip in the base SetUp only returns from that function, so this one has to stop by itself;
    // otherwise it would go on to create a shader program for a test that is already marked as
    // skipped.
    if (IsSkipped())
      return;
    program_ = Shader_program::create(device_, hal_test::color_vertex_source,
                                      hal_test::color_fragment_source, "c");
    program_->activate(device_);
  }
  // Draws one range of zero vertices. The pending states are sent on the way to the draw, while no
  // primitive is rendered, so the tests can flush states without setting up vertex data.
  void draw()
  {
    int first = 0, count = 0;
    device_->multi_draw_arrays(GA::triangle_list, &first, &count, 1);
  }
  std::shared_ptr<Shader_program> program_;
};

} // namespace

TEST(Device_create, API_without_back_end_throws_the_create_error)
{
  // Only OpenGL is built here: the Direct3D values and unknown ones alike
  // have no back end.
  for (int api : {0, 2, 3, 4}) {
    // The message and component are checked as well as the type, so that another internal error
    // from the same call does not pass. FAIL returns from the whole test, so the first value that
    // does not throw ends the loop.
    try {
      Device::create(Common::Graphics_API(api), nullptr);
      FAIL() << "api " << api;
    } catch (const Common::Internal_error_exception& e) {
      EXPECT_STREQ(e.message(), "Device::create ERROR, error creating rendering device.");
      EXPECT_EQ(e.component(), 8u);
    }
  }
}

TEST(Device_create, bind_helper_needs_a_shared_device)
{
  // The temporary shared pointer owns the original device and not this copy. A weak reference back
  // to an owner therefore has nothing to lock here, which is what std::bad_weak_ptr reports.
  Device device(
      *Device::create(Common::Graphics_API::OpenGL, nullptr)); // a copy no shared pointer owns
  EXPECT_THROW(device.get_bind_helper(), std::bad_weak_ptr);
}

// Works on a Device_state alone, with no device and no GL calls: what would be sent is read from
// the pending list.
TEST(Device_state_recording, repeats_are_dropped_until_the_kind_is_forgotten)
{
  auto state = Device_state::create();
  int sent = 0;
  // Plays the part of a draw: it counts the pending values and then empties the list. clear_states
  // leaves the cached values in place, which is why the same request right after it counts 0.
  auto pending = [&] {
    sent = 0;
    state->for_each_pending([&](const Render_state::Value&) { ++sent; });
    state->clear_states();
    return sent;
  };
  state->set_enable_blending(false); // first request is sent even if it equals the cache
  EXPECT_EQ(pending(), 1);
  state->set_enable_blending(false);
  EXPECT_EQ(pending(), 0);
  // The cache follows the requests and not what was sent. After true is requested, false differs
  // from the cache and is recorded; the third call equals the cache and is dropped. The kind holds
  // a single pending value, so the count is 1 and not 2.
  state->set_enable_blending(true);
  state->set_enable_blending(false); // back to the cached value, but the cache now says true
  state->set_enable_blending(false);
  EXPECT_EQ(pending(), 1);
  // Forgets which values are current, so the next request counts as a first one and is recorded
  // although it asks for false once more.
  state->clear_current_render_states();
  state->set_enable_blending(false);
  EXPECT_EQ(pending(), 1);
  EXPECT_FALSE(state->cached<Render_state::Blend_state_enabled>().enabled);
}

TEST(Device_state_recording, sampler_states_repeat_only_when_changed)
{
  auto state = Device_state::create();
  state->set_sampler_state(GA::fragment_shader, 1, GA::Texture_sampling_mode::linear,
                           GA::Texture_wrap_mode::repeat, GA::Texture_mipmap_mode::none);
  // Requested second but expected first below: the pending samplers are sorted by their key, in
  // which the stage comes before the unit, and not by the order of the requests.
  state->set_sampler_state(GA::vertex_shader, 2, GA::Texture_sampling_mode::point,
                           GA::Texture_wrap_mode::clamp, GA::Texture_mipmap_mode::none);
  ASSERT_EQ(state->pending_sampler_states().size(), 2u);
  EXPECT_EQ(state->pending_sampler_states().begin()->first.stage,
            GA::vertex_shader); // stage orders first
  // Empties the pending samplers only. The remembered sampler for fragment unit 1 survives, so the
  // identical request that follows adds nothing until clear_current_render_states is called.
  state->clear_states();
  state->set_sampler_state(GA::fragment_shader, 1, GA::Texture_sampling_mode::linear,
                           GA::Texture_wrap_mode::repeat, GA::Texture_mipmap_mode::none);
  EXPECT_TRUE(state->pending_sampler_states().empty());
  state->clear_current_render_states();
  state->set_sampler_state(GA::fragment_shader, 1, GA::Texture_sampling_mode::linear,
                           GA::Texture_wrap_mode::repeat, GA::Texture_mipmap_mode::none);
  EXPECT_EQ(state->pending_sampler_states().size(), 1u);
}

TEST_F(Device_test, state_cache_sends_only_what_changes)
{
  // Each case gets a device and a callback that draws with it. The expected list is complete and
  // ordered: a missing, extra or swapped state call fails the case.
  struct Case {
    const char* name;
    std::function<void(Device&, std::function<void()>)> run;
    std::vector<std::string> expected;
  };
  const std::string blend = s(GL_BLEND);
  const std::vector<Case> cases = {
      {"on, draw, on again",
       [](Device& d, auto draw) {
         d.set_enable_blending(true);
         draw();
         d.set_enable_blending(true);
         draw();
       },
       {"glEnable(" + blend + ")"}},
      {"A, B, A before one draw",
       [](Device& d, auto draw) {
         // The last request equals the first but differs from B, which the cache holds by then, so
         // it is recorded again. It replaces the pending B, and one call with the final factors
         // goes out.
         d.set_blend_function(GA::one, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
         d.set_blend_function(GA::src_alpha, GA::zero, GA::one, GA::zero);
         d.set_blend_function(GA::one, GA::inv_src_alpha, GA::one, GA::inv_src_alpha);
         draw();
       },
       {"glBlendFuncSeparate(" + s(GL_ONE) + ", " + s(GL_ONE_MINUS_SRC_ALPHA) + ", " + s(GL_ONE) +
        ", " + s(GL_ONE_MINUS_SRC_ALPHA) + ")"}},
      {"cached value after unbind_objects is sent again",
       [](Device& d, auto draw) {
         // Without the unbind_objects call in between, the second request would be dropped as a
         // repeat and glEnable would appear once.
         d.set_enable_depth_test(true);
         draw();
         d.unbind_objects();
         d.set_enable_depth_test(true);
         draw();
       },
       {"glEnable(" + s(GL_DEPTH_TEST) + ")", "glEnable(" + s(GL_DEPTH_TEST) + ")"}},
      {"kinds go out in ascending type order",
       [](Device& d, auto draw) {
         // The requests are made in a deliberately mixed order. Blending, colour mask, stencil
         // mask and scissor come out in that order whatever the sequence of the setters, so code
         // must not rely on call order between different kinds.
         d.set_scissor_rect(1, 2, 3, 4);
         d.set_stencil_write_mask(0x0F);
         d.set_enable_blending(false);
         d.set_polygon_fill_mode(GA::Polygon_mode::wireframe); // no GL call at all
         d.set_color_mask(true, false, true, false);
         draw();
       },
       {"glDisable(" + blend + ")", "glColorMask(1, 0, 1, 0)", "glStencilMask(15)",
        "glScissor(1, 2, 3, 4)"}},
      {"cull modes",
       [](Device& d, auto draw) {
         // Culling a winding is done by declaring the opposite one as front: ccw gives GL_CW. Both
         // none and cw give GL_CCW and differ only in glDisable or glEnable. The second GL_CCW is
         // sent although GL has it already, because the cache compares whole cull modes and not
         // single GL calls.
         d.set_cull_mode(GA::Cull_mode::ccw);
         draw();
         d.set_cull_mode(GA::Cull_mode::none);
         draw();
         d.set_cull_mode(GA::Cull_mode::cw);
         draw();
       },
       {"glFrontFace(" + s(GL_CW) + ")", "glEnable(" + s(GL_CULL_FACE) + ")",
        "glFrontFace(" + s(GL_CCW) + ")", "glDisable(" + s(GL_CULL_FACE) + ")",
        "glFrontFace(" + s(GL_CCW) + ")", "glEnable(" + s(GL_CULL_FACE) + ")"}},
      {"equal stencil functions make one call, different ones two",
       [](Device& d, auto draw) {
         // The first function is for front faces and the second for back faces; reference and mask
         // are shared by both. Equal functions can therefore be joined into one GL_FRONT_AND_BACK
         // call.
         d.set_stencil_func(GA::Compare_function::equal, GA::Compare_function::equal, 3, 0xFF);
         draw();
         d.set_stencil_func(GA::Compare_function::less, GA::Compare_function::always, 3, 0x7F);
         draw();
       },
       {"glStencilFuncSeparate(" + s(GL_FRONT_AND_BACK) + ", " + s(GL_EQUAL) + ", 3, 255)",
        "glStencilFuncSeparate(" + s(GL_FRONT) + ", " + s(GL_LESS) + ", 3, 127)",
        "glStencilFuncSeparate(" + s(GL_BACK) + ", " + s(GL_ALWAYS) + ", 3, 127)"}},
      {"stencil operations per face and depth state",
       [](Device& d, auto draw) {
         // The first three operations go to the front face and the last three to the back face, in
         // the order stencil fail, depth fail, pass. The saturating decrement becomes GL_DECR,
         // which stops at zero, and the wrapping increment becomes GL_INCR_WRAP.
         d.set_stencil_operation(GA::Stencil_operation::keep, GA::Stencil_operation::incr_wrap,
                                 GA::Stencil_operation::replace, GA::Stencil_operation::zero,
                                 GA::Stencil_operation::decr_sat, GA::Stencil_operation::invert);
         d.set_depth_func(GA::Compare_function::greater_equal);
         d.set_enable_depth_write(false);
         d.set_blend_operation(GA::Blend_operation::rev_subtract);
         draw();
       },
       {"glBlendEquation(" + s(GL_FUNC_REVERSE_SUBTRACT) + ")", "glDepthFunc(" + s(GL_GEQUAL) + ")",
        "glDepthMask(0)",
        "glStencilOpSeparate(" + s(GL_FRONT) + ", " + s(GL_KEEP) + ", " + s(GL_INCR_WRAP) + ", " +
            s(GL_REPLACE) + ")",
        "glStencilOpSeparate(" + s(GL_BACK) + ", " + s(GL_ZERO) + ", " + s(GL_DECR) + ", " +
            s(GL_INVERT) + ")"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case starts with an empty cache. With a shared one, a value left by an
    // earlier case could swallow a call that this case expects.
    auto device = Device::create(Common::Graphics_API::OpenGL, nullptr);
    // The program moves from the fixture's device to the case's device before the recorder exists,
    // so the calls made by the move are not recorded.
    program_->deactivate(device_);
    program_->activate(device);
    Gl_call_recorder recorder;
    c.run(*device, [&] {
      program_->activate(device); // again after unbind_objects
      int first = 0, count = 0;
      device->multi_draw_arrays(GA::triangle_list, &first, &count, 1);
    });
    EXPECT_EQ(state_calls(recorder), c.expected);
    // Hands the program back, so that the next round, which begins by deactivating it on device_,
    // finds it active there.
    device->unbind_objects();
    program_->activate(device_);
  }
}

TEST_F(Device_test, set_rendering_hints_makes_the_cache_send_depth_writes_again)
{
  // Puts true into both the cache and GL. The same request further down would then be dropped if
  // set_rendering_hints did not make the cache forget the value, and depth writes would stay off.
  device_->set_enable_depth_write(true);
  draw();
  set_rendering_hints(device_); // glDepthMask(GL_FALSE) behind the cache
  Gl_call_recorder recorder;
  device_->set_enable_depth_write(true);
  draw();
  EXPECT_THAT(state_calls(recorder), ElementsAre("glDepthMask(1)"));
  // Starts with the opposite of the expected value, so a read that writes nothing cannot pass.
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_TRUE);
}

TEST_F(Device_test, draw_without_program_throws_and_sends_nothing)
{
  program_->deactivate(device_);
  // Leaves a state waiting, so the test can tell whether the failed draws sent or lost it. The
  // program check has to come before the states are applied for the empty recording below to hold.
  device_->set_enable_blending(true);
  Gl_call_recorder recorder;
  int first = 0, count = 3;
  try {
    device_->multi_draw_arrays(GA::triangle_list, &first, &count, 1);
    FAIL();
  } catch (const Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Device::apply_states ERROR, Current shader programe is null!");
    EXPECT_EQ(e.component(), 8u);
  }
  // The indexed draw goes through the same check, and the first failure does not change how the
  // second draw behaves.
  EXPECT_THROW(device_->draw_elements(GA::triangle_list, GA::uint16, nullptr, 0, 3, 0, 3),
               Common::Internal_error_exception);
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_TRUE(device_->state().has_pending_render_states()); // still pending
}

TEST_F(Device_test, draw_calls_map_offsets_and_counts)
{
  // Zero indices to draw from, so that the draws read inside a buffer.
  GLuint indices = 0;
  glGenBuffers(1, &indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  // 32 indices of 4 bytes fill the 128 bytes uploaded next. The furthest read below starts at byte
  // 40 and takes 6 four-byte indices, so it ends at byte 64.
  const std::vector<std::uint32_t> zeros(32, 0);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, 128, zeros.data(), GL_STATIC_DRAW);
  Gl_call_recorder recorder;
  int firsts[] = {0, 4}, counts[] = {3, 6};
  // With zero ranges the arrays are not drawn from at all, although both hold valid entries.
  device_->multi_draw_arrays(GA::triangle_strip, firsts, counts, 0);
  EXPECT_EQ(recorder.count("glDrawArrays"), 0u);
  device_->multi_draw_arrays(GA::triangle_strip, firsts, counts, 2);
  // The start index becomes a byte offset that depends on the index size: 10 × 4 = 40 here. The
  // 16-bit draw after it adds its base pointer: 8 + 10 × 2 = 28.
  device_->draw_elements(GA::triangle_list, GA::uint32, nullptr, 0, 0, 10, 6);
  device_->draw_elements(GA::line_list, GA::uint16, reinterpret_cast<const void*>(8), 0, 0, 10, 2);
  // An unknown primitive type is drawn as points and not rejected.
  device_->draw_elements(GA::Primitive_type(9), GA::uint16, nullptr, 0, 0, 0, 1);
  EXPECT_THAT(
      recorder.texts_without({"glGetError"}),
      ElementsAre("glDrawArrays(" + s(GL_TRIANGLE_STRIP) + ", 0, 3)",
                  "glDrawArrays(" + s(GL_TRIANGLE_STRIP) + ", 4, 6)",
                  "glDrawElements(" + s(GL_TRIANGLES) + ", 6, " + s(GL_UNSIGNED_INT) + ", 40)",
                  "glDrawElements(" + s(GL_LINES) + ", 2, " + s(GL_UNSIGNED_SHORT) + ", 28)",
                  "glDrawElements(" + s(GL_POINTS) + ", 1, " + s(GL_UNSIGNED_SHORT) + ", 0)"));
  glDeleteBuffers(1, &indices);
}

TEST_F(Device_test, clear_sends_render_states_first_and_needs_no_program)
{
  // Unlike the draws, clear has to work without a program. It still sends the pending states
  // first, because glClear obeys the colour mask.
  program_->deactivate(device_);
  // Sets the buffer to zero with direct GL calls, so the masked green channel has a known value to
  // keep. The red and blue bytes read later are 0.6 × 255 = 153 and 0.2 × 255 = 51.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  device_->set_color_mask(true, false, true, true);
  Gl_call_recorder recorder;
  device_->clear(GA::clear_color, 0.6f, 0.4f, 0.2f, 0.0f, 1.0f, 0);
  EXPECT_THAT(recorder.texts_without({"glGetError"}),
              ElementsAre("glColorMask(1, 0, 1, 1)", "glClearColor(0.6, 0.4, 0.2, 0)",
                          "glClear(" + s(GL_COLOR_BUFFER_BIT) + ")"));
  EXPECT_EQ(hal_test::read_pixel(3, 3), (hal_test::Rgba{153, 0, 51, 0})); // green masked off
  // With the mask open again the same clear colour also reaches green: 0.4 × 255 = 102.
  device_->set_color_mask(true, true, true, true);
  device_->clear(GA::clear_color | GA::clear_depth | GA::clear_stencil, 0.6f, 0.4f, 0.2f, 0.0f,
                 0.5f, 7);
  EXPECT_EQ(hal_test::read_pixel(0, 15), (hal_test::Rgba{153, 102, 51, 0}));
  recorder.clear();
  // Empty flags still make a glClear call, but no clear colour is set for it.
  device_->clear(0, 0, 0, 0, 0, 0, 0);
  EXPECT_THAT(recorder.texts_without({"glGetError"}), ElementsAre("glClear(0)"));
}

TEST_F(Device_test, viewport_and_back_buffer_size)
{
  // The reported size is the viewport's width and height; the origin (2, 3) plays no part in it.
  device_->set_viewport(2, 3, 10, 12);
  EXPECT_EQ(device_->get_back_buffer_dimentions(), (std::pair<std::int32_t, std::int32_t>(10, 12)));
}

TEST(Gl_maps, out_of_range_values_take_the_fallbacks)
{
  // Each map is probed at its last valid value and one beyond. The fallbacks differ: GL_ZERO for
  // blend factors, GL_LESS for comparisons, GL_KEEP for stencil operations and GL_POINTS for
  // primitives. Negative input takes the fallback too.
  EXPECT_EQ(gl_blend_factor(10), unsigned(GL_SRC_ALPHA_SATURATE));
  EXPECT_EQ(gl_blend_factor(11), unsigned(GL_ZERO));
  EXPECT_EQ(gl_blend_factor(-1), unsigned(GL_ZERO));
  EXPECT_EQ(gl_compare_function(8), unsigned(GL_LESS));
  EXPECT_EQ(gl_stencil_operation(4), unsigned(GL_INCR));
  EXPECT_EQ(gl_stencil_operation(8), unsigned(GL_KEEP));
  EXPECT_EQ(gl_primitive_type(5), unsigned(GL_TRIANGLE_FAN));
  EXPECT_EQ(gl_primitive_type(6), unsigned(GL_POINTS));
}

TEST(Pixel_formats, gl_mapping)
{
  struct Case {
    GA::Pixel_format format;
    unsigned size, gl_format, type;
    int internal;
    bool result;
  };
  // The rgba32f row shows that a failed lookup still fills the outputs, with plain 8-bit RGBA
  // values. Only the returned bool tells it from a real match.
  const Case cases[] = {
      {GA::b8g8r8a8, 4, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, true},
      {GA::d24fs8, 4, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES, GL_DEPTH24_STENCIL8_OES,
       true},
      {GA::r16s, 2, GL_ALPHA, GL_SHORT, GL_ALPHA, true},
      {GA::rgba32f, 4, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, false},
      {GA::dxt1, 8, 77, GL_UNSIGNED_BYTE, 99, true}, // size halved, format and internal kept
      {GA::dxt5, 16, 77, GL_UNSIGNED_BYTE, 99, true},
  };
  for (const auto& c : cases) {
    // The outputs also serve as inputs, so they start with recognisable values. Compressed formats
    // leave format at 77 and internal at 99, and dxt1 turns the size of 16 into 8; the other rows
    // overwrite all four.
    unsigned size = 16, format = 77, type = 0;
    int internal = 99;
    EXPECT_EQ(format_to_gl_size_and_format(c.format, size, format, type, internal), c.result)
        << c.format;
    EXPECT_EQ(size, c.size) << c.format;
    EXPECT_EQ(format, c.gl_format) << c.format;
    EXPECT_EQ(type, c.type) << c.format;
    EXPECT_EQ(internal, c.internal) << c.format;
  }
}

TEST_F(Device_test, gl_errors_are_reported_and_drained)
{
  glEnable(0x1234); // invalid enum
  // Raises GL_INVALID_ENUM as well, so the expected name is the same whichever of the two errors
  // is reported.
  glBindBuffer(0x5678, 0);
  EXPECT_STREQ(get_gl_error(), "GL_INVALID_ENUM");
  glEnable(0x1234);
  clear_gl_errors();
  // No error is reported as a null pointer and not as an empty string, so callers have to compare
  // before printing.
  EXPECT_EQ(get_gl_error(), nullptr);
}

TEST_F(Device_test, extension_tests_search_the_extension_string)
{
  // These answers belong to the context the tests run in. A driver with another extension list can
  // change them without any change in the functions.
  EXPECT_TRUE(check_if_gl_extension_is_supported("GL_OES_element_index_uint"));
  EXPECT_FALSE(check_if_gl_extension_is_supported("ARB_vertex_array_object"));
  EXPECT_FALSE(check_if_gl_extension_is_supported("GL_made_up_extension"));
  EXPECT_TRUE(map_buffer_is_supported(device_));
  EXPECT_FALSE(non_power_of_two_textures_are_supported(device_));
  EXPECT_TRUE(is_glsl_supported());
}
