# The Debian package of the editor: `cpack -G DEB` in a build folder (`make deb` does it for the
# release build) packs the editor component alone, with its library dependencies computed from
# the binaries by dpkg-shlibdeps. The game SDK stays an install of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The RUX developers")
set(CPACK_PACKAGE_CONTACT "RUX maintainers <maintainers@users.noreply.c-seed-cd60cda7.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL editor)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME rux)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: the fonts Res/ links to, and xdg-open for "Reveal folder".
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-open-sans, fonts-firacode, xdg-utils")
# The first line is the synopsis; CPack indents the rest and turns the empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "editor for 2D game levels
RUX builds 2D game levels from sprites, tile maps, texts, particle systems,
vertex objects, cameras and lights in a pannable, zoomable view, with GLSL
shaders whose uniforms are edited live, undo, a files panel with thumbnails,
project packages, its own GLSL and Lua code editor and Lua scripting.

Tessly, its image-to-shapes generator, approximates pictures with textured
squares on the graphics card and also runs from the command line.
rux-level inspects, converts, renders, scripts and packs levels in build
pipelines.")

include(CPack)
