# The program around the window: its features as peers, their start-up and Exit in one order.
target_sources(orvane_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/OrvaneApp.cpp)
