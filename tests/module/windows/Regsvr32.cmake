# One step of the installation, as CTest runs it around the tests of the
# installed add-in:
#   cmake -DEMULATOR=<runner> -DMODULE=<dll> -DCLSID=<{...}> [-DUNREGISTER=ON] -P Regsvr32.cmake
# regsvr32 [/u] must succeed, and then the registry must name the DLL as the
# in-process server of the class (after registering) or no longer know the
# class (after unregistering).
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

execute_process(COMMAND ${EMULATOR} reg query "HKCR\\CLSID\\${CLSID}\\InprocServer32" /ve
  RESULT_VARIABLE found OUTPUT_VARIABLE value ERROR_QUIET)
get_filename_component(file_name "${MODULE}" NAME)
string(TOLOWER "${value}" value_lower)
string(TOLOWER "${file_name}" file_name_lower)
string(FIND "${value_lower}" "${file_name_lower}" position)
if(UNREGISTER AND found EQUAL 0)
  message(FATAL_ERROR "${CLSID} is still registered after regsvr32 /u:\n${value}")
elseif(NOT UNREGISTER AND (NOT found EQUAL 0 OR position EQUAL -1))
  message(FATAL_ERROR "the registry does not name ${file_name} as the server of ${CLSID}:\n${value}")
endif()
