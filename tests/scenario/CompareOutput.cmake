# Runs one scenario through the runner and compares its output with the
# expected output checked in beside the scenario (<name>.expected).
get_filename_component(dir "${SCENARIO}" DIRECTORY)
get_filename_component(name "${SCENARIO}" NAME_WE)
set(expected_file "${dir}/${name}.expected")
execute_process(COMMAND "${RUNNER}" --addin "${ADDIN}" "${SCENARIO}"
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "runner failed (${result}):\n${actual}\n${errors}")
endif()
file(READ "${expected_file}" expected)
if(NOT actual STREQUAL expected)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}.actual" "${actual}")
  message(FATAL_ERROR "output of ${name} differs from ${expected_file}; actual output:\n${actual}")
endif()
