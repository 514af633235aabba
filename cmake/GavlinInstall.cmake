# What `cmake --install` puts where, and the Debian packages cpack makes of
# it. Two components, split the way Debian splits a library:
#   runtime      the shared library with its SONAME link, and share/gavlin
#   development  the public interface's headers under include/gavlin (the
#                relative paths the modules' include/ folders give them; see
#                GavlinPublicHeaders.cmake), the link-time name,
#                the CMake package (Gavlin::Gavlin) and gavlin.pc
# Every path in the installed files is relative to the prefix, so the prefix
# may be moved; the library finds its data from its own location.
include(CMakePackageConfigHelpers)

set(GAVLIN_INSTALL_CMAKEDIR "lib/cmake/Gavlin")
# gavlin.pc names the multiarch library folder, so it lives beside it (Debian
# searches there; lintian refuses an architecture's .pc in lib/pkgconfig).
set(GAVLIN_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
# The Qt modules the public headers include (QQuickItem brings Qml; the map
# graphics view's QGraphicsView brings Widgets).
set(GAVLIN_PUBLIC_QT_COMPONENTS Core Gui Network Quick Qml Positioning Widgets)

# The installed interface: one include root, C++17 and the public Qt
# modules. A sanitizer build of the library needs its sanitizer's runtime
# loaded first, so a program linking it must link with the same flag; a
# plain build asks for nothing.
set(GAVLIN_CONSUMER_LINK_FLAGS)
if(GAVLIN_SANITIZE)
  set(GAVLIN_CONSUMER_LINK_FLAGS -fsanitize=address,undefined)
elseif(GAVLIN_SANITIZE_THREAD)
  set(GAVLIN_CONSUMER_LINK_FLAGS -fsanitize=thread)
endif()
target_include_directories(Gavlin INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/gavlin>)
target_compile_features(Gavlin INTERFACE cxx_std_17)
foreach(component IN LISTS GAVLIN_PUBLIC_QT_COMPONENTS)
  target_link_libraries(Gavlin INTERFACE $<INSTALL_INTERFACE:Qt5::${component}>)
endforeach()
if(GAVLIN_CONSUMER_LINK_FLAGS)
  target_link_options(Gavlin INTERFACE $<INSTALL_INTERFACE:${GAVLIN_CONSUMER_LINK_FLAGS}>)
endif()

install(TARGETS Gavlin EXPORT GavlinTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)

# The public interface only: the public API's headers (every qt_api area,
# the library's own gavlin/ header and the projection engine's C API, which
# the converter example and the consumers call) and what they include; src/
# and internal/ stay behind. A module that generates public headers writes
# them to include/ of its build folder.
include(GavlinPublicHeaders)
set(gavlin_header_roots)
set(gavlin_header_search)
foreach(dir IN LISTS GAVLIN_MODULE_DIRS ITEMS gavlin)
  foreach(root IN ITEMS "${PROJECT_SOURCE_DIR}/${dir}/include" "${PROJECT_BINARY_DIR}/${dir}/include")
    if(IS_DIRECTORY "${root}")
      list(APPEND gavlin_header_search "${root}")
      if(dir MATCHES "^(qt_api/|gavlin$|projection_engine$)")
        list(APPEND gavlin_header_roots "${root}")
      endif()
    endif()
  endforeach()
endforeach()
gavlin_public_headers(gavlin_installed_headers ROOTS ${gavlin_header_roots} SEARCH ${gavlin_header_search})
foreach(entry IN LISTS gavlin_installed_headers)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 dir)
  list(GET parts 1 rel)
  get_filename_component(rel_dir "${rel}" DIRECTORY)
  install(FILES "${dir}/${rel}" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gavlin/${rel_dir} COMPONENT development)
endforeach()
list(LENGTH gavlin_installed_headers gavlin_installed_header_count)
message(STATUS "Installed interface: ${gavlin_installed_header_count} headers")

install(DIRECTORY "${PROJECT_SOURCE_DIR}/gavlin/data/" DESTINATION ${GAVLIN_INSTALL_DATADIR}
  COMPONENT runtime)

install(EXPORT GavlinTargets NAMESPACE Gavlin:: DESTINATION ${GAVLIN_INSTALL_CMAKEDIR}
  COMPONENT development)
