# Loads the FFmpeg module on first use: beside the executable, in the install prefix's library
# folder, in the build tree, or where the dynamic loader looks.
include(GNUInstallDirs)
add_library(orvane_ffmpeg_loader ${CMAKE_CURRENT_LIST_DIR}/ffmpeg_loader.cpp)
target_include_directories(orvane_ffmpeg_loader PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(orvane_ffmpeg_loader
  PRIVATE ORVANE_MODULE_INSTALL_SUBDIR="${CMAKE_INSTALL_LIBDIR}/orvane"
  ORVANE_MODULE_BUILD_DIR="${ORVANE_MODULE_BUILD_DIR}")
target_link_libraries(orvane_ffmpeg_loader PRIVATE orvane_logging ${CMAKE_DL_LIBS})
# Whatever links the loader needs the module built to run.
add_dependencies(orvane_ffmpeg_loader orvane_ffmpeg)
