# The Debian package, made by CPack's DEB generator from the install rules: `cpack -G DEB` in a build
# folder configured for /usr (scripts/build-deb.sh does both). CPack rather than a debian/ folder: the
# version, the file list and the build's settings (the start address among them) stay in this one CMake
# project, the package lands in the build folder, and no second list of Debian packages is kept.
set(quenlo_debian_dir ${quenlo_source_dir}/packaging/debian)

# Debian's changelog carries the version too; a mismatch would give a package whose history disagrees.
file(STRINGS ${quenlo_debian_dir}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^quenlo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins '${changelog_head}', not version ${PROJECT_VERSION}")
endif()
install(FILES ${quenlo_debian_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documentation)
quenlo_install_gzipped(${quenlo_debian_dir}/changelog ${CMAKE_INSTALL_DOCDIR} documentation)

# The programs that sandbox the web process are started by WebKitGTK, so no library link names them.
execute_process(COMMAND ${quenlo_source_dir}/scripts/setup-debian.sh --runtime-depends
                OUTPUT_VARIABLE quenlo_runtime_depends OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
# Media decoders and fonts that sites need: without them videos most sites serve do not play and emoji
# show as boxes, but the program runs, so a minimal install (--no-install-recommends) may leave them out.
execute_process(COMMAND ${quenlo_source_dir}/scripts/setup-debian.sh --runtime-recommends
                OUTPUT_VARIABLE quenlo_runtime_recommends OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenlo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phone-sized desktop window for the Quenlo community")
# Debian shows the description as it is: lines are kept below 80 characters here.
set(CPACK_PACKAGE_DESCRIPTION [[
Quenlo shows the Quenlo community website as a phone app on the desktop:
one resizable window, sized like a phone screen, with the mobile version
of the site.

The window opens where it was left, at the same size and in full screen if
it was closed that way. Links that would open a new tab open in the same
window.]])
set(CPACK_PACKAGE_CONTACT "Tolvane <desktop@quenlo.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://m.quenlo.com/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders that the install rules create inherit no umask: every one is 0755 as Debian requires.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${quenlo_runtime_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${quenlo_runtime_recommends}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
