# rux-level: the level tool for build pipelines, built beside rux. Its script command runs the
# editor's script host on the editor's scene, so it links the editor library; the other commands
# use the level and package libraries alone (and Xlib, to tell whether render can have a display
# before the window library tries).
add_executable(rux-level tools/rux-level/main.cpp tools/rux-level/Commands.cpp tools/rux-level/Display.cpp
    tools/rux-level/ScriptCommand.cpp tools/rux-level/Pack.cpp tools/rux-level/Tiled.cpp
    tools/rux-level/Merge.cpp tools/rux-level/World.cpp)
target_link_libraries(rux-level PRIVATE ruxeditor ruxpackage ruxtiled X11::X11)
set_target_properties(rux-level PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
