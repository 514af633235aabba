# Which headers make up the installed interface. An application includes the
# public API's headers; those include others (the projection engine's C
# headers, say), and only that closure is installed, not every module's
# include/ folder: the core engine's headers that nothing public names stay
# in the tree.
#
#   gavlin_public_headers(<out-var> ROOTS <dir>... SEARCH <dir>...)
#       Sets <out-var> to entries "<include-dir>|<path below it>": every
#       header under a ROOTS folder, and every header any of them includes,
#       directly or not, found beside the including header or in one of the
#       SEARCH folders (the first that holds it). Folders named internal/
#       hold private headers and are never part of it; an included header
#       found nowhere (a system or Qt header) is left to its own package.
function(gavlin_public_headers out_var)
  cmake_parse_arguments(ARG "" "" "ROOTS;SEARCH" ${ARGN})
  set(pending)
  foreach(root IN LISTS ARG_ROOTS)
    file(GLOB_RECURSE found RELATIVE "${root}" "${root}/*.h" "${root}/*.hpp")
    list(SORT found)
    foreach(rel IN LISTS found)
      if(NOT rel MATCHES "(^|/)internal/")
        list(APPEND pending "${root}|${rel}")
      endif()
    endforeach()
  endforeach()

  set(closure)
  set(paths)
  while(pending)
    list(POP_FRONT pending entry)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 dir)
    list(GET parts 1 rel)
    # One file per installed path: the first folder that gave it.
    if(rel IN_LIST paths)
      continue()
    endif()
    list(APPEND paths "${rel}")
    list(APPEND closure "${entry}")
    file(STRINGS "${dir}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    get_filename_component(rel_dir "${rel}" DIRECTORY)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
      if(name MATCHES "(^|/)internal/")
        continue()
      endif()
      set(beside "${name}")
      if(rel_dir)
        set(beside "${rel_dir}/${name}")
      endif()
      cmake_path(NORMAL_PATH beside)
      if(EXISTS "${dir}/${beside}" AND NOT IS_DIRECTORY "${dir}/${beside}")
        list(APPEND pending "${dir}|${beside}")
        continue()
      endif()
      foreach(search IN LISTS ARG_SEARCH)
        if(EXISTS "${search}/${name}" AND NOT IS_DIRECTORY "${search}/${name}")
          list(APPEND pending "${search}|${name}")
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out_var} "${closure}" PARENT_SCOPE)
endfunction()
