# One row of the table of bad tool inputs: runs PROGRAM with ARGS (separated
# by "|") and checks its exit code (EXIT) and that its output matches
# EXPECT. Before the run it can make what the repository cannot hold: LARGE,
# a file larger than the programs read; LONG_LINE, a scenario with a line
# too long; COPY_FROM, a folder copied to COPY_TO, a folder whose name is
# not ASCII.
if(DEFINED LARGE)
  string(REPEAT "# a comment line that makes the file larger than a scenario can be\n" 130000 text)
  file(WRITE "${LARGE}" "${text}")
endif()
if(DEFINED LONG_LINE)
  string(REPEAT "x" 9000 text)
  file(WRITE "${LONG_LINE}" "pdm-request GetUserId ${text}\n")
endif()
if(DEFINED COPY_FROM)
  file(COPY "${COPY_FROM}/" DESTINATION "${COPY_TO}")
endif()
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${code}" STREQUAL "${EXIT}")
  message(FATAL_ERROR "exit ${code}, expected ${EXIT}\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the output does not say '${EXPECT}':\n${out}${err}")
endif()
