// The native GL table: the core entry points straight from the GLES 2
// library; the extension slots stay null until the loader fills them.
#include "hal/gl_dispatch.h"

namespace Wexo_ostrel {
namespace HAL {

namespace {

Gl_dispatch make_native_table()
{
  Gl_dispatch table;
#define HAL_GL_NATIVE_ENTRY_(ret, name, params, args) table.name = &::name;
  HAL_GL_CORE_ENTRY_POINTS(HAL_GL_NATIVE_ENTRY_)
#undef HAL_GL_NATIVE_ENTRY_
  return table;
}

} // namespace

Gl_dispatch& native_gl()
{
  static Gl_dispatch table = make_native_table();
  return table;
}

namespace detail {
Gl_dispatch* current_gl_dispatch = &native_gl();
}

void set_gl_dispatch(Gl_dispatch* table)
{
  detail::current_gl_dispatch = table ? table : &native_gl();
}

} // namespace HAL
} // namespace Wexo_ostrel
