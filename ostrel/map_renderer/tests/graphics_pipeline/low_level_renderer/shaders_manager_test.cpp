// Shader sets and their manager on llvmpipe: one set per layout, made once;
// programs built, torn down and built again; a failing set logged once and
// never reported ready; deferred attribute resets; and what deactivating
// leaves bound.
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"

#include "../../gl_host.h"

#include "hal/gl_call_recorder.h"
#include "hal/shader_program.h"
#include "hal/vertex_attributes.h"
#include "hal/vertex_buffer.h"
#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

// Drives Shaders_manager and the sets it hands out through setup, failure, teardown and attribute
// resets. The manager gets its sets from a factory passed to create(), and here that factory
// returns Counting_shaders, which compile one tiny shader pair for each program and count the
// attempts. The tests read those counts to tell a fresh build from a repeated call that did
// nothing. Tests that compile programs first bind a GL host and skip with its reason if there is
// none; the lookup test needs no device.
const char* const vertex_source = R"(
attribute vec2 mapcoor;
attribute vec4 color;
varying vec4 v_color;
void main() { gl_Position = vec4(mapcoor, 0.0, 1.0); v_color = color; }
)";
const char* const fragment_source = R"(
precision mediump float;
varying vec4 v_color;
void main() { gl_FragColor = v_color; }
)";

// A set whose three programs read the map position and the colour; one of
// them can be made to fail.
class Counting_shaders : public Sequence_shaders {
public:
  // With the default of 0 no program fails: 0 equals none of the three shader types.
  explicit Counting_shaders(int failing = 0)
      : Sequence_shaders(Private_key{}, "test_normal", "test_halo", "test_pick"), failing_(failing)
  {
  }
  bool setup_normal_program(const Device_ptr& d) override
  {
    return setup_(d, shader_type_normal, renderer_name());
  }
  bool setup_halo_program(const Device_ptr& d) override
  {
    return setup_(d, shader_type_halo, halo_name());
  }
  bool setup_pick_program(const Device_ptr& d) override
  {
    return setup_(d, shader_type_pick, pick_name());
  }
  Program_ptr initialize_renderer_shader(const Device_ptr& d, const std::string& name) override
  {
    return build_(d, name, shader_type_normal);
  }
  Program_ptr initialize_halo_shader(const Device_ptr& d, const std::string& name) override
  {
    return build_(d, name, shader_type_halo);
  }
  Program_ptr initialize_pick_shader(const Device_ptr& d, const std::string& name) override
  {
    return build_(d, name, shader_type_pick);
  }

  using Sequence_shaders::install_program_;
  // Counts build attempts that reach the compiler, so one full setup adds 3 and a deliberately
  // failed type adds nothing.
  int builds = 0;

private:
  // Shared path of the three setup overrides: builds through the matching initialize function,
  // then hands the result, null for the failing type, to install_program_, whose answer becomes
  // the setup's result. Each pair there joins a vertex element type to the attribute name that the
  // shader source declares.
  bool setup_(const Device_ptr& d, int type, const std::string& name)
  {
    Program_ptr program = type == shader_type_normal ? initialize_renderer_shader(d, name)
                          : type == shader_type_halo ? initialize_halo_shader(d, name)
                                                     : initialize_pick_shader(d, name);
    return install_program_(d, type, program, {{0, "mapcoor"}, {5, "color"}});
  }
  Program_ptr build_(const Device_ptr& d, const std::string& name, int type)
  {
    // Leaves before the count goes up, so a set with a failing halo counts 2 builds, not 3.
    if (type == failing_)
      return nullptr;
    ++builds;
    return HAL::Shader_program::create(d, vertex_source, fragment_source, name.c_str());
  }
  int failing_;
};

// Collects the message text of each log line while it lives. The hook holds this object's address,
// so the destructor must clear it before the vector goes.
struct Log_lines {
  Log_lines()
  {
    Platform::set_log_hook(
        [this](int, const std::string&, const std::string& m) { lines.push_back(m); });
  }
  ~Log_lines() { Platform::set_log_hook({}); }
  std::vector<std::string> lines;
};

} // namespace

TEST(Shaders_manager, one_set_per_layout_made_once)
{
  auto manager = Shaders_manager::create([](int) { return std::make_shared<Counting_shaders>(); });
  // Before initialize() there are no sets to look up, and the answer is null.
  EXPECT_FALSE(manager->get_shaders_for(1));
  ASSERT_TRUE(manager->initialize());
  std::shared_ptr<Sequence_shaders> first[4];
  for (int f = 0; f < 4; ++f) {
    first[f] = manager->get_shaders_for(f);
    ASSERT_TRUE(first[f]) << f;
  }
  // The set for layout 0 does not come from the factory: a Counting_shaders would answer
  // "test_normal" here, as layout 1 does.
  EXPECT_EQ("", first[0]->renderer_name());
  EXPECT_EQ("test_normal", first[1]->renderer_name());
  ASSERT_TRUE(manager->initialize());
  for (int f = 0; f < 4; ++f)
    EXPECT_EQ(first[f], manager->get_shaders_for(f));
  // Hooked only now, so the two lines counted below come from the two out-of-range lookups, one
  // each.
  Log_lines log;
  EXPECT_FALSE(manager->get_shaders_for(4));
  EXPECT_FALSE(manager->get_shaders_for(-1));
  EXPECT_EQ(2u, log.lines.size());
}

