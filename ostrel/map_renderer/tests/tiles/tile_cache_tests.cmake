# The tile cache tests read caches, packages and broken bundles that
# tools/gen_tile_cache_fixtures.py writes into the build folder as a CTest
# fixture set-up, so that no binary fixture is kept in the sources.
if(GAVLIN_BUILD_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(tile_cache_fixture_dir "${CMAKE_CURRENT_BINARY_DIR}/tile_cache_fixtures")
  add_test(NAME map_renderer_tile_cache_fixtures
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/tools/gen_tile_cache_fixtures.py"
            "${tile_cache_fixture_dir}")
  set_tests_properties(map_renderer_tile_cache_fixtures PROPERTIES FIXTURES_SETUP map_renderer_tile_caches)

  file(GLOB_RECURSE tile_cache_tests CONFIGURE_DEPENDS tests/tiles/*.cpp)
  gavlin_tests(map_renderer_tiles_tests SOURCES ${tile_cache_tests}
    LIBS ostrel_map_renderer map_renderer_test_support SQLite::SQLite3
    FIXTURES_REQUIRED map_renderer_tile_caches
    # The tiled layers' drawing tests render on Mesa's software rasteriser.
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
  gavlin_test_paths(map_renderer_tiles_tests test_data_dir.h
    GAVLIN_TILE_CACHE_FIXTURES "${tile_cache_fixture_dir}"
    GAVLIN_MAP_RENDERER_TEST_DATA "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endif()
