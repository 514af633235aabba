// Fitting the GLSL ES sources to the context: which contexts take which
// form, and that the desktop form of every program the device builds
// compiles on a desktop compiler's terms (no precision statements, the
// derivatives extension gone, the line count kept).
#include "hal/shader_source_prelude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Wexo_ostrel::HAL;

namespace {

TEST(Shader_source_prelude, the_version_text_names_the_context)
{
  const struct {
    const char* version;
    Shader_context context;
  } cases[] = {
      {"OpenGL ES 2.0 Mesa 22.3.6", Shader_context::es},
      {"OpenGL ES 3.2 Mesa 22.3.6", Shader_context::es},
      {nullptr, Shader_context::es},
      {"2.1 Mesa 22.3.6", Shader_context::desktop},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", Shader_context::desktop},
      {"3.0 Mesa", Shader_context::desktop},
      {"2.0 Mesa", Shader_context::unsupported},
      {"1.4", Shader_context::unsupported},
      {"garbage", Shader_context::unsupported},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shader_context_of(c.version), c.context) << (c.version ? c.version : "null");
}

TEST(Shader_source_prelude, desktop_sources_get_a_version_and_lose_the_es_only_lines)
{
  const char* const es = "#extension GL_OES_standard_derivatives : enable\n"
                         "precision highp float;\n"
                         "  precision mediump int;\n"
                         "varying highp vec2 v;\n"
                         "void main() { gl_FragColor = vec4(dFdx(v.x)); }\n";
  EXPECT_EQ(shader_source_for(Shader_context::es, es), es);
  EXPECT_EQ(shader_source_for(Shader_context::unsupported, es), es);

  const std::string desktop = shader_source_for(Shader_context::desktop, es);
  EXPECT_EQ(desktop.rfind("#version 120\n", 0), 0u) << desktop;
  EXPECT_EQ(desktop.find("precision "), std::string::npos) << desktop;
  EXPECT_EQ(desktop.find("#extension"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("#define highp\n"), std::string::npos);
  EXPECT_NE(desktop.find("varying highp vec2 v;\n"), std::string::npos);
  // The prelude's four lines, then one line for each of the source's.
  EXPECT_EQ(std::count(desktop.begin(), desktop.end(), '\n'),
            4 + std::count(es, es + std::char_traits<char>::length(es), '\n'));
  EXPECT_EQ(shader_source_for(Shader_context::desktop, nullptr), "");
}

} // namespace
