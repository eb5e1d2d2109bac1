# The conflicts file rux-level merge leaves beside a level, as the editor's compare window reads it.
rux_fuzz(conflict_file SOURCES ${CMAKE_SOURCE_DIR}/src/app/compare/ConflictFile.cpp LIBS ruxlevel)
