// The test binary's GL context, made before the first test, and the state
// every GL test starts from.
#include "gl_test_support.h"

#include "hal/gl_extensions.h"
#include "hal/headless_gl_context.h"

#include <cstdlib>

namespace hal_test {

Render_target::Render_target(int width, int height)
{
  // The device's bind helper remembers what each unit holds: the binding
  // changed here is put back.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // The null data leaves the texels undefined until the clear below. One level is enough for an
  // attachment, though sampling it with the default minifying filter would need mipmaps.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  // A clear obeys the scissor test and colour mask, so it reaches every pixel only while those are
  // as Gl_test::SetUp leaves them.
  glClear(GL_COLOR_BUFFER_BIT);
}

Render_target::~Render_target()
{
  // The host is bound whatever was bound before construction, so ending a nested target does not
  // return to the outer one. The viewport belongs to the context, not the frame buffer, and is set
  // separately.
  Wexo_ostrel::HAL::Headless_gl_context::instance(host_size, host_size).bind_host();
  glViewport(0, 0, host_size, host_size);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

std::shared_ptr<SkBitmap> make_bitmap(int width, int height)
{
  auto bitmap = std::make_shared<SkBitmap>();
  bitmap->setConfig(SkBitmap::kARGB_8888_Config, width, height);
  // If allocation fails, the caller still gets a non-null bitmap, but one without pixels.
  if (bitmap->allocPixels())
    bitmap->eraseARGB(0, 0, 0, 0);
  return bitmap;
}

namespace {

class Egl_environment : public testing::Environment {
public:
  void SetUp() override
  {
    const auto& context = Wexo_ostrel::HAL::Headless_gl_context::instance(host_size, host_size);
    if (context.available())
      Wexo_ostrel::HAL::load_GL_functions();
  }
};

} // namespace

const std::string& gl_unavailable_reason()
{
  return Wexo_ostrel::HAL::Headless_gl_context::instance(host_size, host_size).unavailable_reason();
}

Rgba read_pixel(int x, int y)
{
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

GLint current_framebuffer()
{
  // No frame buffer has the name -1, so a failed query cannot pass for binding 0.
  GLint name = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
  return name;
}

GLuint host_framebuffer()
{
  return Wexo_ostrel::HAL::Headless_gl_context::instance(host_size, host_size).host_framebuffer();
}

void Gl_test::SetUp()
{
  // The skip returns from SetUp here, leaving device_ null; googletest then omits the test body
  // but still runs TearDown.
  HAL_REQUIRE_GL();
  Wexo_ostrel::HAL::Headless_gl_context::instance(host_size, host_size).bind_host();
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glFrontFace(GL_CCW);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ZERO);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glActiveTexture(GL_TEXTURE0);
  // GL may hold several error flags and each call clears one, hence the loop.
  while (glGetError() != GL_NO_ERROR) {
  }
  device_ = Wexo_ostrel::HAL::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
}

void Gl_test::TearDown()
{
  // Null after a skipped SetUp, when there may be no context for the calls below.
  if (!device_)
    return;
  device_->unbind_objects();
  device_.reset();
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // ES 2.0 guarantees at least 8 attributes, so these indices are valid. An array left enabled
  // could make a later draw read through a stale pointer.
  for (GLuint i = 0; i < 8; ++i)
    glDisableVertexAttribArray(i);
}

const char* const textured_vertex_source = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// GLSL ES gives fragment shaders no default float precision, so it is declared here.
const char* const textured_fragment_source = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv); }
)";

const char* const color_vertex_source = R"(
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";

const char* const color_fragment_source = R"(
precision mediump float;
uniform vec4 u_color;
void main() { gl_FragColor = u_color; }
)";

} // namespace hal_test

// The variable is set before RUN_ALL_TESTS, under which the environment asks for the context; the
// final 0 keeps a value the caller already exported.
int main(int argc, char** argv)
{
  // Mesa's software rasteriser even where a GPU exists, for exact pixels.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  testing::InitGoogleTest(&argc, argv);
  // Googletest takes ownership of the environment and deletes it.
  testing::AddGlobalTestEnvironment(new hal_test::Egl_environment);
  return RUN_ALL_TESTS();
}
