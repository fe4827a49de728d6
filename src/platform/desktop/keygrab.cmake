pkg_check_modules(ORVANE_XCB_LIB REQUIRED IMPORTED_TARGET xcb)
add_library(orvane_keygrab ${CMAKE_CURRENT_LIST_DIR}/x11_key_grab.cpp)
target_include_directories(orvane_keygrab PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_keygrab PRIVATE PkgConfig::ORVANE_XCB_LIB)
