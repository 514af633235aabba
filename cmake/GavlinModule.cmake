# Helpers shared by every module's CMakeLists.txt.
#
#   gavlin_module(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#       A static library with PIC whose public headers live in ./include.
#       It is linked whole into the Gavlin shared library.
#
#   gavlin_tests(<target> SOURCES ... LIBS ... [OWN_MAIN] [ENVIRONMENT VAR=value...]
#                [FIXTURES_REQUIRED fixture...] [LAUNCHER program])
#       The module's GoogleTest executables, each test registered with
#       CTest: <target> from the *_test.cpp files and, when there are any,
#       <module>_concurrency_tests from the *_concurrency_test.cpp files
#       (suites whose name ends in "_concurrency": threads, queues, locks,
#       schedulers, races on shared state), whose tests carry the CTest
#       label "concurrency" that the ThreadSanitizer run selects. Settings a
#       module gives <target> afterwards hold for both. Tests run with the
#       module's tests/ folder as working directory, which the programs
#       also enter by themselves when started by hand (see
#       gavlin_test_working_dir); GAVLIN_TEST_DATA_DIR in the generated
#       test_data_dir.h names its data/ folder (see gavlin_test_paths). OWN_MAIN leaves out GoogleTest's main (for tests
#       with a main of their own); ENVIRONMENT is set for every test of the
#       executables; FIXTURES_REQUIRED names CTest fixtures (set-up tests)
#       that every test of them needs; LAUNCHER runs the executables
#       (discovery too) through a program.
#       Every test executable links gavlin_test_waits, the waiting helper
#       (ostrel/common/tests/support/wait_until.h), and takes the modules'
#       code from the Gavlin shared library, as applications do: the
#       library comes first on the link line, so no module archive member is
#       copied into the program (the modules' targets still give their
#       include folders and their own dependencies; the library is named for
#       linking only, so a test's compile line is what it was). A sanitizer build of
#       sixty programs, each with its own copy of the modules, needed more
#       disk than the CI machine has.
#
#   gavlin_qt_tests(<target> SOURCES ... LIBS ... [ENVIRONMENT VAR=value...])
#       gavlin_tests for code that needs a running QCoreApplication: links
#       Qt5::Test and the shared main of qt_api/core/tests/support, which
#       makes the application object before GoogleTest runs, and the
#       local test service (HTTP and HTTPS on 127.0.0.1).
#
#   gavlin_qt_quick_tests(<target> SOURCES ... LIBS ... [ENVIRONMENT VAR=value...])
#       gavlin_qt_tests for code that needs a QGuiApplication and OpenGL
#       windows (Qt Quick): the shared main of qt_api/core/tests/support
#       makes the application object, and every run (test discovery too)
#       goes through tools/xvfb-test-launcher.sh, a private X server, so
#       ctest needs no display.
#
#   gavlin_benchmark(<target> SOURCES ... LIBS ...)
#       A Google Benchmark executable under bench/ (built, never run by CI).
#
# With GAVLIN_BUILD_TESTS or GAVLIN_BUILD_BENCH off these make no target, so
# whatever a module adds to its test or benchmark target goes under
# if(TARGET <target>).

function(gavlin_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A module whose first sources are still to come builds as an empty library.
    set(ARG_SOURCES "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${ARG_SOURCES}" "// no sources yet\n")
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  gavlin_clang_tidy(${target})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY GAVLIN_MODULES ${target})
endfunction()