list(JOIN GAVLIN_PUBLIC_QT_COMPONENTS " " GAVLIN_CONFIG_QT_COMPONENTS)
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/GavlinConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/GavlinConfig.cmake" INSTALL_DESTINATION ${GAVLIN_INSTALL_CMAKEDIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/GavlinConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/GavlinConfig.cmake" "${PROJECT_BINARY_DIR}/GavlinConfigVersion.cmake"
  DESTINATION ${GAVLIN_INSTALL_CMAKEDIR} COMPONENT development)

# pkg-config: the prefix is found from the .pc file's own folder.
file(RELATIVE_PATH GAVLIN_PC_TO_PREFIX "/prefix/${GAVLIN_INSTALL_PKGCONFIGDIR}" "/prefix")
string(REGEX REPLACE "/$" "" GAVLIN_PC_TO_PREFIX "${GAVLIN_PC_TO_PREFIX}")
set(GAVLIN_PC_REQUIRES)
foreach(component IN LISTS GAVLIN_PUBLIC_QT_COMPONENTS)
  list(APPEND GAVLIN_PC_REQUIRES "Qt5${component} >= 5.15")
endforeach()
list(JOIN GAVLIN_PC_REQUIRES ", " GAVLIN_PC_REQUIRES)
set(GAVLIN_PC_LINK_FLAGS)
foreach(flag IN LISTS GAVLIN_CONSUMER_LINK_FLAGS)
  string(APPEND GAVLIN_PC_LINK_FLAGS " ${flag}")
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/gavlin.pc.in" "${PROJECT_BINARY_DIR}/gavlin.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/gavlin.pc" DESTINATION ${GAVLIN_INSTALL_PKGCONFIGDIR}
  COMPONENT development)

# Debian wants a copyright file and a compressed changelog in each package's
# documentation folder.
set(debian_changelog "${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/debian")
execute_process(COMMAND gzip -9 -n -c "${CMAKE_CURRENT_LIST_DIR}/debian/changelog"
  OUTPUT_FILE "${debian_changelog}" COMMAND_ERROR_IS_FATAL ANY)
foreach(package_component IN ITEMS "libgavlin${PROJECT_VERSION_MAJOR}:runtime" "libgavlin-dev:development"
                                 "qml-module-torvik-runtime:qml")
  string(REPLACE ":" ";" package_component "${package_component}")
  list(GET package_component 0 package)
  list(GET package_component 1 component)
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/debian/copyright" "${debian_changelog}"
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(gavlin_package_summary "Gavlin shows maps in Qt Quick with tiled, dynamic, feature, graphics and
grid layers, projects coordinates between coordinate systems and runs
geometry operations.")
set(CPACK_PACKAGE_NAME gavlin)
set(CPACK_PACKAGE_VENDOR "The Gavlin developers")
set(CPACK_PACKAGE_CONTACT "The Gavlin developers <gavlin@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development qml)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# A shlibs file, so that packages built against the library depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "libgavlin${PROJECT_VERSION_MAJOR}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# dpkg's ldconfig trigger refreshes the loader's cache (cpack's own
# maintainer scripts also call ldconfig, which is redundant but harmless).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/triggers")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "C++ mapping and GIS toolkit for Qt 5 (runtime library)
${gavlin_package_summary}

This package holds the shared library and its data folder.")

# The QML module: the plug-in needs the runtime package's library (the
# component dependency names it) and Qt Quick.
set(CPACK_DEBIAN_QML_PACKAGE_NAME qml-module-torvik-runtime)
set(CPACK_DEBIAN_QML_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_QML_DEPENDS runtime)
set(CPACK_DEBIAN_QML_PACKAGE_DEPENDS "libqt5quick5 (>= 5.15), libqt5qml5 (>= 5.15), libqt5network5 (>= 5.15)")
set(CPACK_COMPONENT_QML_DESCRIPTION "C++ mapping and GIS toolkit for Qt 5 (QML module)
${gavlin_package_summary}

This package holds the QML module Torvik.Runtime (import Torvik.Runtime 10.26).")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libgavlin-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The headers include Qt's, and the core engine's headers pplx (cpprest),
# Boost and OpenGL ES 2.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "qtbase5-dev (>= 5.15), qtdeclarative5-dev (>= 5.15), qtpositioning5-dev (>= 5.15), libcpprest-dev, libboost-dev, libgles-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "C++ mapping and GIS toolkit for Qt 5 (development files)
${gavlin_package_summary}

This package holds the headers, the CMake package (find_package(Gavlin))
and the pkg-config file (gavlin).")
include(CPack)
