# Runs one scenario through the runner and compares its output with the
# expected output checked in beside the scenario (<name>.expected).
# EMULATOR, when set, runs the runner (Wine for the Windows build), whose
# text-mode output ends its lines with CR LF there.
get_filename_component(dir "${SCENARIO}" DIRECTORY)
get_filename_component(name "${SCENARIO}" NAME_WE)
set(expected_file "${dir}/${name}.expected")
# Without ADDIN the program runs the scenario without the library
# (zeld_pdm_requests links the gateway instead).
set(addin_arguments "")
if(DEFINED ADDIN)
  set(addin_arguments --addin "${ADDIN}")
endif()
execute_process(COMMAND ${EMULATOR} "${RUNNER}" ${addin_arguments} "${SCENARIO}"
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "runner failed (${result}):\n${actual}\n${errors}")
endif()
string(REPLACE "\r\n" "\n" actual "${actual}")
file(READ "${expected_file}" expected)
if(NOT actual STREQUAL expected)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}.actual" "${actual}")
  message(FATAL_ERROR "output of ${name} differs from ${expected_file}; actual output:\n${actual}")
endif()
