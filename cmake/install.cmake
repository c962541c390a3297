# What `cmake --install` puts in place: the program with the engine's data
# beside it, the command that runs it, and its desktop and autostart entries.
include(GNUInstallDirs)
set(ZINTARO_PROGRAM_DIR ${CMAKE_INSTALL_FULL_LIBEXECDIR}/zintaro)
set(ZINTARO_AUTOSTART_DIR /etc/xdg/autostart CACHE PATH "Where the session autostart entry is installed")
configure_file(resources/desktop/zintaro.in ${CMAKE_BINARY_DIR}/zintaro-command @ONLY)
install(TARGETS zintaro zintaro-resident RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zintaro)
# Installed, the engine's data is a link to the data package's file, which
# the installed program depends on, rather than a second copy of it.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-tessdata)
file(CREATE_LINK ${ZINTARO_ENG_TRAINEDDATA} ${CMAKE_BINARY_DIR}/install-tessdata/eng.traineddata SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-tessdata/eng.traineddata DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zintaro/tessdata)
install(PROGRAMS ${CMAKE_BINARY_DIR}/zintaro-command DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME zintaro)
install(FILES resources/desktop/zintaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/zintaro-autostart.desktop DESTINATION ${ZINTARO_AUTOSTART_DIR} RENAME zintaro.desktop)
