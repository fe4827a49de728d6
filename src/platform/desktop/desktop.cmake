# Windows and posted messages as the product units use them: message loops on threads; the
# priorities the threads ask for.
add_library(orvane_desktop
  ${CMAKE_CURRENT_LIST_DIR}/message_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_priority.cpp
)
target_include_directories(orvane_desktop PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_desktop PUBLIC Threads::Threads)
