// The Direct3D 11 device's keys, descriptions, translations and state cache:
// what each pending state changes, which description a key gives (blending
// always adds and writes every channel, the read mask is reference and
// mask together) and that one object serves each distinct key.
#include "common/exception.h"
#include "dx/direct3d_constants.h"
#include "dx/render_rules_dx11.h"
#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::HAL;
using namespace Wexo_ostrel::HAL::Dx;
namespace GA = Wexo_ostrel::Graphics_abstraction;
namespace RS = Wexo_ostrel::HAL::Render_state;

// Folds one value of each kind into the keys and checks the returned group, which tells which
// state object or rectangle has to be set again.
TEST(Dx11_state_keys, each_state_changes_its_group)
{
  struct Case {
    RS::Value value;
    unsigned group;
  };
  using Op = GA::Stencil_operation;
  const Case cases[] = {
      {RS::Blend_state_enabled{false}, blend_group},
      {RS::Blend_function{GA::one, GA::zero, GA::one, GA::zero}, blend_group},
      {RS::Color_mask{}, blend_group},
      {RS::Blend_operation{GA::Blend_operation::subtract}, blend_group},
      {RS::Cull_mode{GA::Cull_mode::cw}, rasterizer_group},
      {RS::Scissor_test_enabled{true}, rasterizer_group},
      {RS::Polygon_fill_mode{GA::Polygon_mode::wireframe}, rasterizer_group},
      {RS::Depth_test_enabled{false}, depth_stencil_group},
      {RS::Depth_function{GA::Compare_function::always}, depth_stencil_group},
      {RS::Depth_write_enabled{false}, depth_stencil_group},
      {RS::Stencil_test_enabled{true}, depth_stencil_group},
      {RS::Stencil_function{GA::Compare_function::less, GA::Compare_function::never, 1, 0xFF},
       depth_stencil_group},
      {RS::Stencil_write_mask{3}, depth_stencil_group},
      {RS::Stencil_operation{Op(1), Op(2), Op(3), Op(4), Op(5), Op(6)}, depth_stencil_group},
      {RS::Scissor_rect{1, 2, 3, 4}, scissor_rect_group},
  };
  // One set of keys takes all the rows, so the checks after the loop see the sum of every fold. A
  // row that disturbed another group's fields would show there.
  Dx11_state_keys keys;
  for (const auto& c : cases)
    EXPECT_EQ(fold_render_state(keys, c.value), c.group) << "kind " << c.value.index();
  EXPECT_FALSE(keys.blend.enabled);
  EXPECT_EQ(keys.blend.src_color, 1);
  // The single subtract operation is written to both the colour and the alpha field, so the two
  // cannot differ through this state.
  EXPECT_EQ(keys.blend.operation_color, 2);
  EXPECT_EQ(keys.blend.operation_alpha, 2);
  // Color_mask{} has its channels off, and the key records that even though the description built
  // from it ignores the mask.
  EXPECT_FALSE(keys.blend.write_red || keys.blend.write_alpha);
  EXPECT_EQ(keys.rasterizer.cull_mode, 2);
  EXPECT_TRUE(keys.rasterizer.scissor_enabled);
  // Neither the cull mode nor any other folded state touches the winding, which keeps its default.
  EXPECT_FALSE(keys.rasterizer.front_counter_clockwise);
  EXPECT_EQ(keys.depth_stencil.depth_function, 7);
  EXPECT_EQ(keys.depth_stencil.stencil_write_mask, 3);
  // The six operations fill the front fields and then the back ones, so the last value given, 6,
  // ends up as the back face's pass operation.
  EXPECT_EQ(keys.depth_stencil.back_pass, 6);
}

TEST(Dx11_state_keys, unknown_kind_changes_nothing_and_is_logged)
{
  std::vector<std::string> tags;
  // Keeps the tags only, so the wording of the message is free to change here. Together with the
  // captured standard output it shows that the line goes to the hook and is not printed as well.
  Wexo_ostrel::Platform::set_log_hook(
      [&](int, const std::string& tag, const std::string&) { tags.push_back(tag); });
  testing::internal::CaptureStdout();
  Dx11_state_keys keys;
  // The kind number decides what is folded, not the type held in the value. Kind 15 changes
  // nothing although the value is a valid blend state, which is why blending is still enabled
  // below.
  const unsigned changed = fold_render_state(keys, 15, RS::Value{RS::Blend_state_enabled{false}});
  const unsigned known = fold_render_state(keys, 7, RS::Value{RS::Depth_test_enabled{false}});
  const std::string out = testing::internal::GetCapturedStdout();
  // The hook refers to the local vector, so it has to be removed before the test ends; a later log
  // line would otherwise write to a destroyed object.
  Wexo_ostrel::Platform::set_log_hook({});
  EXPECT_EQ(changed, unsigned(no_group));
  EXPECT_TRUE(keys.blend.enabled);
  EXPECT_EQ(known, unsigned(depth_stencil_group));
  EXPECT_EQ(out, "");
  // Exactly one tag: the unknown kind logs a line and the known one does not.
  EXPECT_EQ(tags, std::vector<std::string>{"Ostrel"});
}

