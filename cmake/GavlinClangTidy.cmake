# clang-tidy beside the compiler, for those who want every source checked as
# it compiles rather than only the changed ones (tools/tidy.sh, which CI
# runs). Each source is checked with the .clang-tidy of its folder: the
# library's at the root, a looser one in each tests/ folder.
#
#   -DGAVLIN_CLANG_TIDY=ON
#       Turns the checks on for every target that asks with
#       gavlin_clang_tidy(); a finding fails that source's compilation.
#
#   gavlin_clang_tidy(<target>)
#       Sets the target's CXX_CLANG_TIDY when the option is on; does
#       nothing otherwise. The checks run through tools/clang_tidy_source.sh,
#       which leaves out the sources the build generates (Qt's moc and
#       resource files, *_generated.* tables): they are not ours to change.
option(GAVLIN_CLANG_TIDY "Run clang-tidy on each C++ source as it compiles" OFF)
if(GAVLIN_CLANG_TIDY)
  find_program(GAVLIN_CLANG_TIDY_PROGRAM NAMES clang-tidy clang-tidy-14 REQUIRED)
endif()

function(gavlin_clang_tidy target)
  if(NOT GAVLIN_CLANG_TIDY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES CXX_CLANG_TIDY
    "${PROJECT_SOURCE_DIR}/tools/clang_tidy_source.sh;${GAVLIN_CLANG_TIDY_PROGRAM};--quiet")
endfunction()
