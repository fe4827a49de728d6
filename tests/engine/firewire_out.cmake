# The terminal output's worker sending to a FireWire device over a fake bus.
orvane_add_test(test_firewire_out
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_firewire_out.cpp
  LIBS orvane_engine orvane_dv THREADED)
