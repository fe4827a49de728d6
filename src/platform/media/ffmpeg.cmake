# The media layer's FFmpeg module, liborvane_ffmpeg.so: the only code of the program that links
# FFmpeg, loaded at first use (ffmpeg_loader.cmake) so that the program starts without mapping
# FFmpeg's libraries. Built into the build tree's lib folder and installed into the library
# folder's orvane folder.
include(GNUInstallDirs)
add_library(orvane_ffmpeg MODULE ${CMAKE_CURRENT_LIST_DIR}/ffmpeg_module.cpp)
target_include_directories(orvane_ffmpeg PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_ffmpeg PRIVATE PkgConfig::FFMPEG)
set_target_properties(orvane_ffmpeg PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ORVANE_MODULE_BUILD_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
install(TARGETS orvane_ffmpeg LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane)
