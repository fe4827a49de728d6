# What the command lists and the On/Off switch act on in the window.
target_sources(orvane_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MainCmdActions.cpp)
