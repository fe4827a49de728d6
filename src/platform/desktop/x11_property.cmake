# The decoding of other programs' window properties, without a display.
add_library(orvane_x11_property ${CMAKE_CURRENT_LIST_DIR}/x11_property.cpp)
target_include_directories(orvane_x11_property PUBLIC ${PROJECT_SOURCE_DIR}/src)
