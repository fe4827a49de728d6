# The special AVI page: its logic without a display, then the page and the question (offscreen).
orvane_add_test(test_avigen_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_avigen_page.cpp
  LIBS orvane_avigen_page orvane_media_fixtures THREADED)
