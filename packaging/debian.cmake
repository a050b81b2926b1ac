# `make deb`: Debian packages made by CPack from the install rules, one per install
# component:
#   vellaxo       component "reader": vellaxo and vxtool, their manual pages, the desktop
#                 entry, the icons, the AppStream metadata and the reader in the browser;
#   vellaxo-demo  component "demo": the demo issue (issue/CMakeLists.txt).
# Dependencies are computed from the binaries by dpkg-shlibdeps. deb-staging.cmake finishes
# each staged tree as Debian expects it: programs stripped, manual pages compressed,
# copyright and changelog.

set(VX_PACKAGE_MAINTAINER "Vellaxo reader maintainers <maintainers@users.noreply.c-seed-6ad4d5b8.example>"
    CACHE STRING "The Maintainer field of the Debian packages")
execute_process(COMMAND date -u -R -d "${VX_RELEASE_DATE}" OUTPUT_VARIABLE VX_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME vellaxo)
set(CPACK_PACKAGE_VENDOR "The Vellaxo reader authors")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VX_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/deb)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-staging.cmake)
# Read by deb-staging.cmake.
set(CPACK_VX_STRIP ${CMAKE_STRIP})
set(CPACK_VX_COPYRIGHT ${CMAKE_CURRENT_LIST_DIR}/copyright)
set(CPACK_VX_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL reader demo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_READER_PACKAGE_NAME vellaxo)
set(CPACK_DEBIAN_READER_PACKAGE_RECOMMENDS vellaxo-demo)
set(CPACK_COMPONENT_READER_DESCRIPTION "reader of the disk magazine Vellaxo #4
Shows the articles, pictures and music of an issue of the disk magazine
\"Vellaxo #4\" in a window: the articles in their bitmap fonts on a 640 x 480,
16-colour screen, the full-screen pictures with their palette fades, and the
four-channel module that plays in the background. The issue's own logic runs
on an emulated PC.

vxtool lists, builds, checks and exports issue containers, so that people can
make issues of their own in the same format. The reader for web browsers that
vxtool export --with-reader puts into a website is included.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME vellaxo-demo)
set(CPACK_COMPONENT_DEMO_DESCRIPTION "demo issue of the Vellaxo reader
An issue of the disk magazine written for the reader: articles in two columns
and in one, Hungarian letters, inline pictures, pictures in every picture mode,
a module that uses every effect of the music driver and a small program that a
link starts. Read it with:
  vellaxo /usr/share/vellaxo/demo")

include(CPack)
