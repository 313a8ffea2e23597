# Run by ctest after the end-to-end tests are listed (QUORVALE_E2E_TESTS): how many processors each
# counts as, from the cores this ctest may use (nproc follows taskset and cgroup limits). Each
# counts as one from two cores on: its scripts step when the game has come to rest, so a test
# beside another only waits longer, and two side by side on two cores (one of them also kept busy)
# pass as alone. On a single core it counts as two, which ctest runs alone anyway.
# QUORVALE_E2E_PROCESSORS in the environment overrides.
if(DEFINED ENV{QUORVALE_E2E_PROCESSORS})
  set(quorvale_e2e_processors "$ENV{QUORVALE_E2E_PROCESSORS}")
else()
  execute_process(COMMAND nproc OUTPUT_VARIABLE quorvale_cores OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE quorvale_nproc_status)
  if(quorvale_nproc_status EQUAL 0 AND quorvale_cores GREATER_EQUAL 2)
    set(quorvale_e2e_processors 1)
  else()
    set(quorvale_e2e_processors 2)
  endif()
endif()
if(QUORVALE_E2E_TESTS)
  set_tests_properties(${QUORVALE_E2E_TESTS} PROPERTIES PROCESSORS ${quorvale_e2e_processors})
endif()
