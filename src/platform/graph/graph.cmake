# The filter graph: filters, pins, allocators, samples, clocks and the table of filter classes.
add_library(orvane_graph
  ${CMAKE_CURRENT_LIST_DIR}/allocator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_graph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_sample.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
)
target_include_directories(orvane_graph PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_graph PUBLIC Threads::Threads PRIVATE orvane_logging orvane_desktop)
