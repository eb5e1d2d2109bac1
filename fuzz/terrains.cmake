# The project's terrain sets (terrains.json), as the editor reads them when a project opens.
rux_fuzz(terrains SOURCES ${CMAKE_SOURCE_DIR}/src/editor/Terrain.cpp ${CMAKE_SOURCE_DIR}/src/editor/TileEdit.cpp
         ${CMAKE_SOURCE_DIR}/src/editor/TileChanges.cpp LIBS ruxlevel)
