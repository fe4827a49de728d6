# Custom command lists: codes, running with waiting and resuming, storage, editing.
add_library(orvane_cmdlists ${CMAKE_CURRENT_LIST_DIR}/CmdLists.cpp)
target_include_directories(orvane_cmdlists PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_cmdlists PUBLIC orvane_regutils orvane_dv_transport)
target_sources(orvane_cmdlists PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OnOffSwitch.cpp)
