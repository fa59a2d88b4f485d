# What the Debian package installs, and how CPack builds it (scripts/package).
#
# The program finds its private libraries (the application library App, the
# preview player's module PreviewPlayer, and the toolkit both it and App
# link) through its run path, relative to where it
# is installed; the build tree's run path is never installed. Nothing here
# changes what a build produces: these are install rules and CPack settings.

# The private folder is the multiarch one (/usr/lib/<triplet>/lirva), which
# the loader's cache does not list, so the package needs no ldconfig call.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(LIRVA_PRIVATE_LIB_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/lirva)
else()
  set(LIRVA_PRIVATE_LIB_DIR lib/lirva)
endif()
# Installing (and so packing) needs only the program and its libraries:
# scripts/package builds those and not the tests and benchmarks "all" holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(LIRVA_DIST_DIR ${CMAKE_SOURCE_DIR}/dist/linux)
set(LIRVA_APP_ID app.lirva.Lirva)

set_target_properties(lirva PROPERTIES INSTALL_RPATH "$ORIGIN/../${LIRVA_PRIVATE_LIB_DIR}")
set_target_properties(App lirva_toolkit PreviewPlayer PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS lirva RUNTIME DESTINATION bin)
install(TARGETS App lirva_toolkit PreviewPlayer LIBRARY DESTINATION ${LIRVA_PRIVATE_LIB_DIR})

install(FILES ${LIRVA_DIST_DIR}/${LIRVA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${LIRVA_DIST_DIR}/${LIRVA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${LIRVA_DIST_DIR}/${LIRVA_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${LIRVA_DIST_DIR}/icons/${LIRVA_APP_ID}-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${LIRVA_APP_ID}.png)
endforeach()
install(FILES ${LIRVA_DIST_DIR}/copyright DESTINATION share/doc/lirva)

# Debian wants the changelog and the manual page compressed, without a time
# stamp in the gzip header so that the package is reproducible.
foreach(pair "changelog|share/doc/lirva/changelog.gz" "lirva.1|share/man/man1/lirva.1.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  install(CODE "
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${target}\")
    get_filename_component(folder \"\${target}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    execute_process(COMMAND gzip -9nc \"${LIRVA_DIST_DIR}/${source}\"
                    OUTPUT_FILE \"\${target}\" COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD \"\${target}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    message(STATUS \"Installing: \${target}\")")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lirva)
set(CPACK_PACKAGE_VENDOR "The Lirva developers")
set(CPACK_PACKAGE_CONTACT "The Lirva developers <dev@lirva.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://lirva.app)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "music client: browse, play and share music with friends
Lirva browses the music service's catalogue and your own library, plays
albums, artists and radio stations and keeps a queue of what plays next.
It rates songs and artists, imports the public playlists of a second
streaming service and listens together with others. Links of the form
lirvaapp://... open in the running program.")
# The libraries' own dependencies come from dpkg-shlibdeps; the private
# folder holds libraries of this package, which it must not look up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# Qt's platform and image plugins are loaded at run time, out of sight of
# dpkg-shlibdeps: the X11 platform and JPEG artwork come with libqt6gui6, the
# SVG glyphs with libqt6svg6; the updater loads the crypto library (libssl3)
# when it checks a package's signature. The interface is set in Inter.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6gui6, libqt6svg6, libssl3")
# Packed relative relocations (cmake/LirvaStartOrder.cmake) need the loader of
# glibc 2.36, which dpkg-shlibdeps does not see: they name a version of the C
# library without symbols (GLIBC_ABI_DT_RELR), and the symbols the program
# uses ask for 2.35 only.
if(LIRVA_RELR_LINK_OPTIONS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6 (>= 2.36)")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, gnome-keyring | kwalletmanager")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
include(CPack)
