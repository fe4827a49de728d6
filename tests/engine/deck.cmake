# The player's frames at the paced, publishing virtual deck: slots, replacement, order.
orvane_add_test(test_deck_slots
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_deck_slots.cpp
  LIBS orvane_player orvane_timers orvane_dv orvane_media_fixtures THREADED)