TEST(Shaders_manager, a_failing_set_is_logged_once_and_not_ready)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  // The point set's halo program cannot be built.
  auto manager = Shaders_manager::create(
      [](int f) { return std::make_shared<Counting_shaders>(f == 1 ? shader_type_halo : 0); });
  ASSERT_TRUE(manager->initialize());
  Log_lines log;
  EXPECT_FALSE(manager->init_graphics_hardware_resources(device));
  EXPECT_EQ(std::vector<std::string>{"m_shaders[1]->init_graphics_hardware_resources() FAILED"},
            log.lines);
  auto point = manager->get_shaders_for(1);
  // programs_ready() tells that setup has run, even with a failure in it; ready() also needs the
  // programs to be there.
  EXPECT_TRUE(point->programs_ready());
  EXPECT_FALSE(point->ready());
  // Its other programs were still built; the halo slot stays empty.
  EXPECT_TRUE(point->program(shader_type_normal));
  EXPECT_FALSE(point->program(shader_type_halo));
  EXPECT_TRUE(point->program(shader_type_pick));
  for (int f : {0, 2, 3})
    EXPECT_TRUE(manager->get_shaders_for(f)->ready()) << f;
  // Not tried again until a teardown.
  EXPECT_FALSE(manager->init_graphics_hardware_resources(device));
  // The second call reports failure again and adds one line, making two in all.
  EXPECT_EQ(1u, log.lines.size() - 1);
  // Still 3, so the repeated call did not rebuild the good sets either. The cast holds because
  // layout 2's set came from the factory.
  EXPECT_EQ(3, static_cast<Counting_shaders&>(*manager->get_shaders_for(2)).builds);
}

TEST(Shaders_manager, teardown_then_setup_builds_again)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto set = std::make_shared<Counting_shaders>();
  EXPECT_TRUE(set->teardown_programs(device)); // never set up: nothing happens
  EXPECT_FALSE(set->programs_ready());
  ASSERT_TRUE(set->setup_programs(device));
  EXPECT_EQ(3, set->builds);
  // A second setup without a teardown succeeds and builds nothing.
  ASSERT_TRUE(set->setup_programs(device));
  EXPECT_EQ(3, set->builds);
  EXPECT_TRUE(set->teardown_programs(device));
  for (int t = 0; t < 4; ++t) {
    EXPECT_FALSE(set->program(t));
    EXPECT_FALSE(set->attributes(t));
  }
  ASSERT_TRUE(set->setup_programs(device));
  // Three builds from the first setup and three after the teardown.
  EXPECT_EQ(6, set->builds);
  EXPECT_TRUE(set->ready());

  // Deactivating leaves the program bound.
  auto vertices =
      HAL::Vertex_buffer::create(device, 32 * 3, HAL::Vertex_buffer::dynamic_write_only);
  ASSERT_TRUE(vertices);
  // Bound before the attributes are enabled, because GL attribute pointers refer to the buffer
  // bound at the time they are set.
  vertices->bind(device, 32, 0);
  set->program(shader_type_normal)->activate(device);
  set->attributes(shader_type_normal)->enable_attributes(device, nullptr);
  {
    // Starts after activation, so it counts only the calls that deactivating makes.
    HAL::Gl_call_recorder recorder;
    set->deactivate_program(device, shader_type_normal);
    EXPECT_EQ(0u, recorder.count("glUseProgram"));
    // Its two arrays, unless a vertex-array object keeps them.
    const std::size_t disabled = recorder.count("glDisableVertexAttribArray");
    EXPECT_TRUE(disabled == 0 || disabled == 2) << disabled;
  }

  // A program lacking an attribute is not stored; an element type the
  // vertex has not is a layout fault.
  auto other = std::make_shared<Counting_shaders>();
  // Compiles and links, but its source declares no tex_coord, which is what makes the first
  // install below return false.
  auto program = HAL::Shader_program::create(device, vertex_source, fragment_source, "x");
  EXPECT_FALSE(other->install_program_(device, shader_type_normal, program,
                                       {{0, "mapcoor"}, {1, "tex_coord"}}));
  EXPECT_FALSE(other->program(shader_type_normal));
  EXPECT_THROW(other->install_program_(device, shader_type_normal, program, {{9, "nothing"}}),
               std::out_of_range);
}

TEST(Shaders_manager, attribute_resets_wait_for_the_next_prepare)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto manager = Shaders_manager::create([](int) { return std::make_shared<Counting_shaders>(); });
  ASSERT_TRUE(manager->initialize());
  ASSERT_TRUE(manager->init_graphics_hardware_resources(device));
  // Nothing is pending after setup, so prepare() returns false; a reset makes exactly the next
  // call return true.
  EXPECT_FALSE(manager->prepare(device));
  manager->reset_attributes_state();
  EXPECT_TRUE(manager->prepare(device));
  EXPECT_FALSE(manager->prepare(device));
  EXPECT_TRUE(manager->release_graphics_hardware_resources(device));
  EXPECT_FALSE(manager->get_shaders_for(3)->programs_ready());
  ASSERT_TRUE(manager->init_graphics_hardware_resources(device));
  // 3 builds before the release and 3 after it: releasing through the manager tears down each
  // set's programs.
  EXPECT_EQ(6, static_cast<Counting_shaders&>(*manager->get_shaders_for(3)).builds);
}