TEST(Dx11_descriptions, blend_always_adds_and_writes_all_channels)
{
  Dx11_state_keys keys;
  // Subtract and a fully closed mask are the settings furthest from the result: the description
  // below still says add and 0x0F, which is all four channel bits. The blend factors were not
  // folded, so they show the key's defaults.
  fold_render_state(keys, RS::Blend_operation{GA::Blend_operation::subtract});
  fold_render_state(keys, RS::Color_mask{false, false, false, false});
  const auto d = dx11_blend_desc(keys.blend);
  EXPECT_TRUE(d.blend_enable);
  EXPECT_EQ(d.src_blend, d3d11_blend_src_alpha);
  EXPECT_EQ(d.dest_blend, d3d11_blend_inv_src_alpha);
  EXPECT_EQ(d.blend_op, d3d11_blend_op_add);
  EXPECT_EQ(d.blend_op_alpha, d3d11_blend_op_add);
  EXPECT_EQ(d.render_target_write_mask, 0x0F);

  // The key still tells the subtracting entry apart from the default one.
  State_object_cache<Blend_state_key, int> cache;
  int made = 0;
  // Returns a running number in place of a real state object, so equal results mean the same
  // cached object and made counts the creations.
  auto create = [&](const Blend_state_key&) { return ++made; };
  EXPECT_EQ(cache.get(Blend_state_key{}, create), 1);
  // Both keys lead to the same description but differ in operation and mask, and the cache
  // compares keys. It therefore creates a second object.
  EXPECT_EQ(cache.get(keys.blend, create), 2);
  EXPECT_EQ(cache.get(Blend_state_key{}, create), 1); // same settings, same object
  EXPECT_EQ(made, 2);
}

TEST(Dx11_descriptions, stencil_read_mask_and_reference)
{
  struct Case {
    int reference;
    std::uint8_t mask;
    std::uint8_t stored_reference, read_mask;
  };
  // The read mask is the stored reference combined with the mask: 0x1FF is cut to 0xFF, and 0xFF &
  // 0x0F gives 0x0F. In the last row 0x80 & 0x7F share no bit, so the read mask is 0.
  const Case cases[] = {
      {1, 0xFF, 0x01, 0x01},
      {0x1FF, 0x0F, 0xFF, 0x0F}, // only the low 8 bits of the reference are kept
      {0x80, 0x7F, 0x80, 0x00},
  };
  for (const auto& c : cases) {
    Dx11_state_keys keys;
    fold_render_state(keys,
                      RS::Stencil_function{GA::Compare_function::equal,
                                           GA::Compare_function::greater, c.reference, c.mask});
    EXPECT_EQ(keys.depth_stencil.stencil_reference, c.stored_reference) << c.reference;
    const auto d = dx11_depth_stencil_desc(keys.depth_stencil);
    EXPECT_EQ(d.stencil_read_mask, c.read_mask) << c.reference;
    EXPECT_EQ(d.front_face.function, d3d11_comparison_equal);
    EXPECT_EQ(d.back_face.function, d3d11_comparison_greater);
  }
  // Fills a key directly, without folding. The fields left alone show the defaults, such as the
  // less comparison for depth, and the front and back operations are set apart to prove that they
  // are not mixed up.
  Depth_stencil_state_key key;
  key.depth_write = false;
  key.front_depth_fail = 3;
  key.back_fail = 5;
  const auto d = dx11_depth_stencil_desc(key);
  EXPECT_EQ(d.depth_write_mask, d3d11_depth_write_mask_zero);
  EXPECT_EQ(d.depth_function, d3d11_comparison_less);
  EXPECT_EQ(d.front_face.depth_fail_op, d3d11_stencil_op_incr);
  EXPECT_EQ(d.back_face.fail_op, d3d11_stencil_op_decr);
  // Depth writing is a mask in Direct3D 11 and not a switch: the default key gives the "all" value
  // and a false flag the "zero" one.
  EXPECT_EQ(dx11_depth_stencil_desc(Depth_stencil_state_key{}).depth_write_mask,
            d3d11_depth_write_mask_all);
}

