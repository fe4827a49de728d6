# Other programs' windows on the X11 display, and whether there is a graphical session.
pkg_check_modules(ORVANE_X11_LIB REQUIRED IMPORTED_TARGET x11)
add_library(orvane_x11
  ${CMAKE_CURRENT_LIST_DIR}/graphical_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_windows.cpp
)
target_include_directories(orvane_x11 PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_x11 PRIVATE orvane_x11_property PkgConfig::ORVANE_X11_LIB)
