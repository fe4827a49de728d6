# The interface file of IOrvaneTransport: written at build time from the member table that
# serves the calls, installed where D-Bus tools and bindings look for interface descriptions.
include(GNUInstallDirs)
add_executable(orvane_interface_xml ${CMAKE_CURRENT_LIST_DIR}/OrvaneInterfaceXml.cpp)
target_link_libraries(orvane_interface_xml PRIVATE orvane_connections_core)
set(ORVANE_INTERFACE_XML
  ${PROJECT_BINARY_DIR}/share/dbus-1/interfaces/Orvane_Config.IOrvaneTransport.xml
  CACHE INTERNAL "The generated interface file")
add_custom_command(OUTPUT ${ORVANE_INTERFACE_XML}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share/dbus-1/interfaces
  COMMAND orvane_interface_xml ${ORVANE_INTERFACE_XML}
  DEPENDS orvane_interface_xml
  COMMENT "Writing the interface file of the automation interface")
add_custom_target(orvane_interface_xml_file ALL DEPENDS ${ORVANE_INTERFACE_XML})
install(FILES ${ORVANE_INTERFACE_XML} DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces
  COMPONENT orvane_data)
# The C header for native clients, beside the interface file it goes with.
install(FILES ${PROJECT_SOURCE_DIR}/include/Orvane_Config.IOrvaneTransport.h
  DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces COMPONENT orvane_data)
