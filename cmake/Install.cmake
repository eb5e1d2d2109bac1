# The editor as a Linux application: `cmake --install BUILD --component editor --prefix P` puts
# rux and rux-level in P/bin, the resources in P/share/rux/Res (found from bin/ at run time, so
# the tree can be moved), and what the desktop reads: a desktop entry, hicolor icons, the MIME
# types of the editor's files, man pages and the Debian copyright and changelog. A plain
# `cmake --install` stays the game SDK alone.
include(GNUInstallDirs)

set(RUX_LINUX_SRC ${CMAKE_SOURCE_DIR}/tools/linux)
set(RUX_LINUX_OUT ${CMAKE_BINARY_DIR}/linux)
set(RUX_ICON_SIZES 16 22 24 32 48 64 128 256)

# The icons are the logo scaled with ImageMagick; -strip keeps time stamps out of the files, so
# two builds of one tree give the same package.
find_program(RUX_CONVERT convert REQUIRED)
set(RUX_LINUX_FILES)
foreach(size ${RUX_ICON_SIZES})
  set(icon ${RUX_LINUX_OUT}/icons/${size}/rux.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RUX_LINUX_OUT}/icons/${size}
    COMMAND ${RUX_CONVERT} ${RUX_RES_OUT}/RUX.png -filter Lanczos -resize ${size}x${size} -strip PNG32:${icon}
    DEPENDS ${RUX_RES_OUT}/RUX.png
    COMMENT "Scaling the logo to ${size}x${size}")
  list(APPEND RUX_LINUX_FILES ${icon})
endforeach()

# Man pages and the changelog go compressed, without a time stamp in the header (-n).
foreach(doc rux.1 rux-level.1 changelog)
  add_custom_command(OUTPUT ${RUX_LINUX_OUT}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RUX_LINUX_OUT}
    COMMAND gzip -9 -n -c ${RUX_LINUX_SRC}/${doc} > ${RUX_LINUX_OUT}/${doc}.gz
    DEPENDS ${RUX_LINUX_SRC}/${doc}
    COMMENT "Compressing ${doc}")
  list(APPEND RUX_LINUX_FILES ${RUX_LINUX_OUT}/${doc}.gz)
endforeach()
add_custom_target(linux_files ALL DEPENDS ${RUX_LINUX_FILES})
add_dependencies(linux_files resources)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(RUX_DATA ${CMAKE_INSTALL_DATADIR})

install(TARGETS rux rux-level RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT editor EXCLUDE_FROM_ALL)
# The fonts come from Debian's font packages; the installed Res/ links to them instead of
# carrying copies.
install(DIRECTORY ${RUX_RES_OUT}/ DESTINATION ${RUX_DATA}/rux/Res COMPONENT editor EXCLUDE_FROM_ALL
  PATTERN "*.ttf" EXCLUDE PATTERN ".gitkeep" EXCLUDE)
install(CODE "
  set(res \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${RUX_DATA}/rux/Res\")
  file(MAKE_DIRECTORY \"\${res}\")
  file(CREATE_LINK ${RUX_FONT_UI} \"\${res}/Montserrat.ttf\" SYMBOLIC)
  file(CREATE_LINK ${RUX_FONT_CODE} \"\${res}/FiraCode.ttf\" SYMBOLIC)
" COMPONENT editor EXCLUDE_FROM_ALL)

install(FILES ${RUX_LINUX_SRC}/rux.desktop DESTINATION ${RUX_DATA}/applications COMPONENT editor EXCLUDE_FROM_ALL)
install(FILES ${RUX_LINUX_SRC}/rux-mime.xml DESTINATION ${RUX_DATA}/mime/packages RENAME rux.xml
  COMPONENT editor EXCLUDE_FROM_ALL)
foreach(size ${RUX_ICON_SIZES})
  install(FILES ${RUX_LINUX_OUT}/icons/${size}/rux.png
    DESTINATION ${RUX_DATA}/icons/hicolor/${size}x${size}/apps COMPONENT editor EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${RUX_LINUX_OUT}/rux.1.gz ${RUX_LINUX_OUT}/rux-level.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT editor EXCLUDE_FROM_ALL)
install(FILES ${RUX_LINUX_SRC}/copyright ${RUX_LINUX_OUT}/changelog.gz
  DESTINATION ${RUX_DATA}/doc/rux COMPONENT editor EXCLUDE_FROM_ALL)
