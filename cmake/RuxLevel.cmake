# rux-level: the level tool for build pipelines, built beside rux and linking the level and
# package libraries only.
add_executable(rux-level tools/rux-level/main.cpp tools/rux-level/Commands.cpp tools/rux-level/Pack.cpp)
target_link_libraries(rux-level PRIVATE ruxlevel ruxpackage)
set_target_properties(rux-level PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
