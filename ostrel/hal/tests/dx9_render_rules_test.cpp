// The Direct3D 9 device's translations: render states, samplers, primitive
// counts and clears, with the cases the device has to get right (separate
// alpha always on, stencil reference above 255, the clamped clear colour).
#include "dx/direct3d_constants.h"
#include "dx/render_rules_dx9.h"
#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::HAL;
using namespace Wexo_ostrel::HAL::Dx;
namespace GA = Wexo_ostrel::Graphics_abstraction;
namespace RS = Wexo_ostrel::HAL::Render_state;
using Calls = std::vector<Dx9_state_value>;

TEST(Dx9_render_states, blend_function_always_enables_separate_alpha)
{
  // Colour and alpha use the same factors here, yet the switch for separate alpha is still set to
  // 1 and all five calls are expected, in this order.
  RS::Blend_function same{GA::src_alpha, GA::inv_src_alpha, GA::src_alpha, GA::inv_src_alpha};
  EXPECT_EQ(dx9_render_states(same), (Calls{{d3drs_separatealphablendenable, 1},
                                            {d3drs_srcblend, d3dblend_srcalpha},
                                            {d3drs_destblend, d3dblend_invsrcalpha},
                                            {d3drs_srcblendalpha, d3dblend_srcalpha},
                                            {d3drs_destblendalpha, d3dblend_invsrcalpha}}));
  // Traced by number: 6 is destination colour, 8 is destination alpha, 10 is the saturated source
  // alpha and 11 lies past the end of the table.
  RS::Blend_function mixed{GA::Blend_factor(6), GA::Blend_factor(8), GA::Blend_factor(10),
                           GA::Blend_factor(11)};
  // Destination colour and alpha swap places between the two numberings;
  // an unknown factor gives 0.
  EXPECT_EQ(dx9_render_states(mixed), (Calls{{d3drs_separatealphablendenable, 1},
                                             {d3drs_srcblend, d3dblend_destcolor},
                                             {d3drs_destblend, d3dblend_destalpha},
                                             {d3drs_srcblendalpha, d3dblend_srcalphasat},
                                             {d3drs_destblendalpha, 0}}));
}

