# Runs a program and passes when it exits with 0, its output matches EXPECT, and every file in
# FILES exists afterwards (and was not there before).
#   cmake -DCOMMAND="a;b" -DEXPECT=regex [-DFILES="f1;f2"] -P ExpectRun.cmake
foreach(f IN LISTS FILES)
  file(REMOVE "${f}")
endforeach()
# Ends before the test's own time-out, so that a run that hangs still shows what it wrote.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "no output line matching: ${EXPECT}")
endif()
foreach(f IN LISTS FILES)
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "not written: ${f}")
  endif()
endforeach()
