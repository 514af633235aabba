# libFuzzer targets of a module, built with clang and run for a bounded time
# by the sanitizer build's tests (label "fuzz"), through cmake/fuzz_target.sh.
#
#   gavlin_fuzz_targets(<prefix> SOURCES ... INCLUDES ... SECONDS <n>
#                       TARGETS <harness>... [SEEDS_<harness> seed...]...
#                       [ARCHIVE <name>] [LIBRARIES_MARKER <text>]
#                       [LIBRARIES <library>...] [WITHOUT_ENGINES]
#                       [ONLY_TARGETS])
#       <prefix>_fuzz_build (the CTest fixture <prefix>_fuzz) compiles the
#       SOURCES with coverage and links each tests/fuzz/*_fuzz.cc of the
#       module into <build folder>/fuzz/<harness>; each harness of TARGETS
#       then gets the test <prefix>_<harness>, running it for SECONDS over a
#       fresh copy of its SEEDS_<harness> (files, or folders of files).
#       The harnesses link after the objects this build's archives of the
#       geometry engine, the projection engine and the foundation, with the
#       projection engine's forced symbols and its own libraries (expat,
#       dl, m), rather than compiling those engines again with clang: that
#       would take longer than every fuzz run together. ARCHIVE puts the
#       objects in an archive first, so that a harness links only what it
#       reaches; with LIBRARIES_MARKER only a harness whose text holds it
#       gets the engines' archives. LIBRARIES (targets, whose archives are
#       given, or link options) follow the objects of every harness, ahead
#       of the engines' archives: a module above the engines links its own
#       archive for what the SOURCES do not compile. A module below the
#       engines says WITHOUT_ENGINES, and its harnesses link the objects
#       and LIBRARIES alone. With ONLY_TARGETS the call links only the
#       harnesses of its TARGETS, from objects of its own, so that a module
#       can give a harness reaching little a short link line in a call of
#       its own (of another prefix) instead of the whole module's. Nothing is
#       added unless the build has tests, sanitizers and clang++.
#
#   gavlin_fuzz_sources(<variable> <folder> <stem>...)
#       appends <folder>/<stem>.cpp to <variable> for each stem: the few
#       sources of a module (or of the foundation) its harnesses compile
#       with coverage.
find_program(GAVLIN_CLANGXX clang++)
set(GAVLIN_FUZZ_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/fuzz_target.sh)

function(gavlin_fuzz_sources variable folder)
  set(sources ${${variable}})
  foreach(stem IN LISTS ARGN)
    list(APPEND sources ${folder}/${stem}.cpp)
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

function(gavlin_fuzz_targets prefix)
  # Each SEEDS_<harness> is a keyword of its own.
  set(seed_keywords)
  foreach(argument IN LISTS ARGN)
    if(argument MATCHES "^SEEDS_")
      list(APPEND seed_keywords ${argument})
    endif()
  endforeach()
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "WITHOUT_ENGINES;ONLY_TARGETS"
                        "SECONDS;ARCHIVE;LIBRARIES_MARKER"
                        "SOURCES;INCLUDES;TARGETS;LIBRARIES;${seed_keywords}")
  if(NOT (GAVLIN_BUILD_TESTS AND GAVLIN_SANITIZE AND GAVLIN_CLANGXX))
    return()
  endif()
  set(engines)
  if(NOT FUZZ_WITHOUT_ENGINES)
    find_package(EXPAT REQUIRED)
    set(engines
        $<TARGET_FILE:ostrel_geometry> $<TARGET_FILE:projection_engine> $<TARGET_FILE:ostrel_common>
        "$<TARGET_PROPERTY:projection_engine,INTERFACE_LINK_OPTIONS>" ${EXPAT_LIBRARIES} -ldl -lm)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  set(options)
  foreach(dir IN LISTS FUZZ_INCLUDES)
    list(APPEND options -I ${dir})
  endforeach()
  foreach(source IN LISTS FUZZ_SOURCES)
    list(APPEND options -s ${source})
  endforeach()
  if(FUZZ_ARCHIVE)
    list(APPEND options -a ${FUZZ_ARCHIVE})
  endif()
  if(FUZZ_LIBRARIES_MARKER)
    list(APPEND options -m "${FUZZ_LIBRARIES_MARKER}")
  endif()
  foreach(library IN LISTS FUZZ_LIBRARIES)
    if(TARGET ${library})
      list(APPEND options -l $<TARGET_FILE:${library}>)
    else()
      list(APPEND options -l ${library})
    endif()
  endforeach()
  if(FUZZ_ONLY_TARGETS)
    foreach(target IN LISTS FUZZ_TARGETS)
      list(APPEND options -t ${target})
    endforeach()
    list(APPEND options -o ${prefix})
  endif()
  add_test(NAME ${prefix}_fuzz_build
    COMMAND ${GAVLIN_FUZZ_SCRIPT} build ${out} ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz ${options} -- ${engines}
    COMMAND_EXPAND_LISTS)
  set_tests_properties(${prefix}_fuzz_build PROPERTIES FIXTURES_SETUP ${prefix}_fuzz LABELS fuzz)
  foreach(target IN LISTS FUZZ_TARGETS)
    add_test(NAME ${prefix}_${target}
      COMMAND ${GAVLIN_FUZZ_SCRIPT} run ${out} ${target} ${FUZZ_SECONDS} ${FUZZ_SEEDS_${target}})
    set_tests_properties(${prefix}_${target} PROPERTIES FIXTURES_REQUIRED ${prefix}_fuzz
      LABELS fuzz TIMEOUT 600)
  endforeach()
endfunction()
