rux_fuzz(uri_list SOURCES ${CMAKE_SOURCE_DIR}/src/platform/UriList.cpp)
