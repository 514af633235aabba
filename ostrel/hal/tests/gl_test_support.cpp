// The test binary's EGL context and host frame buffer. The display is never
// terminated: unloading Mesa's driver at exit trips LeakSanitizer.
#include "gl_test_support.h"

#include "hal/bind_helper.h"
#include "hal/gl_extensions.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>

namespace hal_test {

namespace {

std::string& reason() {
  static std::string r = "not set up yet";
  return r;
}

GLuint host_framebuffer = 0;

class Egl_environment : public testing::Environment {
public:
  void SetUp() override {
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) {
      reason() = "eglGetPlatformDisplayEXT is missing";
      return;
    }
    EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      reason() = "no surfaceless EGL display";
      return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, config_attributes, &config, 1, &configs) || configs < 1) {
      reason() = "no EGL config for OpenGL ES 2";
      return;
    }
    const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      reason() = "no OpenGL ES 2 context";
      return;
    }
    // The host: colour and depth/stencil render buffers of the test's own.
    GLuint color = 0, depth = 0;
    glGenFramebuffers(1, &host_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, host_framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, host_size, host_size);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, host_size, host_size);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      reason() = "host frame buffer incomplete";
      return;
    }
    Wexo_ostrel::HAL::load_GL_functions();
    reason().clear();
  }
};

}  // namespace

const std::string& gl_unavailable_reason() { return reason(); }

Rgba read_pixel(int x, int y) {
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

void Gl_test::SetUp() {
  HAL_REQUIRE_GL();
  glBindFramebuffer(GL_FRAMEBUFFER, host_framebuffer);
  glViewport(0, 0, host_size, host_size);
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
  while (glGetError() != GL_NO_ERROR) {
  }
  device_ = Wexo_ostrel::HAL::Device::create(Wexo_ostrel::Common::Graphics_API::OpenGL, nullptr);
}

void Gl_test::TearDown() {
  if (!device_) return;
  device_->unbind_objects();
  device_.reset();
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  for (GLuint i = 0; i < 8; ++i) glDisableVertexAttribArray(i);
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

}  // namespace hal_test

int main(int argc, char** argv) {
  // Mesa's software rasteriser even where a GPU exists, for exact pixels.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new hal_test::Egl_environment);
  return RUN_ALL_TESTS();
}
