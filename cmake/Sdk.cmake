# The game side as an installable SDK: `cmake --install BUILD --prefix P` puts the public
# headers under P/include/rux (so <RUX.hpp> and <Tessly.hpp> resolve), libruxlevel.a and
# libruxtessly.a, the CMake package (find_package(RUX) -> RUX::level, RUX::tessly) and the
# pkg-config files rux-level.pc and rux-tessly.pc. No editor header is installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# RUX.hpp and every level header it includes, directly or not.
set(RUX_PUBLIC_LEVEL_HEADERS Camera Collision Constants DirectionalLight GpuBuffer Graphics Hitbox
  CustomProperty Layers Level ObjectType Outline ParticleSystem PointLight TileCollision TileMap TileSet TraceAlpha
  VertexObject World WorldFile)
list(TRANSFORM RUX_PUBLIC_LEVEL_HEADERS PREPEND ${CMAKE_SOURCE_DIR}/src/level/)
list(TRANSFORM RUX_PUBLIC_LEVEL_HEADERS APPEND .hpp)

foreach(lib level tessly)
  set_target_properties(rux${lib} PROPERTIES EXPORT_NAME ${lib})
  target_include_directories(rux${lib} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/rux>)
  # The public headers need C++17; games may use any later standard.
  target_compile_features(rux${lib} PUBLIC cxx_std_17)
endforeach()

install(TARGETS ruxlevel ruxtessly EXPORT RUXTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/RUX.hpp include/Tessly.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/rux)
install(FILES ${RUX_PUBLIC_LEVEL_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/rux/level)

set(RUX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/RUX)
install(EXPORT RUXTargets NAMESPACE RUX:: DESTINATION ${RUX_CMAKE_DIR})
configure_package_config_file(cmake/RUXConfig.cmake.in ${CMAKE_BINARY_DIR}/sdk/RUXConfig.cmake
  INSTALL_DESTINATION ${RUX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/RUXConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/sdk/RUXConfig.cmake ${CMAKE_BINARY_DIR}/sdk/RUXConfigVersion.cmake
  DESTINATION ${RUX_CMAKE_DIR})

# The .pc files find the prefix from their own place, so any --prefix works.
file(RELATIVE_PATH RUX_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" RUX_PC_TO_PREFIX "${RUX_PC_TO_PREFIX}")
foreach(pc rux-level rux-tessly)
  configure_file(cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/sdk/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/sdk/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
