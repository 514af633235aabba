#include "common/runtime_environment.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Wexo_ostrel {
namespace Common {
namespace {

// The environment and the graphics API are process-wide, so each is tested
// in one sequence.
TEST(Runtime_environment, derives_its_paths_from_the_install_path_once)
{
  const auto env = Runtime_environment::query_instance();
  EXPECT_EQ(Runtime_environment::query_instance(), env);
  ASSERT_TRUE(env->resource_path().empty());

  env->set_install_path("/data/app");
  EXPECT_EQ(env->install_path(), "/data/app");
  EXPECT_EQ(env->resource_path(), "/data/app/resources");
  EXPECT_EQ(env->shader_path(), "/data/app/resources/shaders");
  EXPECT_EQ(env->default_symbol_dictionary_path(), "/data/app/resources/symbols");
  EXPECT_EQ(env->hydrographic_s57_path(),
            "/data/app/resources/symbols/hydrographic_s57/hydrographic_s57.dat");

  // A resource path set earlier stays as it is.
  env->set_resource_path("/r/");
  env->set_install_path("/i");
  EXPECT_EQ(env->install_path(), "/i");
  EXPECT_EQ(env->resource_path(), "/r/");
  EXPECT_EQ(env->shader_path(), "/r/shaders");
  EXPECT_EQ(env->hydrographic_s57_path(), "/r/symbols/hydrographic_s57/hydrographic_s57.dat");
}

TEST(Runtime_environment, holds_the_grid_strings)
{
  const auto& strings = Runtime_environment::query_instance()->string_resources();
  const char* expected[] = {"e",
                            "n",
                            "Arctic Circle",
                            "Tropic of Cancer",
                            "Equator",
                            "Tropic of Capricorn",
                            "Antarctic Circle",
                            "Prime Meridian",
                            "e",
                            "n",
                            "w",
                            "s"};
  for (int i = 0; i < String_resources::count; ++i)
    EXPECT_EQ(strings.get(static_cast<String_resources::Id>(i)), expected[i]) << i;
}

TEST(Graphics_API, is_chosen_once_and_is_OpenGL_without_Direct3D)
{
  // This build has no Direct3D back end: asking for one chooses OpenGL.
  set_graphics_API(Graphics_API::Direct3D_11);
  EXPECT_EQ(get_graphics_API(), Graphics_API::OpenGL);
  try {
    set_graphics_API(Graphics_API::OpenGL);
    ADD_FAILURE() << "second choice accepted";
  } catch (const Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Graphics API has already been set!");
  }
  EXPECT_EQ(get_graphics_API(), Graphics_API::OpenGL);

  EXPECT_FALSE(is_OpenGL_ARB());
  set_force_OpenGL_ARB(true);
  EXPECT_TRUE(is_OpenGL_ARB());
  set_force_OpenGL_ARB(false);
  EXPECT_FALSE(is_OpenGL_ARB());
}

// The choice is made once per process, so each case runs in a child of its
// own: it exits 0 when the value stored and the refused second choice are
// as this build (OpenGL only) must have them.
int choose_then_choose_again(int first)
{
  if (first >= 0)
    set_graphics_API(static_cast<Graphics_API>(first));
  if (get_graphics_API() != Graphics_API::OpenGL)
    return 1;
  try {
    set_graphics_API(Graphics_API::Direct3D_9);
    return 2;
  } catch (const Internal_error_exception& e) {
    if (std::string(e.message()) != "Graphics API has already been set!" || e.component() != 4)
      return 3;
  }
  return get_graphics_API() == Graphics_API::OpenGL ? 0 : 4;
}

TEST(Graphics_API, every_value_and_the_unset_default_choose_OpenGL)
{
  // A child started afresh, not forked: this process has chosen already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // -1: nothing set, the first read stores the build's default.
  for (int first : {-1, 0, 1, 2, 3, 4, 7})
    EXPECT_EXIT(std::exit(choose_then_choose_again(first)), ::testing::ExitedWithCode(0), "")
        << first;
}

} // namespace
} // namespace Common
} // namespace Wexo_ostrel
