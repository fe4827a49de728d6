# The catalog of registered filters that the decoder check at start looks into.
add_library(orvane_filter_catalog ${CMAKE_CURRENT_LIST_DIR}/filter_catalog.cpp)
target_include_directories(orvane_filter_catalog PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_filter_catalog PRIVATE orvane_files)
