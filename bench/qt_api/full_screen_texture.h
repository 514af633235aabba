// One full-size texture drawn over the whole viewport with a minimal shader,
// and a core layer that draws it in every frame: the common frame of the
// map view benchmarks, so that only each view's own path differs, with the
// Qt Quick map item's frame that they are measured beside.
#pragma once

#include "map_impl.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "qt_api/map.h"
#include "qt_api/map_quick_item.h"

#include "geometry/spatial_reference.h"
#include "map_renderer/layer_2d_drawable.h"
#include "map_renderer/map.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

namespace bench_texture {

namespace mr = Wexo_ostrel::Map_renderer;

constexpr int window_width = 1024;
constexpr int window_height = 768;

// One texture over the whole viewport with a minimal shader; made on first
// use in the current context.
class Texture_quad {
public:
  void draw()
  {
    if (!program_)
      make_();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUniform1i(sampler_, 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
  }

private:
  static GLuint shader_(GLenum kind, const char* text)
  {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  }
  void make_()
  {
    program_ = glCreateProgram();
    glAttachShader(program_,
                   shader_(GL_VERTEX_SHADER,
                           "attribute vec2 p; varying vec2 t;"
                           "void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }"));
    glAttachShader(program_, shader_(GL_FRAGMENT_SHADER,
                                     "precision mediump float; varying vec2 t; uniform sampler2D s;"
                                     "void main() { gl_FragColor = texture2D(s, t); }"));
    glBindAttribLocation(program_, 0, "p");
    glLinkProgram(program_);
    sampler_ = glGetUniformLocation(program_, "s");
    std::vector<unsigned char> pixels(window_width * window_height * 4);
    // Opaque: the views compose their frames over different backgrounds.
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>(i * 7 + i / 4096);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, window_width, window_height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  GLuint program_ = 0;
  GLuint texture_ = 0;
  GLuint buffer_ = 0;
  GLint sampler_ = -1;
};

// A core layer that draws the texture in every frame.
class Texture_layer : public mr::Layer_2D_drawable {
public:
  Texture_layer() : Layer_2D_drawable(nullptr, Type::graphics)
  {
    set_spatial_reference_(Wexo_ostrel::Map_renderer::as_map_spatial_reference(
                               Wexo_ostrel::Geometry::Spatial_reference::create(3857)),
                           nullptr);
    set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(0, 0, window_width, window_height));
    set_initialized_(true);
  }
  bool prepare(std::shared_ptr<Render_properties>&,
               const std::shared_ptr<mr::Display_properties>&) override
  {
    return false;
  }
  void draw(const std::shared_ptr<Wexo_ostrel::HAL::Device>&,
            const std::shared_ptr<Render_properties>&,
            const std::shared_ptr<mr::Display_properties>&) override
  {
    quad_.draw();
  }

private:
  Texture_quad quad_;
};

// OpenGL ES 2 through EGL without vsync, and no platform delay before an
// asked-for frame (see map_item_bench.cpp); before the application object.
inline void choose_benchmark_gl()
{
  qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
  qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  format.setVersion(2, 0);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  format.setSwapInterval(0);
  QSurfaceFormat::setDefaultFormat(format);
}

// Asks for a frame and waits until it was swapped.
inline void render_one(QQuickWindow& window, QQuickItem& item)
{
  QEventLoop loop;
  const auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
  item.update();
  loop.exec();
  QObject::disconnect(c);
}

inline void settle(QQuickWindow& window, QQuickItem& item)
{
  for (int i = 0; i < 10; ++i)
    render_one(window, item);
}

// A shown window whose map item shows a ready map with the texture layer.
inline Gavlin::MapQuickItem* show_map(QQuickWindow& window, Gavlin::Map& map)
{
  Gavlin::MapQuickItem* item = Gavlin::MapQuickItem::create(&map, window.contentItem());
  item->setSize(QSizeF(window_width, window_height));
  map.impl()->core_map()->add_layer(std::make_shared<Texture_layer>());
  window.show();
  while (!map.isReady()) {
    QMetaObject::invokeMethod(item, "run_");
    QCoreApplication::processEvents();
  }
  settle(window, *item);
  return item;
}

} // namespace bench_texture
