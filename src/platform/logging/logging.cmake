# Levels, categories and a replaceable sink for the messages of every layer.
add_library(orvane_logging
  ${CMAKE_CURRENT_LIST_DIR}/log.cpp
)
target_include_directories(orvane_logging PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_logging PUBLIC Threads::Threads)
