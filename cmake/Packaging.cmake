# What `cmake --install` puts where, and the Debian package CPack makes of it
# (scripts/package.sh). Paths follow the FHS under the install prefix (/usr in the package).
include(GNUInstallDirs)

install(TARGETS velmora-panel velmora-sim velmora-settings
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES examples/demo-panel.json examples/logo.png examples/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora-panel/examples)
install(DIRECTORY examples/schedules
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora-panel/examples)
install(FILES packaging/velmora-panel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES src/resources/velmora.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        RENAME velmora-panel.png)
install(FILES packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-panel)
# Debian wants its changelog compressed, with no time stamp in the gzip header, so the package
# is the same from one build to the next.
set(velmora_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${velmora_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${velmora_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(velmora_changelog ALL DEPENDS ${velmora_changelog})
install(FILES ${velmora_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora-panel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-panel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "velmora-panel developers <maintainers@users.noreply.c-seed-33439b8a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-screen remote panel for a Velmora show-control server")
set(CPACK_PACKAGE_DESCRIPTION
    "An operator on stage works the panels designed on the Velmora show-control\n\
server: pages of buttons, toggles, faders, knobs, pads, clocks and pictures,\n\
shown full-screen. Every press and value goes to the server; the server sends\n\
back states, schedules, files, sounds and recording orders. Also push-to-talk\n\
recording, a drawing tool, a scheduler and a video view.\n\
The package holds the panel, the server simulator (velmora-sim), the settings\n\
writer (velmora-settings), the demo launcher (velmora-demo) and the example\n\
panels.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from what the binaries link (dpkg-shlibdeps; Qt's platform, image and media
# plugins come with the Qt libraries they belong to); the demo's virtual display is a suggestion.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb, openbox, imagemagick")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
