rux_fuzz(dock_layout SOURCES ${CMAKE_SOURCE_DIR}/src/dock/DockFile.cpp ${CMAKE_SOURCE_DIR}/src/dock/DockTree.cpp
  ${CMAKE_SOURCE_DIR}/src/dock/DockGeometry.cpp)
