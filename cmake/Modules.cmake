# Our own code builds with these warnings; dependencies are included as system headers. Warnings
# become errors only when asked (scripts/test and CI do), so no user's or packager's build fails on one.
option(QUORVALE_WERROR "Treat warnings in our own code as errors" OFF)
set(QUORVALE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(QUORVALE_WERROR)
  list(APPEND QUORVALE_WARNINGS -Werror)
endif()

# quorvale_module(NAME DIRS dir... [FILES file...] [EXCLUDE file...] DEPS target...): a static library
# of every source in the dirs, plus FILES, less EXCLUDE (paths under src/).
function(quorvale_module name)
  cmake_parse_arguments(M "" "" "DIRS;FILES;EXCLUDE;DEPS" ${ARGN})
  set(sources "")
  foreach(dir ${M_DIRS})
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(file ${M_FILES})
    list(APPEND sources "${CMAKE_SOURCE_DIR}/src/${file}")
  endforeach()
  foreach(file ${M_EXCLUDE})
    list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/src/${file}")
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

# quorvale_test(NAME [REAL_TIME] DIRS dir... DEPS target...): one GoogleTest program of every test
# in the dirs. REAL_TIME tests play on the wall clock in a window (label e2e); in a sanitized build
# each runs alone, since the sanitizers' slowness elsewhere would make their frames late.
function(quorvale_test name)
  cmake_parse_arguments(T "REAL_TIME" "" "DIRS;DEPS" ${ARGN})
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
    QUORVALE_STAGE_ASSETS="${QUORVALE_SOURCE_ASSETS}"
    QUORVALE_STAGE_MANIFEST="${QUORVALE_STAGE_MANIFEST}"
    QUORVALE_BINARY="$<TARGET_FILE:quorvale>"
    QUORVALE_STAGE_TOOL="$<TARGET_FILE:quorvale-stages>")
  if(QUORVALE_TEST_PRELOAD AND T_REAL_TIME)
    gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS e2e
                         ENVIRONMENT "LD_PRELOAD=${QUORVALE_TEST_PRELOAD}")
  elseif(QUORVALE_TEST_PRELOAD)
    gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "LD_PRELOAD=${QUORVALE_TEST_PRELOAD}")
  elseif(T_REAL_TIME)
    # Each test draws on an X server of its own, so they run side by side; how many processors
    # each counts as is taken when ctest runs (E2eProcessors.cmake), from the cores it may use.
    gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS e2e PROCESSORS 2)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${name}_processors.cmake")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}_processors.cmake"
         "set(QUORVALE_E2E_TESTS \${${name}_TESTS})\ninclude(\"${CMAKE_SOURCE_DIR}/cmake/E2eProcessors.cmake\")\n")
  else()
    gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
