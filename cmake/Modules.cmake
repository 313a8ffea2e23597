# Our own code builds with warnings as errors; dependencies are included as system headers.
set(QUORVALE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)

# quorvale_module(NAME DIRS dir... DEPS target...): a static library of every source in the dirs.
function(quorvale_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${M_DIRS})
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_compile_options(${name} PRIVATE ${QUORVALE_WARNINGS})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    # A module of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# quorvale_test(NAME DIRS dir... DEPS target...): one GoogleTest program of every test in the dirs.
function(quorvale_test name)
  cmake_parse_arguments(T "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${T_DIRS})
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${QUORVALE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_DEPS} quorvale_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUORVALE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QUORVALE_BINARY="$<TARGET_FILE:quorvale>")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