# Test programs are cut in two: the files named *_concurrency_test.cpp (the
# suites whose name ends in "_concurrency") build the module's concurrency
# program, every other *_test.cpp file its main program, and the sources
# that are no test file (support code, mains, headers for moc, resources) go
# into both. The ThreadSanitizer tree (GAVLIN_CONCURRENCY_TESTS_ONLY) then
# compiles and links only the concurrency programs and what they use.
function(gavlin_tests target)
  if(NOT GAVLIN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "LAUNCHER" "SOURCES;LIBS;ENVIRONMENT;FIXTURES_REQUIRED" ${ARGN})
  set(main_sources)
  set(concurrency_sources)
  set(shared_sources)
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "_concurrency_test\\.cpp$")
      list(APPEND concurrency_sources ${source})
    elseif(source MATCHES "_test\\.cpp$")
      list(APPEND main_sources ${source})
    else()
      list(APPEND shared_sources ${source})
    endif()
  endforeach()
  set(test_properties)
  if(ARG_ENVIRONMENT)
    set(test_properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_FIXTURES_REQUIRED)
    list(APPEND test_properties FIXTURES_REQUIRED "${ARG_FIXTURES_REQUIRED}")
  endif()

  # The main program always exists, since the module's CMakeLists.txt adds
  # its own settings to it; the concurrency program takes them over when the
  # folder is done. In the ThreadSanitizer tree it is neither built nor run.
  set(own_main)
  if(ARG_OWN_MAIN)
    set(own_main OWN_MAIN)
  endif()
  add_executable(${target} ${main_sources} ${shared_sources})
  gavlin_clang_tidy(${target})
  gavlin_test_program_(${target} "${ARG_LAUNCHER}" "${ARG_LIBS}" ${own_main})
  gavlin_test_working_dir(${target} "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  gavlin_test_paths(${target} test_data_dir.h GAVLIN_TEST_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  if(GAVLIN_CONCURRENCY_TESTS_ONLY OR NOT main_sources)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  else()
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${test_properties})
  endif()

  if(concurrency_sources)
    if(target MATCHES "^(.*)_tests$")
      set(concurrency_target ${CMAKE_MATCH_1}_concurrency_tests)
    else()
      set(concurrency_target ${target}_concurrency_tests)
    endif()
    add_executable(${concurrency_target} ${concurrency_sources} ${shared_sources})
    gavlin_clang_tidy(${concurrency_target})
    gavlin_test_program_(${concurrency_target} "${ARG_LAUNCHER}" "${ARG_LIBS}" ${own_main})
    gtest_discover_tests(${concurrency_target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS concurrency ${test_properties})
    set_property(GLOBAL APPEND PROPERTY GAVLIN_CONCURRENCY_TEST_PROGRAMS ${concurrency_target})
    cmake_language(EVAL CODE "
      cmake_language(DEFER CALL gavlin_copy_test_settings_ [[${target}]] [[${concurrency_target}]])")
  endif()
endfunction()

# What every test program gets: the Gavlin library first on the link line,
# GoogleTest, the waiting helper and the precompiled GoogleTest headers.
function(gavlin_test_program_ target launcher libs)
  if(launcher)
    # Test discovery reads the launcher when it is declared, so it is set first.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  target_link_libraries(${target} PRIVATE $<LINK_ONLY:Gavlin> ${libs} gavlin_test_waits GTest::gtest GTest::gmock)
  if(NOT "OWN_MAIN" IN_LIST ARGN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  gavlin_test_precompiled_headers_(${target} "${libs}")
  # Qt's test library puts the build folder on every compile line (for
  # QFINDTESTDATA, which no test uses): dropped, so that the compile lines
  # are the same in any clone.
  if(TARGET Qt5::Test)
    get_target_property(qt_test_definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
    if(qt_test_definitions)
      list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
      set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")
    endif()
  endif()
endfunction()

# The settings a module's CMakeLists.txt gave its main test program after
# gavlin_tests (include folders, definitions, libraries, moc, resources,
# extra sources, dependencies) hold for its concurrency program too.
function(gavlin_copy_test_settings_ from to)
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES)
    get_target_property(from_value ${from} ${property})
    get_target_property(to_value ${to} ${property})
    if(from_value)
      foreach(item IN LISTS from_value)
        if(NOT to_value OR NOT item IN_LIST to_value)
          set_property(TARGET ${to} APPEND PROPERTY ${property} "${item}")
        endif()
      endforeach()
    endif()
  endforeach()
  foreach(property AUTOMOC AUTORCC AUTOUIC)
    get_target_property(value ${from} ${property})
    if(value)
      set_target_properties(${to} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  get_target_property(from_sources ${from} SOURCES)
  get_target_property(to_sources ${to} SOURCES)
  foreach(source IN LISTS from_sources)
    if(NOT source MATCHES "_test\\.cpp$" AND NOT source IN_LIST to_sources)
      target_sources(${to} PRIVATE ${source})
    endif()
  endforeach()
  get_target_property(dependencies ${from} MANUALLY_ADDED_DEPENDENCIES)
  if(dependencies)
    add_dependencies(${to} ${dependencies})
  endif()
endfunction()

# GoogleTest's headers are compiled once per kind of test program and reused:
# one precompiled header for the plain programs and one for the Qt programs,
# whose Qt interface adds -fPIC (a precompiled header serves only compiles
# with the same code-generation flags). The donors are small programs of
# their own, so a tree that builds only some test programs still has them.
function(gavlin_test_precompiled_headers_ target libs)
  set(kind plain)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^Qt5::")
      set(kind qt)
    endif()
  endforeach()
  set(donor gavlin_test_pch_${kind})
  if(NOT TARGET ${donor})
    set(donor_source "${PROJECT_BINARY_DIR}/${donor}.cpp")
    if(NOT EXISTS "${donor_source}")
      file(WRITE "${donor_source}" "int main() { return 0; }\n")
    endif()
    add_executable(${donor} EXCLUDE_FROM_ALL "${donor_source}")
    target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock)
    if(kind STREQUAL "qt")
      target_link_libraries(${donor} PRIVATE Qt5::Core)
    endif()
    target_precompile_headers(${donor} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>")
    target_compile_options(${donor} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
  # The compiler cache sees the precompiled header only in the preprocessed
  # text that -fpch-preprocess leaves for it.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endfunction()

# gavlin_test_paths(<target> <header> NAME path [NAME path...])
#   Writes the folders and files a test target reads (NAME "path" as string
#   macros) into <header> in the build tree, for the sources that include it,
#   instead of putting them on every compile line. Each path is written
#   relative to the program's working folder (gavlin_test_working_dir; by
#   default the calling folder), which the program enters when it starts:
#   the header's text is then the same in every clone, and so is every
#   compile that includes it, which the compiler cache shares between
#   clones. The header is the target's own (a private include folder).
#   Paths may use generator expressions ($<TARGET_FILE:...>).
function(gavlin_test_paths target header)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "gavlin_test_paths(${target} ${header}) needs NAME path pairs")
  endif()
  get_target_property(working_dir ${target} GAVLIN_TEST_WORKING_DIR)
  if(NOT working_dir)
    gavlin_test_working_dir(${target} "${CMAKE_CURRENT_SOURCE_DIR}")
    set(working_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  get_target_property(folder ${target} GAVLIN_TEST_PATHS_DIR)
  if(NOT folder)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths")
    set_target_properties(${target} PROPERTIES GAVLIN_TEST_PATHS_DIR "${folder}")
    target_include_directories(${target} PRIVATE "${folder}")
  endif()
  string(MAKE_C_IDENTIFIER "GAVLIN_TEST_PATHS_${header}" lines_property)
  get_target_property(known ${target} ${lines_property})
  if(NOT known)
    cmake_language(EVAL CODE "
      cmake_language(DEFER CALL gavlin_write_test_paths_ [[${target}]] [[${header}]] [[${lines_property}]])")
    set(known)
  endif()
  while(pairs)
    list(POP_FRONT pairs name path)
    # A folder that is the working folder itself is ".", never "" (which
    # would turn NAME "/file" into a path from the root).
    set(relative "$<PATH:RELATIVE_PATH,${path},${working_dir}>")
    list(APPEND known "#define ${name} \"$<IF:$<STREQUAL:${relative},>,.,${relative}>\"")
  endwhile()
  set_target_properties(${target} PROPERTIES ${lines_property} "${known}")
endfunction()

function(gavlin_write_test_paths_ target header lines_property)
  get_target_property(folder ${target} GAVLIN_TEST_PATHS_DIR)
  get_target_property(lines ${target} ${lines_property})
  list(JOIN lines "\n" defines)
  file(GENERATE OUTPUT "${folder}/${header}" CONTENT
    "// Where the tests of ${target} find their files, from the folder it runs in\n// (written by CMake).\n#pragma once\n\n${defines}\n")
endfunction()

# gavlin_test_working_dir(<target> <folder>)
#   The program enters <folder> before main, found from where the program
#   file is (so the paths of its test_data_dir.h hold when it is started by
#   hand from anywhere, as under CTest, which starts it there too). The
#   source that does it names the folder relative to the program file, so it
#   is the same in every clone whose build tree lies at the same place in it.
function(gavlin_test_working_dir target folder)
  set_target_properties(${target} PROPERTIES GAVLIN_TEST_WORKING_DIR "${folder}")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths/${target}_working_dir.cpp")
  file(GENERATE OUTPUT "${source}" CONTENT "// ${target} runs in its tests' folder wherever it is started (written by CMake):
// the paths of its test_data_dir.h are relative to that folder.
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const bool gavlin_test_working_dir_entered = [] {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink(\"/proc/self/exe\", error);
  if (!error) {
    std::filesystem::current_path(program.parent_path() / \"$<PATH:RELATIVE_PATH,${folder},$<TARGET_FILE_DIR:${target}>>\", error);
  }
  if (error) {
    std::fprintf(stderr, \"cannot enter the tests' folder: %s\\n\", error.message().c_str());
  }
  return !error;
}();

}  // namespace
")
  target_sources(${target} PRIVATE "${source}")
endfunction()

# The Qt test executables differ only in their main and in whether they run
# through a launcher.
function(gavlin_qt_test_executable_ target main_library launcher)
  if(NOT GAVLIN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;FIXTURES_REQUIRED" ${ARGN})
  set(extra)
  if(ARG_ENVIRONMENT)
    list(APPEND extra ENVIRONMENT ${ARG_ENVIRONMENT})
  endif()
  if(ARG_FIXTURES_REQUIRED)
    list(APPEND extra FIXTURES_REQUIRED ${ARG_FIXTURES_REQUIRED})
  endif()
  if(launcher)
    list(APPEND extra LAUNCHER "${launcher}")
  endif()
  gavlin_tests(${target} SOURCES ${ARG_SOURCES}
    LIBS ${ARG_LIBS} ${main_library} Qt5::Test
    OWN_MAIN ${extra})
endfunction()

function(gavlin_qt_tests target)
  gavlin_qt_test_executable_(${target} gavlin_qt_test_support "" ${ARGN})
endfunction()

function(gavlin_qt_quick_tests target)
  gavlin_qt_test_executable_(${target} gavlin_qt_quick_test_support
    "${PROJECT_SOURCE_DIR}/tools/xvfb-test-launcher.sh" ${ARGN})
endfunction()

function(gavlin_benchmark target)
  if(NOT GAVLIN_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${target} PRIVATE
    GAVLIN_BENCH_DATA_DIR="${PROJECT_SOURCE_DIR}/bench/data")
endfunction()
