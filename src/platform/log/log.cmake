# Levels, categories and a replaceable sink for the messages of every layer.
add_library(orvane_log ${CMAKE_CURRENT_LIST_DIR}/log.cpp)
target_include_directories(orvane_log PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_log PUBLIC Threads::Threads)
