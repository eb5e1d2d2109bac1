rux_fuzz(video_input SOURCES ${CMAKE_SOURCE_DIR}/src/generator/VideoReader.cpp ${CMAKE_SOURCE_DIR}/src/generator/FFmpegError.cpp
         LIBS PkgConfig::FFMPEG sfml-graphics)
