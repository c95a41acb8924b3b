# Runs PROGRAM under valgrind's memcheck, which must report its one read of an
# event after the event was deleted, and nothing else. (Events lie side by side
# with no gap: memcheck may name the freed neighbour the read is just after.)
# Skipped (the test's SKIP_REGULAR_EXPRESSION) where valgrind is not installed.
find_program(VALGRIND valgrind)
if(NOT VALGRIND)
  message("valgrind is not installed: skipped")
  return()
endif()
execute_process(COMMAND ${VALGRIND} --tool=memcheck --error-exitcode=99 ${PROGRAM}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE report)
if(NOT result EQUAL 99
    OR NOT report MATCHES "Invalid read of size [0-9]+"
    OR NOT report MATCHES "is [0-9]+ bytes [a-z]+ a block of size [0-9]+ free'd"
    OR NOT report MATCHES "ERROR SUMMARY: 1 errors from 1 contexts")
  message(FATAL_ERROR "memcheck was to report the one read of a deleted event and nothing else "
    "(exit ${result}):\n${report}")
endif()
