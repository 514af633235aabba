# Helpers shared by every module's CMakeLists.txt.
#
#   gavlin_module(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#       A static library with PIC whose public headers live in ./include.
#       It is linked whole into the Gavlin shared library.
#
#   gavlin_tests(<target> SOURCES ... LIBS ... [OWN_MAIN] [ENVIRONMENT VAR=value...]
#                [FIXTURES_REQUIRED fixture...] [LAUNCHER program])
#       One GoogleTest executable per module, registered with CTest.
#       Tests run with the module's tests/ folder as working directory, and
#       GAVLIN_TEST_DATA_DIR names its data/ folder. OWN_MAIN leaves out
#       GoogleTest's main (for tests with a main of their own); ENVIRONMENT
#       is set for every test of the executable; FIXTURES_REQUIRED names
#       CTest fixtures (set-up tests) that every test of it needs; LAUNCHER
#       runs the executable (discovery too) through a program. Tests of a suite whose
#       name ends in "_concurrency" (threads, queues, locks, schedulers,
#       races on shared state) carry the CTest label "concurrency", which
#       the ThreadSanitizer run selects (ctest --preset tsan -L concurrency).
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

function(gavlin_tests target)
  if(NOT GAVLIN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "LAUNCHER" "SOURCES;LIBS;ENVIRONMENT;FIXTURES_REQUIRED" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_LAUNCHER)
    # Test discovery reads the launcher when it is declared, so it is set first.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  target_link_libraries(${target} PRIVATE $<LINK_ONLY:Gavlin> ${ARG_LIBS} gavlin_test_waits GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  set(test_properties)
  if(ARG_ENVIRONMENT)
    set(test_properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_FIXTURES_REQUIRED)
    list(APPEND test_properties FIXTURES_REQUIRED "${ARG_FIXTURES_REQUIRED}")
  endif()
  target_compile_definitions(${target} PRIVATE
    GAVLIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # Two discoveries with complementary filters register every test once,
  # the concurrency suites with their label.
  set(concurrency_suites "*_concurrency.*")
  gtest_discover_tests(${target}
    TEST_FILTER "-${concurrency_suites}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${test_properties})
  gtest_discover_tests(${target}
    TEST_FILTER "${concurrency_suites}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS concurrency ${test_properties})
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
