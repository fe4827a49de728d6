# The player's position feed: subscriptions, their ends and their lifetimes.
orvane_add_test(test_player_position_feed
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_player_position_feed.cpp)
