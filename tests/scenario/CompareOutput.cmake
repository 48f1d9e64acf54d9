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
if(actual STREQUAL expected)
  return()
endif()
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}.actual" "${actual}")

# Names the first line where the two differ, with both versions of it, so
# that a change shows where it landed. Both texts agree up to the start of
# that line, so each version runs from there to its next line feed.
function(zel_line_at text start out)
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "\n" end)
  if(rest STREQUAL "")
    set(rest "(the output ends before this line)")
  elseif(NOT end EQUAL -1)
    string(SUBSTRING "${rest}" 0 ${end} rest)
  endif()
  set(${out} "${rest}" PARENT_SCOPE)
endfunction()

string(LENGTH "${expected}" expected_length)
string(LENGTH "${actual}" actual_length)
set(common 0)
set(line_number 1)
set(line_start 0)
while(common LESS expected_length AND common LESS actual_length)
  string(SUBSTRING "${expected}" ${common} 1 e)
  string(SUBSTRING "${actual}" ${common} 1 a)
  if(NOT e STREQUAL a)
    break()
  endif()
  math(EXPR common "${common} + 1")
  if(e STREQUAL "\n")
    math(EXPR line_number "${line_number} + 1")
    set(line_start ${common})
  endif()
endwhile()
zel_line_at("${expected}" ${line_start} expected_line)
zel_line_at("${actual}" ${line_start} actual_line)
message(FATAL_ERROR "output of ${name} differs from ${expected_file} at line ${line_number}\n"
                    "  expected: ${expected_line}\n"
                    "  seen:     ${actual_line}\n"
                    "whole output: ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual")
