rux_fuzz(level_merge SOURCES ${CMAKE_SOURCE_DIR}/src/editor/SideFileMerge.cpp LIBS ruxlevel)
