# The code editor's text engine without graphics: files as the editor reads them, then edits.
file(GLOB RUX_FUZZ_CODE ${CMAKE_SOURCE_DIR}/src/code/*.cpp)
list(FILTER RUX_FUZZ_CODE EXCLUDE REGEX "CodeEditor[A-Za-z]*\\.cpp$")
rux_fuzz(codeeditor SOURCES ${RUX_FUZZ_CODE} ${CMAKE_SOURCE_DIR}/src/platform/InputEvent.cpp
         ${CMAKE_SOURCE_DIR}/src/env/Global.cpp LIBS ruxlevel sfml-graphics sfml-window)
