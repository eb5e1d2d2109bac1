rux_fuzz(update_reply SOURCES ${CMAKE_SOURCE_DIR}/src/env/HttpGet.cpp ${CMAKE_SOURCE_DIR}/src/env/UpdateAvailable.cpp LIBS sfml-network)
