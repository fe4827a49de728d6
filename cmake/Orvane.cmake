# Helpers shared by every folder: one test binary per unit, fuzz targets that double as
# corpus-replay tests in ordinary builds, benchmarks.

# Adds every subfolder of DIR that has a CMakeLists.txt, in a stable order.
function(orvane_add_subdirectories dir)
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Includes the NAME.cmake part files of the calling folder in name order. A macro, so that what
# a part finds (pkg-config results, imported targets) stays visible to the parts after it.
macro(orvane_add_parts)
  file(GLOB _orvane_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _orvane_parts)
  foreach(_orvane_part IN LISTS _orvane_parts)
    include(${_orvane_part})
  endforeach()
endmacro()

# orvane_add_test(NAME SOURCES ... LIBS ... [THREADED] [LABELS ...] [TIMEOUT s] [ROOT_CASES filter])
# THREADED tests are run a second time under ThreadSanitizer by CI.
# ROOT_CASES: the cases (a GoogleTest filter) that need root, mounting a tmpfs; without root they
# skip and say why. They are also the test NAME.root, labelled `root`, that CI runs as root
# after the whole suite ran as an ordinary user.
function(orvane_add_test name)
  cmake_parse_arguments(T "THREADED" "TIMEOUT;ROOT_CASES" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(T_THREADED)
    list(APPEND labels threaded)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "ORVANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(T_ROOT_CASES)
    add_test(NAME ${name}.root COMMAND ${name} --gtest_filter=${T_ROOT_CASES})
    set_tests_properties(${name}.root PROPERTIES LABELS root TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "ORVANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  endif()
endfunction()

# orvane_add_fuzzer(NAME SOURCE LIBS ...)
# With ORVANE_FUZZ: a libFuzzer binary. Otherwise: the same entry point driven by a replay
# main over fuzz/corpus/NAME plus a bounded amount of generated input, run as a test.
function(orvane_add_fuzzer name source)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  if(ORVANE_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY ORVANE_FUZZERS ${name})
  elseif(ORVANE_TESTS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME ${name} COMMAND ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
endfunction()

# orvane_add_benchmark(NAME SOURCES ... LIBS ...)
function(orvane_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
endfunction()
