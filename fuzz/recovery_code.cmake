# The unsaved code texts a recovery image keeps, as the editor reads them after a crash.
rux_fuzz(recovery_code SOURCES ${CMAKE_SOURCE_DIR}/src/code/CodeTextImage.cpp)