TEST(Dx11_descriptions, rasterizer_and_sampler)
{
  Rasterizer_state_key key;
  key.cull_mode = 1;
  key.fill_mode = 2;
  key.scissor_enabled = true;
  const auto r = dx11_rasterizer_desc(key);
  EXPECT_EQ(r.cull_mode, d3d11_cull_back);
  EXPECT_EQ(r.fill_mode, d3d11_fill_wireframe);
  EXPECT_TRUE(r.scissor_enable);
  // No key field was set for this; depth clipping is on in the description regardless.
  EXPECT_TRUE(r.depth_clip_enable);

  const auto s = dx11_sampler_desc(RS::Sampler_state{GA::Texture_sampling_mode::linear,
                                                     GA::Texture_wrap_mode::repeat,
                                                     GA::Texture_mipmap_mode::none});
  EXPECT_EQ(s.filter, d3d11_filter_min_mag_mip_linear);
  EXPECT_EQ(s.address_u, d3d11_texture_address_wrap);
  EXPECT_EQ(s.address_w, d3d11_texture_address_wrap);
  // The largest float leaves the level of detail without an upper limit, even for a sampler whose
  // mip-map mode is none.
  EXPECT_EQ(s.max_lod, std::numeric_limits<float>::max());
  // The mip-map mode does not enter the description.
  const auto a = dx11_sampler_desc(RS::Sampler_state{GA::Texture_sampling_mode::point,
                                                     GA::Texture_wrap_mode::clamp,
                                                     GA::Texture_mipmap_mode::linear});
  EXPECT_EQ(a.filter, d3d11_filter_min_mag_mip_point);
  EXPECT_EQ(a.address_v, d3d11_texture_address_clamp);
}

TEST(Dx11_translations, tables_and_fallbacks)
{
  struct Case {
    const char* table;
    std::int32_t (*translate)(int);
    std::vector<std::int32_t> expected; // for 0, 1, 2, ... then one value beyond
  };
  // The last number in each row is the fallback. In the blend row inputs 6 to 9 give 9, 10, 7, 8,
  // because destination colour and destination alpha are numbered in the opposite order in
  // Direct3D. In the fill row 1 and 2 both give 2, since Direct3D 11 only has wireframe and solid.
  const Case cases[] = {
      {"topology", dx11_topology, {1, 2, 3, 4, 5, 13, 0}},
      {"blend factor", dx11_blend_factor, {1, 2, 3, 4, 5, 6, 9, 10, 7, 8, 11, 1}},
      {"compare", dx11_compare_function, {1, 2, 3, 4, 5, 6, 7, 8, 2}},
      {"stencil op", dx11_stencil_operation, {1, 2, 3, 7, 4, 8, 5, 6, 1}},
      {"cull", dx11_cull_mode, {1, 3, 2, 1}},
      {"fill", dx11_fill_mode, {3, 2, 2, 3}},
      {"address", dx11_texture_address, {3, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(c.translate(static_cast<int>(i)), c.expected[i]) << c.table << ' ' << i;
    // A negative value has to take the same fallback as one past the end, so it must not be used
    // as a table index.
    EXPECT_EQ(c.translate(-1), c.expected.back()) << c.table;
  }
}

TEST(Dx11_device_rules, clears_and_viewport_size)
{
  struct Case {
    unsigned flags;
    bool depth_stencil, color;
  };
  // Flags 1 and 2 each select the depth-stencil target, as both parts share one view; 4 selects
  // colour. Bit 8 is unknown and selects nothing.
  const Case cases[] = {
      {2, true, false}, {1, true, false}, {4, false, true}, {7, true, true}, {8, false, false}};
  for (const auto& c : cases) {
    const auto t = dx11_clear_targets(c.flags);
    EXPECT_EQ(t.depth_stencil, c.depth_stencil) << c.flags;
    EXPECT_EQ(t.color, c.color) << c.flags;
  }
  // The fractions are cut off and not rounded: 799.7 gives 799.
  EXPECT_EQ(dx11_viewport_dimensions(799.7f, 600.2f), std::make_pair(799, 600));
}

TEST(Dx11_state_cache, failed_creation_leaves_the_key_out)
{
  State_object_cache<Rasterizer_state_key, int> cache;
  Rasterizer_state_key key;
  key.scissor_enabled = true;
  // The entry may only be stored once creation has returned. If the key went in first, the
  // exception would leave an empty object behind and later lookups would hand it out.
  EXPECT_THROW(cache.get(key,
                         [](const Rasterizer_state_key&) -> int {
                           throw Wexo_ostrel::Common::Internal_error_exception(
                               "Device_dx11::get_rasterizer_state ERROR, error creating rasterizer "
                               "state!",
                               8);
                         }),
               Wexo_ostrel::Common::Internal_error_exception);
  EXPECT_EQ(cache.size(), 0u);
  // The same key is tried again after the failure, so a passing error does not block it for good.
  EXPECT_EQ(cache.get(key, [](const Rasterizer_state_key&) { return 4; }), 4);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(Dx11_state_keys, order_field_by_field)
{
  // The two keys differ in one field each, in opposite directions, so the result shows which field
  // is compared first.
  Rasterizer_state_key cull, winding;
  cull.cull_mode = 2;
  winding.front_counter_clockwise = true;
  // The winding decides first, whatever the cull mode.
  EXPECT_TRUE(cull < winding);
  EXPECT_FALSE(winding < cull);
  Blend_state_key a, b;
  b.write_alpha = false;
  EXPECT_TRUE(b < a); // false orders before true
  // A key must not order before itself; sorted containers need this to recognise two keys as
  // equal.
  EXPECT_FALSE(a < a);
}

} // namespace
