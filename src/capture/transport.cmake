add_library(orvane_dv_transport ${CMAKE_CURRENT_LIST_DIR}/DVTransport.cpp)
target_include_directories(orvane_dv_transport PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_dv_transport PUBLIC orvane_dv)
