# The one reader of DV frames (systems, sizes, DIF structure): no dependencies, so that the
# media filters and the AVI writer use it without the device libraries.
add_library(orvane_dv_frame ${CMAKE_CURRENT_LIST_DIR}/dv_frame.cpp)
target_include_directories(orvane_dv_frame PUBLIC ${PROJECT_SOURCE_DIR}/src)
