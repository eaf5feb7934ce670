# The Debian package, built with `cpack` from the build folder. Included from the top level so that
# CPack sees every install rule of the project.

set(VESPERLOCK_PACKAGE_MAINTAINER "The Vesperlock developers <vesperlock@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Debian looks for the copyright and the changelog under the package's name.
set(VESPERLOCK_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vesperlock)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${VESPERLOCK_PACKAGE_DOCDIR})

find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/changelog ${PROJECT_BINARY_DIR}/packaging/changelog
    COMMAND ${GZIP_EXECUTABLE} -9nf ${PROJECT_BINARY_DIR}/packaging/changelog
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
    VERBATIM)
add_custom_target(vesperlock_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${VESPERLOCK_PACKAGE_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesperlock)
set(CPACK_PACKAGE_VENDOR "The Vesperlock developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VESPERLOCK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray utility that covers the screens at bedtime")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_LIST_DIR}/copyright)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian forbids unstripped binaries; the debug information stays in the build folder.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VESPERLOCK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Linked libraries come from dpkg-shlibdeps; the icon is a bitmap, so no image plugin is needed.
# The native Wayland path on wlroots compositors; elsewhere XWayland does without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# CPack puts the summary above this extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vesperlock enforces a bedtime. Between the bedtime and the wake time it covers
every screen with a blurred, darkened window showing the time and a message.
Typing the unlock code opens a short grace period; afterwards the screens are
covered again until the wake time. The code itself is never stored, only its
SHA-256 digest.
.
The tray menu pauses enforcement, previews the overlay and opens the settings
window, where the schedule, the message and the code are edited and the
application can be set to launch at login.")

include(CPack)
