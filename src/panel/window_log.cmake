# The program's log sink over Qt's logging categories.
target_sources(orvane_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/QtLogSink.cpp)
target_link_libraries(orvane_window PUBLIC orvane_logging)
