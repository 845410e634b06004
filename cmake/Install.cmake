# What `cmake --install build --prefix ~/.local` puts in place: the program with its server beside it,
# the desktop entry and the icons.

include(GNUInstallDirs)

install(TARGETS tavix tavix-server)

# Below 48 pixels the drawing with fewer and bolder shapes is used.
set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES data/icons/tavix.svg DESTINATION ${icon_theme}/scalable/apps RENAME com.pelko.tavix.svg)
foreach(size 16 22 24 32)
    install(FILES data/icons/tavix-small.svg DESTINATION ${icon_theme}/${size}x${size}/apps RENAME com.pelko.tavix.svg)
endforeach()

# The entry names the program by its full path, since a user's own bin folder is often not on the
# desktop's PATH. The prefix is known only when installing. The escapes are those of an Exec line.
install(CODE "
    set(template \"${PROJECT_SOURCE_DIR}/data/com.pelko.tavix.desktop.in\")
    set(entry \"${PROJECT_BINARY_DIR}/com.pelko.tavix.desktop\")
    set(program \"${CMAKE_INSTALL_BINDIR}/tavix\")")
install(CODE [[
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    cmake_path(ABSOLUTE_PATH program BASE_DIRECTORY "${prefix}")
    string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" program "${program}")
    string(REPLACE "%" "%%" program "${program}")
    configure_file("${template}" "${entry}" @ONLY)]])
install(FILES ${PROJECT_BINARY_DIR}/com.pelko.tavix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
