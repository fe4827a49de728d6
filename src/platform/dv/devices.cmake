# DV devices: the FireWire decks and camcorders, the virtual deck, their graph filters.
pkg_check_modules(DV_FIREWIRE REQUIRED IMPORTED_TARGET libraw1394 libavc1394 libiec61883 libudev)

add_library(orvane_dv
  ${CMAKE_CURRENT_LIST_DIR}/capture_allocator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_device_enum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_device_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dv_devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firewire_avc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firewire_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firewire_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firewire_feeder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firewire_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firewire_raw1394.cpp
  ${CMAKE_CURRENT_LIST_DIR}/firewire_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape_transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udev_monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/virtual_device_file.cpp
)
target_include_directories(orvane_dv PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvane_dv PUBLIC orvane_dv_frame orvane_graph orvane_desktop Threads::Threads
  orvane_dv_builtin_tape
  PRIVATE orvane_files orvane_logging PkgConfig::DV_FIREWIRE)
