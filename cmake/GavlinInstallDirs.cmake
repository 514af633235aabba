# Where an installed toolkit puts its files. The library goes under
# lib/<multiarch> on Debian whatever the prefix (GNUInstallDirs does so only
# for /usr), so that a package and a private prefix look the same; the
# library finds its data relative to its own location, so that prefix can
# be moved after installation.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH
    "Object code libraries (lib/<multiarch>)")
endif()
include(GNUInstallDirs)

# The runtime's data root, and the way from the library's folder to it.
set(GAVLIN_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/gavlin")
file(RELATIVE_PATH GAVLIN_LIBDIR_TO_DATADIR
  "${CMAKE_INSTALL_FULL_LIBDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/gavlin")

# QML modules go where Debian's Qt 5 looks for them under /usr
# (lib/<multiarch>/qt5/qml); under another prefix an application adds the
# folder to its engine's import path (or QML2_IMPORT_PATH names it).
set(GAVLIN_INSTALL_QMLDIR "${CMAKE_INSTALL_LIBDIR}/qt5/qml")
