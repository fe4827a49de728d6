# The main window driven by the keyboard alone, at a larger font, under a dark palette and
# through the accessibility interface (offscreen); the status images once more at scale 2.
orvane_add_test(test_window_access
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_window_access.cpp ${CMAKE_CURRENT_LIST_DIR}/qt_lsan.cpp
  LIBS orvane_window Qt6::Test)
set_property(TEST test_window_access APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
add_test(NAME test_window_access_scaled
  COMMAND test_window_access --gtest_filter=*StatusImagesAreDrawnForTheScreensPixelRatio*)
set_property(TEST test_window_access_scaled APPEND PROPERTY ENVIRONMENT
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2)
