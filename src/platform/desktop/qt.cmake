# The application's message loop on Qt's event loop; QtCore only, so that code below the UI
# still builds and tests without it.
add_library(orvane_desktop_qt ${CMAKE_CURRENT_LIST_DIR}/qt_message_loop.cpp)
target_link_libraries(orvane_desktop_qt PUBLIC orvane_desktop Qt6::Core PRIVATE orvane_logging)
