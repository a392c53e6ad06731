# `cmake --install <build> --prefix <prefix>`: the program in <prefix>/bin,
# its game folder (data, art, sounds, resources, help documents) in
# <prefix>/share/torvale, a desktop entry that starts it and its icons in the
# desktop theme's sizes. The program finds the game folder beside its own
# (../share/torvale) and plays in a game folder of the player's, linked to it.
include(GNUInstallDirs)

install(TARGETS torvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The build's game folder as the build makes it; the program itself lies in
# bin, and what a run in the build tree leaves there (logs, saved battles,
# recordings, e-mail files, half-written files) is nobody's to install.
install(DIRECTORY ${TORVALE_GAME_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/torvale
  PATTERN "torvale" EXCLUDE
  PATTERN "*.log" EXCLUDE
  PATTERN "*.part" EXCLUDE
  PATTERN "*.btl" EXCLUDE
  PATTERN "*.bte" EXCLUDE
  PATTERN "*.btt" EXCLUDE
  PATTERN "*.btx" EXCLUDE
  PATTERN "*.btr" EXCLUDE
  PATTERN "*.btc" EXCLUDE
  PATTERN "*.yyy" EXCLUDE)
# The icons also go where the desktop looks for them; the program reads the
# same files from the game folder's "icons" for its window.
install(DIRECTORY ${TORVALE_GAME_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The desktop entry names the installed program by its full path, so that a
# menu starts it whether or not <prefix>/bin is on the PATH; the prefix is the
# one the install is run with.
set(_desktop_entry ${CMAKE_BINARY_DIR}/install/torvale.desktop)
install(CODE "
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
    set(TORVALE_INSTALLED_PROGRAM \"${CMAKE_INSTALL_BINDIR}/torvale\")
  else()
    set(TORVALE_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/torvale\")
  endif()
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/torvale.desktop.in\" \"${_desktop_entry}\" @ONLY)
")
install(FILES ${_desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
