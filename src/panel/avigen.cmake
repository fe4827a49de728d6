# The special AVI page's logic without widgets; the window's page and question dialog forward
# to it.
add_library(orvane_avigen_page ${CMAKE_CURRENT_LIST_DIR}/AVIGenPage.cpp)
target_include_directories(orvane_avigen_page PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_avigen_page PUBLIC orvane_avigen orvane_linkedproject
  orvane_engine_media orvane_engine_window orvane_panel_shell Threads::Threads)
