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
endif()
