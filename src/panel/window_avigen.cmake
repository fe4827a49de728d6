# The special AVI page and its question dialog, in the window.
target_sources(orvane_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_AskForSpecAVI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/OptAVIGenPage.cpp
)
target_link_libraries(orvane_window PUBLIC orvane_avigen_page)
