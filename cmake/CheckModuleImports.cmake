# Checks a Windows module from its PE headers (objdump -p):
#   cmake -DOBJDUMP=<objdump> -DMODULE=<dll> "-DEXPORTS=<name;...>" -P CheckModuleImports.cmake
# It must export exactly the given names, and import only DLLs that every
# Windows installation has: the C and C++ runtimes of the compiler are
# linked statically, and a DLL such as libstdc++-6.dll or
# libwinpthread-1.dll would stop the module from loading on a user's machine.
cmake_minimum_required(VERSION 3.25)

set(allowed_imports
  KERNEL32 USER32 GDI32 ADVAPI32 SHELL32 SHLWAPI OLE32 OLEAUT32 VERSION
  msvcrt ucrtbase "api-ms-win-crt-[a-z0-9-]+")

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed (${result})")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${dump}")
set(rejected "")
foreach(line ${import_lines})
  string(REGEX REPLACE "DLL Name: ([^\n]+)" "\\1" dll "${line}")
  string(STRIP "${dll}" dll)
  message(STATUS "imports ${dll}")
  set(ok FALSE)
  foreach(pattern ${allowed_imports})
    string(TOLOWER "^${pattern}\\.dll$" pattern)
    string(TOLOWER "${dll}" lower)
    if(lower MATCHES "${pattern}")
      set(ok TRUE)
    endif()
  endforeach()
  if(NOT ok)
    list(APPEND rejected "${dll}")
  endif()
endforeach()

# The export table lists "[ordinal] name" under "[Ordinal/Name Pointer] Table".
# Brackets would change how CMake splits lists: each line becomes "<ordinal> <name>".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\][^\n]*\n)*)" table "${dump}")
string(REGEX REPLACE "[][]" " " table "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "[0-9]+[ \t]+[A-Za-z_][A-Za-z0-9_@]*" export_entries "${table}")
set(exports "")
foreach(entry ${export_entries})
  string(REGEX REPLACE "^[0-9]+[ \t]+" "" name "${entry}")
  list(APPEND exports "${name}")
endforeach()
message(STATUS "exports ${exports}")
set(expected_exports ${EXPORTS})
list(SORT exports)
list(SORT expected_exports)

set(errors "")
if(rejected)
  string(APPEND errors "${MODULE} imports DLLs that a plain Windows installation lacks: ${rejected}\n")
endif()
if(NOT exports STREQUAL expected_exports)
  string(APPEND errors "${MODULE} exports [${exports}], expected [${expected_exports}]\n")
endif()
if(errors)
  message(FATAL_ERROR "${errors}")
endif()
