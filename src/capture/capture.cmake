add_library(orvane_capture
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_Capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unOrvane_Capture_TC.cpp
)
target_include_directories(orvane_capture PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_capture PUBLIC orvane_engine_media orvane_capture_media orvane_dv orvane_desktop
  Threads::Threads)

# Naming of capture files: plain logic, no graph.
add_library(orvane_capture_naming ${CMAKE_CURRENT_LIST_DIR}/CaptureFileName.cpp)
target_include_directories(orvane_capture_naming PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_capture_naming PRIVATE orvane_files)

# The capture page's logic.
add_library(orvane_capture_page ${CMAKE_CURRENT_LIST_DIR}/CapturePage.cpp)
target_include_directories(orvane_capture_page PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_capture_page PUBLIC orvane_capture_naming orvane_dv_transport
  orvane_engine orvane_dv orvane_capture)
