# One step of the installation, as CTest runs it around the tests of the
# installed add-in:
#   cmake -DEMULATOR=<runner> -DMODULE=<dll> "-DKEYS=<key;...>" [-DUNREGISTER=ON] -P Regsvr32.cmake
# regsvr32 [/u] must succeed, and then each key below HKEY_CLASSES_ROOT (the
# class's InprocServer32, the type library's win64 path) must name the DLL
# after registering, and be gone after unregistering.
cmake_minimum_required(VERSION 3.25)

set(flags "")
if(UNREGISTER)
  set(flags /u)
endif()
execute_process(COMMAND ${EMULATOR} regsvr32 ${flags} "${MODULE}" RESULT_VARIABLE result OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
message(STATUS "regsvr32 ${flags}: ${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "regsvr32 ${flags} ${MODULE} failed (${result})")
endif()

get_filename_component(file_name "${MODULE}" NAME)
string(TOLOWER "${file_name}" file_name_lower)
foreach(key ${KEYS})
  execute_process(COMMAND ${EMULATOR} reg query "HKCR\\${key}" /ve
    RESULT_VARIABLE found OUTPUT_VARIABLE value ERROR_QUIET)
  string(TOLOWER "${value}" value_lower)
  string(FIND "${value_lower}" "${file_name_lower}" position)
  if(UNREGISTER AND found EQUAL 0)
    message(FATAL_ERROR "HKCR\\${key} is still there after regsvr32 /u:\n${value}")
  elseif(NOT UNREGISTER AND (NOT found EQUAL 0 OR position EQUAL -1))
    message(FATAL_ERROR "HKCR\\${key} does not name ${file_name}:\n${value}")
  endif()
endforeach()
