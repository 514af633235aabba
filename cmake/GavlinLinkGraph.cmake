# The modules link in one direction only: a module that links another,
# directly or through others, that links it back would make the libraries
# one knot, whose order the linker resolves only by repeating them. The
# configure step stops on such a cycle and names it.
#
#   gavlin_check_link_cycles()
#       Call once every module (gavlin_module) is defined. Reads each
#       module's LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES (generator
#       expressions that name a module, $<LINK_LIBRARY:...,m>, count as a
#       link to it) and fails with the modules of the first cycle found.

function(_gavlin_module_links target modules out_var)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  set(links)
  foreach(item IN LISTS direct interface)
    if(NOT item)
      continue()
    endif()
    foreach(other IN LISTS modules)
      if(other STREQUAL target)
        continue()
      endif()
      if(item STREQUAL other OR item MATCHES "[:,]${other}>")
        list(APPEND links ${other})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out_var} "${links}" PARENT_SCOPE)
endfunction()

function(gavlin_check_link_cycles)
  get_property(modules GLOBAL PROPERTY GAVLIN_MODULES)
  foreach(m IN LISTS modules)
    _gavlin_module_links(${m} "${modules}" links_of_${m})
  endforeach()
  # From each module, a breadth-first walk over what it links: reaching the
  # module again is a cycle, read back along the walk's parents.
  foreach(start IN LISTS modules)
    set(queue ${links_of_${start}})
    set(seen ${links_of_${start}})
    foreach(first IN LISTS queue)
      set(parent_of_${first} ${start})
    endforeach()
    while(queue)
      list(POP_FRONT queue current)
      foreach(next IN LISTS links_of_${current})
        if(next STREQUAL start)
          set(path ${current})
          set(step ${current})
          while(NOT step STREQUAL start)
            set(step ${parent_of_${step}})
            list(PREPEND path ${step})
          endwhile()
          list(APPEND path ${start})
          list(JOIN path " -> " text)
          message(FATAL_ERROR "The modules' links form a cycle: ${text}. A module links only the modules "
                              "below it (CONTRIBUTING.md, module map).")
        endif()
        if(NOT next IN_LIST seen)
          list(APPEND seen ${next})
          list(APPEND queue ${next})
          set(parent_of_${next} ${current})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
