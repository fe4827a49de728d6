# Every snippet of docs/automation.md against the real program on a private session bus, the
# frames it names checked at the built-in virtual deck; the C header against the served table.
set(ORVANE_AUTOMATION_DOC ${PROJECT_SOURCE_DIR}/docs/automation.md)
set(ORVANE_LOCK_SNIPPET ${CMAKE_CURRENT_BINARY_DIR}/automation_doc_lock.c)
add_custom_command(OUTPUT ${ORVANE_LOCK_SNIPPET}
  COMMAND ${CMAKE_COMMAND} -DDOC=${ORVANE_AUTOMATION_DOC} -DNAME=lock -DOUT=${ORVANE_LOCK_SNIPPET}
    -P ${PROJECT_SOURCE_DIR}/cmake/doc_snippet.cmake
  DEPENDS ${ORVANE_AUTOMATION_DOC} ${PROJECT_SOURCE_DIR}/cmake/doc_snippet.cmake
  COMMENT "Taking the C snippet out of the automation document")
add_executable(automation_doc_lock ${ORVANE_LOCK_SNIPPET})
target_include_directories(automation_doc_lock PRIVATE ${PROJECT_SOURCE_DIR}/include)

orvane_add_test(test_automation_doc
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_automation_doc.cpp
  LIBS orvane_sync orvane_connections_core orvane_special_avi_fixture orvane_media_fixtures
    Qt6::Core Qt6::DBus TIMEOUT 300)
target_include_directories(test_automation_doc PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(test_automation_doc PRIVATE ORVANE_PROGRAM="$<TARGET_FILE:orvane>"
  ORVANE_AUTOMATION_DOC="${ORVANE_AUTOMATION_DOC}" ORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ORVANE_LOCK_SNIPPET_PROGRAM="$<TARGET_FILE:automation_doc_lock>")
add_dependencies(test_automation_doc orvane automation_doc_lock)
