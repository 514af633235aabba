// The Direct3D numbers the back-end tables and rules hand out, as constants
// of our own: these files build on every platform, where no Direct3D header
// exists. Each name is the published one in lower case (the published
// upper-case names are macros in the Windows headers and would clash). The
// list is one macro so that a test can compare every number with the
// committed fixture read from the headers.
#pragma once

#include <cstdint>

// X(name, value)
#define OSTREL_DIRECT3D_CONSTANTS(X)                                                               \
  /* Direct3D 9 formats */                                                                         \
  X(d3dfmt_a32b32g32r32f, 116)                                                                     \
  X(d3dfmt_a16b16g16r16f, 113)                                                                     \
  X(d3dfmt_a8r8g8b8, 21)                                                                           \
  X(d3dfmt_x8r8g8b8, 22)                                                                           \
  X(d3dfmt_r32f, 114)                                                                              \
  X(d3dfmt_d24s8, 75)                                                                              \
  X(d3dfmt_a1r5g5b5, 25)                                                                           \
  X(d3dfmt_r5g6b5, 23)                                                                             \
  X(d3dfmt_r16f, 111)                                                                              \
  X(d3dfmt_a8, 28)                                                                                 \
  X(d3dfmt_dxt1, 0x31545844)                                                                       \
  X(d3dfmt_dxt3, 0x33545844)                                                                       \
  X(d3dfmt_dxt5, 0x35545844)                                                                       \
  X(d3dfmt_d16, 80)                                                                                \
  X(d3dfmt_d24x8, 77)                                                                              \
  X(d3dfmt_d32, 71)                                                                                \
  X(d3dfmt_a16b16g16r16, 36)                                                                       \
  /* DXGI formats */                                                                               \
  X(dxgi_format_unknown, 0)                                                                        \
  X(dxgi_format_r32g32b32a32_float, 2)                                                             \
  X(dxgi_format_r32g32b32_float, 6)                                                                \
  X(dxgi_format_r16g16b16a16_float, 10)                                                            \
  X(dxgi_format_r32g32_float, 16)                                                                  \
  X(dxgi_format_r8g8b8a8_unorm, 28)                                                                \
  X(dxgi_format_d32_float, 40)                                                                     \
  X(dxgi_format_r32_float, 41)                                                                     \
  X(dxgi_format_r24g8_typeless, 44)                                                                \
  X(dxgi_format_r16_float, 54)                                                                     \
  X(dxgi_format_d16_unorm, 55)                                                                     \
  X(dxgi_format_r16_snorm, 58)                                                                     \
  X(dxgi_format_a8_unorm, 65)                                                                      \
  X(dxgi_format_bc1_unorm, 71)                                                                     \
  X(dxgi_format_bc2_unorm, 74)                                                                     \
  X(dxgi_format_bc3_unorm, 77)                                                                     \
  X(dxgi_format_b5g6r5_unorm, 85)                                                                  \
  X(dxgi_format_b5g5r5a1_unorm, 86)                                                                \
  X(dxgi_format_b8g8r8a8_unorm, 87)                                                                \
  X(dxgi_format_b8g8r8x8_unorm, 88)                                                                \
  /* Direct3D 9 render states */                                                                   \
  X(d3drs_zenable, 7)                                                                              \
  X(d3drs_fillmode, 8)                                                                             \
  X(d3drs_zwriteenable, 14)                                                                        \
  X(d3drs_srcblend, 19)                                                                            \
  X(d3drs_destblend, 20)                                                                           \
  X(d3drs_cullmode, 22)                                                                            \
  X(d3drs_zfunc, 23)                                                                               \
  X(d3drs_alphablendenable, 27)                                                                    \
  X(d3drs_stencilenable, 52)                                                                       \
  X(d3drs_stencilfail, 53)                                                                         \
  X(d3drs_stencilzfail, 54)                                                                        \
  X(d3drs_stencilpass, 55)                                                                         \
  X(d3drs_stencilfunc, 56)                                                                         \
  X(d3drs_stencilref, 57)                                                                          \
  X(d3drs_stencilmask, 58)                                                                         \
  X(d3drs_stencilwritemask, 59)                                                                    \
  X(d3drs_colorwriteenable, 168)                                                                   \
  X(d3drs_blendop, 171)                                                                            \
  X(d3drs_scissortestenable, 174)                                                                  \
  X(d3drs_ccw_stencilfail, 186)                                                                    \
  X(d3drs_ccw_stencilzfail, 187)                                                                   \
  X(d3drs_ccw_stencilpass, 188)                                                                    \
  X(d3drs_ccw_stencilfunc, 189)                                                                    \
  X(d3drs_separatealphablendenable, 206)                                                           \
  X(d3drs_srcblendalpha, 207)                                                                      \
  X(d3drs_destblendalpha, 208)                                                                     \
  /* Direct3D 9 render-state values */                                                             \
  X(d3dblend_zero, 1)                                                                              \
  X(d3dblend_one, 2)                                                                               \
  X(d3dblend_srccolor, 3)                                                                          \
  X(d3dblend_invsrccolor, 4)                                                                       \
  X(d3dblend_srcalpha, 5)                                                                          \
  X(d3dblend_invsrcalpha, 6)                                                                       \
  X(d3dblend_destalpha, 7)                                                                         \
  X(d3dblend_invdestalpha, 8)                                                                      \
  X(d3dblend_destcolor, 9)                                                                         \
  X(d3dblend_invdestcolor, 10)                                                                     \
  X(d3dblend_srcalphasat, 11)                                                                      \
  X(d3dblendop_add, 1)                                                                             \
  X(d3dblendop_subtract, 2)                                                                        \
  X(d3dblendop_revsubtract, 3)                                                                     \
  X(d3dblendop_min, 4)                                                                             \
  X(d3dblendop_max, 5)                                                                             \
  X(d3dcmp_never, 1)                                                                               \
  X(d3dcmp_less, 2)                                                                                \
  X(d3dcmp_equal, 3)                                                                               \
  X(d3dcmp_lessequal, 4)                                                                           \
  X(d3dcmp_greater, 5)                                                                             \
  X(d3dcmp_notequal, 6)                                                                            \
  X(d3dcmp_greaterequal, 7)                                                                        \
  X(d3dcmp_always, 8)                                                                              \
  X(d3dstencilop_keep, 1)                                                                          \
  X(d3dstencilop_zero, 2)                                                                          \
  X(d3dstencilop_replace, 3)                                                                       \
  X(d3dstencilop_incrsat, 4)                                                                       \
  X(d3dstencilop_decrsat, 5)                                                                       \
  X(d3dstencilop_invert, 6)                                                                        \
  X(d3dstencilop_incr, 7)                                                                          \
  X(d3dstencilop_decr, 8)                                                                          \
  X(d3dcull_none, 1)                                                                               \
  X(d3dcull_cw, 2)                                                                                 \
  X(d3dcull_ccw, 3)                                                                                \
  X(d3dfill_point, 1)                                                                              \
  X(d3dfill_wireframe, 2)                                                                          \
  X(d3dfill_solid, 3)                                                                              \
  /* Direct3D 9 samplers */                                                                        \
  X(d3dsamp_addressu, 1)                                                                           \
  X(d3dsamp_addressv, 2)                                                                           \
  X(d3dsamp_magfilter, 5)                                                                          \
  X(d3dsamp_minfilter, 6)                                                                          \
  X(d3dsamp_mipfilter, 7)                                                                          \
  X(d3dtexf_none, 0)                                                                               \
  X(d3dtexf_point, 1)                                                                              \
  X(d3dtexf_linear, 2)                                                                             \
  X(d3dtaddress_wrap, 1)                                                                           \
  X(d3dtaddress_mirror, 2)                                                                         \
  X(d3dtaddress_clamp, 3)                                                                          \
  /* Direct3D 9 primitives, clears and locks */                                                    \
  X(d3dpt_pointlist, 1)                                                                            \
  X(d3dpt_linelist, 2)                                                                             \
  X(d3dpt_linestrip, 3)                                                                            \
  X(d3dpt_trianglelist, 4)                                                                         \
  X(d3dpt_trianglestrip, 5)                                                                        \
  X(d3dpt_trianglefan, 6)                                                                          \
  X(d3dclear_target, 1)                                                                            \
  X(d3dclear_zbuffer, 2)                                                                           \
  X(d3dclear_stencil, 4)                                                                           \
  X(d3dlock_readonly, 0x10)                                                                        \
  X(d3dlock_nooverwrite, 0x1000)                                                                   \
  X(d3dlock_discard, 0x2000)                                                                       \
  X(d3dusage_writeonly, 8)                                                                         \
  X(d3dusage_dynamic, 0x200)                                                                       \
  /* Direct3D 9 vertex declarations */                                                             \
  X(d3ddecltype_float1, 0)                                                                         \
  X(d3ddecltype_float2, 1)                                                                         \
  X(d3ddecltype_float3, 2)                                                                         \
  X(d3ddecltype_float4, 3)                                                                         \
  X(d3ddecltype_d3dcolor, 4)                                                                       \
  X(d3ddecltype_ubyte4n, 8)                                                                        \
  X(d3ddecltype_unused, 17)                                                                        \
  X(d3ddeclmethod_default, 0)                                                                      \
  X(d3ddeclusage_position, 0)                                                                      \
  X(d3ddeclusage_normal, 3)                                                                        \
  X(d3ddeclusage_texcoord, 5)                                                                      \
  X(d3ddeclusage_color, 10)                                                                        \
  /* Direct3D 11 */                                                                                \
  X(d3d11_primitive_topology_undefined, 0)                                                         \
  X(d3d11_primitive_topology_pointlist, 1)                                                         \
  X(d3d11_primitive_topology_linelist, 2)                                                          \
  X(d3d11_primitive_topology_linestrip, 3)                                                         \
  X(d3d11_primitive_topology_trianglelist, 4)                                                      \
  X(d3d11_primitive_topology_trianglestrip, 5)                                                     \
  X(d3d11_primitive_topology_trianglestrip_adj, 13)                                                \
  X(d3d11_blend_zero, 1)                                                                           \
  X(d3d11_blend_one, 2)                                                                            \
  X(d3d11_blend_src_color, 3)                                                                      \
  X(d3d11_blend_inv_src_color, 4)                                                                  \
  X(d3d11_blend_src_alpha, 5)                                                                      \
  X(d3d11_blend_inv_src_alpha, 6)                                                                  \
  X(d3d11_blend_dest_alpha, 7)                                                                     \
  X(d3d11_blend_inv_dest_alpha, 8)                                                                 \
  X(d3d11_blend_dest_color, 9)                                                                     \
  X(d3d11_blend_inv_dest_color, 10)                                                                \
  X(d3d11_blend_src_alpha_sat, 11)                                                                 \
  X(d3d11_blend_op_add, 1)                                                                         \
  X(d3d11_color_write_enable_all, 15)                                                              \
  X(d3d11_comparison_never, 1)                                                                     \
  X(d3d11_comparison_less, 2)                                                                      \
  X(d3d11_comparison_equal, 3)                                                                     \
  X(d3d11_comparison_less_equal, 4)                                                                \
  X(d3d11_comparison_greater, 5)                                                                   \
  X(d3d11_comparison_not_equal, 6)                                                                 \
  X(d3d11_comparison_greater_equal, 7)                                                             \
  X(d3d11_comparison_always, 8)                                                                    \
  X(d3d11_stencil_op_keep, 1)                                                                      \
  X(d3d11_stencil_op_zero, 2)                                                                      \
  X(d3d11_stencil_op_replace, 3)                                                                   \
  X(d3d11_stencil_op_incr_sat, 4)                                                                  \
  X(d3d11_stencil_op_decr_sat, 5)                                                                  \
  X(d3d11_stencil_op_invert, 6)                                                                    \
  X(d3d11_stencil_op_incr, 7)                                                                      \
  X(d3d11_stencil_op_decr, 8)                                                                      \
  X(d3d11_depth_write_mask_zero, 0)                                                                \
  X(d3d11_depth_write_mask_all, 1)                                                                 \
  X(d3d11_cull_none, 1)                                                                            \
  X(d3d11_cull_front, 2)                                                                           \
  X(d3d11_cull_back, 3)                                                                            \
  X(d3d11_fill_wireframe, 2)                                                                       \
  X(d3d11_fill_solid, 3)                                                                           \
  X(d3d11_texture_address_wrap, 1)                                                                 \
  X(d3d11_texture_address_mirror, 2)                                                               \
  X(d3d11_texture_address_clamp, 3)                                                                \
  X(d3d11_filter_min_mag_mip_point, 0)                                                             \
  X(d3d11_filter_min_mag_mip_linear, 0x15)                                                         \
  X(d3d11_map_read, 1)                                                                             \
  X(d3d11_map_write, 2)                                                                            \
  X(d3d11_map_read_write, 3)                                                                       \
  X(d3d11_map_write_discard, 4)                                                                    \
  X(d3d11_map_write_no_overwrite, 5)                                                               \
  X(d3d11_map_flag_do_not_wait, 0x100000)                                                          \
  X(d3d11_usage_default, 0)                                                                        \
  X(d3d11_usage_dynamic, 2)                                                                        \
  X(d3d11_usage_staging, 3)                                                                        \
  X(d3d11_cpu_access_write, 0x10000)                                                               \
  X(d3d11_cpu_access_read, 0x20000)                                                                \
  X(d3d11_input_per_vertex_data, 0)

namespace Wexo_ostrel {
namespace HAL {
namespace Dx {

#define OSTREL_DIRECT3D_CONSTANT_(name, value) constexpr std::int32_t name = value;
OSTREL_DIRECT3D_CONSTANTS(OSTREL_DIRECT3D_CONSTANT_)
#undef OSTREL_DIRECT3D_CONSTANT_

} // namespace Dx
} // namespace HAL
} // namespace Wexo_ostrel
