# rux-level: the level tool for build pipelines, built beside rux and linking the level library
# only (and Xlib, to tell whether render can have a display before the window library tries).
add_executable(rux-level tools/rux-level/main.cpp tools/rux-level/Commands.cpp tools/rux-level/Display.cpp)
target_link_libraries(rux-level PRIVATE ruxlevel X11::X11)
set_target_properties(rux-level PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
