# The "DV" page and what it drives: tape transport, capture naming.
target_sources(orvane_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pages/ControlDVPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapturePageHostQt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages/CapturePanel.cpp)
target_link_libraries(orvane_window PUBLIC orvane_dv_transport orvane_capture_naming orvane_capture_page)