TEST(Dx9_render_states, one_value_states)
{
  // These kinds each turn into exactly one render-state call; the blend function and the stencil
  // function and operations, which need several, have tests of their own.
  struct Case {
    RS::Value value;
    Dx9_state_value call;
  };
  // The colour mask is a sum of bits, red 1, green 2, blue 4 and alpha 8, so red with blue gives 5
  // and green with alpha gives 10. The rows with out-of-range numbers show fallbacks that differ
  // by kind: 0 for the blend operation, none for culling, solid for filling and less for
  // comparisons.
  const Case cases[] = {
      {RS::Blend_state_enabled{true}, {d3drs_alphablendenable, 1}},
      {RS::Color_mask{true, false, true, false}, {d3drs_colorwriteenable, 5}},
      {RS::Color_mask{false, true, false, true}, {d3drs_colorwriteenable, 10}},
      {RS::Blend_operation{GA::Blend_operation::rev_subtract},
       {d3drs_blendop, d3dblendop_revsubtract}},
      {RS::Blend_operation{GA::Blend_operation(9)}, {d3drs_blendop, 0}},
      {RS::Cull_mode{GA::Cull_mode::ccw}, {d3drs_cullmode, d3dcull_ccw}},
      {RS::Cull_mode{GA::Cull_mode::cw}, {d3drs_cullmode, d3dcull_cw}},
      {RS::Cull_mode{GA::Cull_mode(5)}, {d3drs_cullmode, d3dcull_none}},
      {RS::Scissor_test_enabled{true}, {d3drs_scissortestenable, 1}},
      {RS::Polygon_fill_mode{GA::Polygon_mode::point}, {d3drs_fillmode, d3dfill_point}},
      {RS::Polygon_fill_mode{GA::Polygon_mode(3)}, {d3drs_fillmode, d3dfill_solid}},
      {RS::Depth_test_enabled{false}, {d3drs_zenable, 0}},
      {RS::Depth_function{GA::Compare_function(6)}, {d3drs_zfunc, d3dcmp_greaterequal}},
      {RS::Depth_function{GA::Compare_function(8)}, {d3drs_zfunc, d3dcmp_less}},
      {RS::Depth_write_enabled{true}, {d3drs_zwriteenable, 1}},
      {RS::Stencil_test_enabled{true}, {d3drs_stencilenable, 1}},
      {RS::Stencil_write_mask{0x3C}, {d3drs_stencilwritemask, 0x3C}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dx9_render_states(c.value), Calls{c.call}) << "kind " << c.value.index();
}

TEST(Dx9_render_states, stencil_function_and_operations)
{
  // The reference of 300 does not fit in 8 bits and has to arrive as 300. The Direct3D 11 key, by
  // contrast, keeps only the low 8 bits.
  RS::Stencil_function function{GA::Compare_function::less, GA::Compare_function::always, 300, 255};
  // The front function uses the plain state and the back function the counter-clockwise one.
  // Reference and mask are sent once and serve both faces.
  EXPECT_EQ(dx9_render_states(function), (Calls{{d3drs_stencilfunc, d3dcmp_less},
                                                {d3drs_ccw_stencilfunc, d3dcmp_always},
                                                {d3drs_stencilref, 300},
                                                {d3drs_stencilmask, 255}}));
  using Op = GA::Stencil_operation;
  // Six successive numbers cover the operations from 3 up to 8, which is one past the last valid
  // value and falls back to keep. The first three go to the plain states and the others to the
  // counter-clockwise ones, each in the order fail, depth fail, pass.
  RS::Stencil_operation operations{Op(3), Op(4), Op(5), Op(6), Op(7), Op(8)};
  // Increment and decrement wrap (INCR, DECR), the saturating ones do not.
  EXPECT_EQ(dx9_render_states(operations), (Calls{{d3drs_stencilfail, d3dstencilop_incr},
                                                  {d3drs_stencilzfail, d3dstencilop_incrsat},
                                                  {d3drs_stencilpass, d3dstencilop_decr},
                                                  {d3drs_ccw_stencilfail, d3dstencilop_decrsat},
                                                  {d3drs_ccw_stencilzfail, d3dstencilop_invert},
                                                  {d3drs_ccw_stencilpass, d3dstencilop_keep}}));
}

TEST(Dx9_render_states, unknown_kind_is_logged_and_skipped)
{
  std::vector<std::string> lines;
  // Tag and message are joined, so the check at the end covers the complete text, including the
  // kind number.
  Wexo_ostrel::Platform::set_log_hook([&](int, const std::string& tag, const std::string& message) {
    lines.push_back(tag + ": " + message);
  });
  testing::internal::CaptureStdout();
  // The value is a valid blend state in both calls and only the kind number differs. Kind 15 gives
  // an empty list, so there is nothing to set on the device, while kind 0 translates as usual and
  // logs nothing.
  const auto none = dx9_render_states(15, RS::Value{RS::Blend_state_enabled{true}});
  const auto known = dx9_render_states(0, RS::Value{RS::Blend_state_enabled{true}});
  const std::string out = testing::internal::GetCapturedStdout();
  // Removes the hook while the vector it refers to still exists, so that log lines from later
  // tests do not reach it.
  Wexo_ostrel::Platform::set_log_hook({});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(known, (Calls{{d3drs_alphablendenable, 1}}));
  EXPECT_EQ(out, "");
  EXPECT_EQ(lines,
            std::vector<std::string>{"Ostrel: Direct3D back end: render-state kind 15 ignored"});
}

TEST(Dx9_sampler_states, five_calls_per_sampler)
{
  struct Case {
    int sampling, wrap, mip;
    std::uint32_t filter, mip_filter, address;
  };
  // Sampling 0 gives point and the other values linear. Mip mode 0 switches mip-maps off, 1 is
  // linear, and 2 and 3 take the row's own filter: point in the third row and linear in the
  // fourth. The unknown wrap mode 7 falls back to clamp.
  const Case cases[] = {
      {1, 2, 0, d3dtexf_linear, d3dtexf_none, d3dtaddress_mirror},
      {0, 1, 1, d3dtexf_point, d3dtexf_linear, d3dtaddress_wrap},
      {0, 0, 2, d3dtexf_point, d3dtexf_point,
       d3dtaddress_clamp}, // other mip modes follow the filter
      {2, 7, 3, d3dtexf_linear, d3dtexf_linear, d3dtaddress_clamp},
  };
  for (const auto& c : cases) {
    RS::Sampler_state state{GA::Texture_sampling_mode(c.sampling), GA::Texture_wrap_mode(c.wrap),
                            GA::Texture_mipmap_mode(c.mip)};
    const auto calls = dx9_sampler_states(state);
    // The result is copied into a Calls vector so that it compares with the expected list whatever
    // container it came in. One filter serves magnification and minification, and one address mode
    // serves u and v.
    EXPECT_EQ(Calls(calls.begin(), calls.end()), (Calls{{d3dsamp_magfilter, c.filter},
                                                        {d3dsamp_minfilter, c.filter},
                                                        {d3dsamp_mipfilter, c.mip_filter},
                                                        {d3dsamp_addressu, c.address},
                                                        {d3dsamp_addressv, c.address}}))
        << c.sampling << c.wrap << c.mip;
  }
}

TEST(Dx9_primitives, types_and_counts)
{
  struct Case {
    int type, vertices;
    std::int32_t d3d_type;
    int count;
  };
  // Left-over vertices are dropped: 7 vertices make 7 / 2 = 3 lines and 8 make 8 / 3 = 2
  // triangles. A line strip has one primitive fewer than vertices (4 gives 3); triangle strips and
  // fans have two fewer (5 gives 3, 6 gives 4). Unknown types become point lists, one primitive
  // per vertex.
  const Case cases[] = {
      {0, 5, d3dpt_pointlist, 5},    {1, 7, d3dpt_linelist, 3},      {2, 4, d3dpt_linestrip, 3},
      {3, 8, d3dpt_trianglelist, 2}, {4, 5, d3dpt_trianglestrip, 3}, {5, 6, d3dpt_trianglefan, 4},
      {6, 9, d3dpt_pointlist, 9},    {-1, 2, d3dpt_pointlist, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dx9_primitive_type(c.type), c.d3d_type) << c.type;
    // The count function takes the translated Direct3D type and not the engine's number, so the
    // translation has to run first.
    EXPECT_EQ(dx9_primitive_count(dx9_primitive_type(c.type), c.vertices), c.count) << c.type;
  }
  // A Direct3D type it does not know gives no primitives, unlike the type translation, which falls
  // back to points.
  EXPECT_EQ(dx9_primitive_count(99, 12), 0);
}

TEST(Dx9_clear, flags_and_colour_bytes)
{
  // Bit 1 is depth, 2 is stencil and 4 is colour, each translated on its own. The unknown bit 8 is
  // dropped and does not disturb the stencil bit next to it.
  EXPECT_EQ(dx9_clear_flags(7),
            std::uint32_t(d3dclear_target | d3dclear_zbuffer | d3dclear_stencil));
  EXPECT_EQ(dx9_clear_flags(1), std::uint32_t(d3dclear_zbuffer));
  EXPECT_EQ(dx9_clear_flags(2 | 8), std::uint32_t(d3dclear_stencil));
  EXPECT_EQ(dx9_clear_flags(4), std::uint32_t(d3dclear_target));

  struct Case {
    float r, g, b, a;
    std::uint32_t argb;
  };
  // The result is packed as alpha, red, green, blue from the top byte down. In the second row 1.5
  // becomes FF, -0.1 becomes 00, and 0.25 × 255 = 63.75 is cut to 63, or 3F. Alpha is clamped like
  // the colours, as the last row shows.
  const Case cases[] = {
      {1.0f, 0.5f, 0.0f, 1.0f, 0xFFFF7F00u},   // 0.5 × 255 = 127.5 truncates to 127
      {1.5f, -0.1f, 0.25f, 0.0f, 0x00FF003Fu}, // clamped, not wrapped to 126 and 231
      {2.0f, 2.0f, 2.0f, 2.0f, 0xFFFFFFFFu},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dx9_clear_color(c.r, c.g, c.b, c.a), c.argb) << c.r << ' ' << c.g;
}

} // namespace
