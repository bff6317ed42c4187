# The Debian package, made by CPack from the install rules: scripts/package.sh builds it from a
# clean tree, and the packaging tests make one from the build tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KELV_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for the ${KELV_PRODUCT} gaming mouse")
# The extended description; CPack puts the summary in front of it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sets the button functions of three profiles, the DPI levels and
their colours, the report rate, the lighting, the rapid-fire and AIM keys and
the macros of the ${KELV_PRODUCT} gaming mouse, and saves and loads profile and
macro files.

The package holds the window (kelv731x), the command-line tool kelvctl, and a
udev rule that gives the logged-in user access to the mouse.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KELV_HOMEPAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from the binaries; the platform plugin, libXi and GIO are loaded at
# run time (libX11 and GLib come with Qt), so no binary names them, and the default language
# needs Chinese fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libxi6, libglib2.0-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${KELV_SOURCE_ROOT}/data/debian/postinst ${KELV_SOURCE_ROOT}/data/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Timestamps in the package are the release date's, whatever the clock says.
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in
  ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
