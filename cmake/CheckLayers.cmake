# Checks every include of the add-in's files against its layers:
#   cmake -DROOT=<source tree> -DTABLE=<layer table> -P CheckLayers.cmake
# A quoted include is found as the compiler finds it (beside the including
# file, then from the tree's root, then from resources/); an angle include
# from the root and resources/. A found header must lie in a folder that the
# including file's layer reaches; a header of the simulators, the runner, the
# tests or libzelwin's extension API is refused wherever it is found. Each
# refused include is listed, and the check then fails.
cmake_minimum_required(VERSION 3.25)
include(${TABLE})

set(ZELD_REFUSED_ROOTS sim runner tests examples zelwin)

# The folder, relative to ROOT, that holds the include, or "" when it is not
# in the tree (a platform or system header).
function(resolve_include file include quoted out)
  get_filename_component(dir ${file} DIRECTORY)
  set(candidates)
  if(quoted)
    list(APPEND candidates ${dir}/${include})
  endif()
  list(APPEND candidates ${ROOT}/${include} ${ROOT}/resources/${include})
  foreach(candidate IN LISTS candidates)
    if(EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
      cmake_path(NORMAL_PATH candidate)
      file(RELATIVE_PATH relative ${ROOT} ${candidate})
      get_filename_component(folder ${relative} DIRECTORY)
      set(${out} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(first_component path out)
  string(REGEX REPLACE "^(\\.\\./)+" "" stripped "${path}")
  string(REGEX MATCH "^[^/]+" first "${stripped}")
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

set(refusals)
foreach(layer IN LISTS ZELD_LAYERS)
  foreach(folder IN LISTS ZELD_LAYER_${layer}_FOLDERS)
    file(GLOB files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(file IN LISTS files)
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      file(RELATIVE_PATH shown ${ROOT} ${file})
      foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
          continue()
        endif()
        set(include ${CMAKE_MATCH_2})
        set(quoted OFF)
        if(CMAKE_MATCH_1 STREQUAL "\"")
          set(quoted ON)
        endif()
        resolve_include(${file} ${include} ${quoted} target)
        if(target STREQUAL "")
          first_component(${include} first)
          if(first IN_LIST ZELD_REFUSED_ROOTS)
            list(APPEND refusals "${shown} (${layer}) includes ${include}: the add-in reaches no simulator or test code")
          endif()
          continue()
        endif()
        first_component(${target} first)
        if(first IN_LIST ZELD_REFUSED_ROOTS)
          list(APPEND refusals "${shown} (${layer}) includes ${include}: the add-in reaches no simulator or test code")
        elseif(first STREQUAL "platform")
          # The platform's own headers are every layer's.
        elseif(NOT target IN_LIST ZELD_LAYER_${layer}_REACH)
          list(APPEND refusals "${shown} (${layer}) includes ${include} from ${target}, which ${layer} does not link")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(refusals)
  list(JOIN refusals "\n  " listed)
  message(FATAL_ERROR "Includes against the layers (cmake/AddInLayers.cmake):\n  ${listed}\n")
endif()
