# What a Debian package of the suite holds beyond the programs' own install rules, and how CPack
# makes it (`cpack -G DEB` in a build folder; scripts/package.sh does it in Release):
#   /usr/lib/varirer     the programs with everything they read beside themselves (DoNotTouch,
#                        the kit, the help pages, the demo story), so that the same tree also
#                        works unpacked anywhere; nothing is written there at run time
#   /usr/bin             links to Varirer, Player and varirer-cli
#   /usr/share           menus, file types, icons, AppStream metadata, the manual page, the
#                        copyright and change log
if(VARIRER_FUZZ)
  return()  # the fuzzing build installs nothing
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VARIRER_HOMEPAGE "https://varirer.example/" CACHE STRING
  "The project's home page, named in the package and its AppStream metadata")
set(VARIRER_SCREENSHOT_BASE "${VARIRER_HOMEPAGE}screenshots" CACHE STRING
  "Where the AppStream metadata finds the screenshots (the help pages' pictures)")

if(TARGET varirer-cli)
  varirer_install_program(varirer-cli LINK)
endif()

# The demo story: the package Player opens when started without a file, and the document with its
# models and sounds, to open in the editor.
if(TARGET demo_package)
  install(FILES ${VARIRER_BIN_DIR}/Main.mrpak DESTINATION ${VARIRER_PROGRAM_INSTALL_DIR})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/samples/demo/ DESTINATION ${VARIRER_PROGRAM_INSTALL_DIR}/demo
          PATTERN story.json EXCLUDE)
endif()

# Icons of both programs and their file types, drawn at the theme's sizes.
set(VARIRER_ICONS ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${VARIRER_ICONS}/drawn
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VARIRER_ICONS}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/icons.py ${VARIRER_ICONS}
  COMMAND ${CMAKE_COMMAND} -E touch ${VARIRER_ICONS}/drawn
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/icons.py ${CMAKE_SOURCE_DIR}/tools/pictures.py
  COMMENT "Drawing the icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${VARIRER_ICONS}/drawn)
install(DIRECTORY ${VARIRER_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        PATTERN drawn EXCLUDE)

# The manual page of varirer-cli, from its own help text.
if(TARGET varirer-cli)
  set(VARIRER_MANPAGE ${CMAKE_BINARY_DIR}/man/varirer-cli.1)
  add_custom_command(
    OUTPUT ${VARIRER_MANPAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/manpage.py $<TARGET_FILE:varirer-cli>
            ${PROJECT_VERSION} ${VARIRER_MANPAGE}
    COMMAND gzip -9nf ${VARIRER_MANPAGE}
    DEPENDS varirer-cli ${CMAKE_CURRENT_LIST_DIR}/manpage.py
    COMMENT "Writing the manual page of varirer-cli"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${VARIRER_MANPAGE}.gz)
  install(FILES ${VARIRER_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# AppStream metadata of both programs, each file named for its component.
foreach(component example.varirer.Editor example.varirer.Player)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${component}.metainfo.xml
                 ${CMAKE_BINARY_DIR}/metainfo/${component}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/metainfo/${component}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endforeach()

# The copyright and change log every Debian package carries (the change log of a package made here
# from its own source is plain changelog).
set(VARIRER_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${VARIRER_CHANGELOG} @ONLY)
add_custom_command(
  OUTPUT ${VARIRER_CHANGELOG}.gz
  COMMAND gzip -9nkf ${VARIRER_CHANGELOG}
  DEPENDS ${VARIRER_CHANGELOG}
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${VARIRER_CHANGELOG}.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${VARIRER_CHANGELOG}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varirer)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varirer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Varirer maintainers <maintainers@varirer.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and player of 3D speech-balloon comics")
set(CPACK_PACKAGE_DESCRIPTION
  "Varirer makes comic stories of 3D models and speech balloons: models
imported from MQO, glTF, VRM, FBX, OBJ, Collada and PMX files are keyed
frame by frame on a timeline whose first row is the camera, and balloons
get their lines, questions and check boxes. A story ships as a package
that Player plays in one of six interaction modes, as a page for web
browsers, as Java array text or as a video. varirer-cli does the same
from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VARIRER_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries the programs name (worked out by dpkg-shlibdeps): OpenGL and EGL, which
# libepoxy opens at run time, OpenAL, which the sound bank opens at run time, and Qt's platform
# plugins, without which no window opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1, libopenal1, qt6-qpa-plugins")
# Sounds of other formats and video go through ffmpeg; balloons need a Japanese font; addresses in
# balloons open in the desktop's browser; Mesa draws where there is no other driver; Qt's own
# buttons and dialogs speak Japanese with its translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "ffmpeg, fonts-noto-cjk, xdg-utils, libegl-mesa0, libgl1-mesa-dri, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
