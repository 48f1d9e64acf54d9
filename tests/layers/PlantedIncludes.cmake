# Plants one include at a time into a small tree with the add-in's folders
# and runs the layer check on it with the real table of layers: each
# forbidden include must fail the check and be named, each allowed one pass.
#   cmake -DCHECKER=<CheckLayers.cmake> -DTABLE=<layer table> -DWORK=<folder> -P PlantedIncludes.cmake
cmake_minimum_required(VERSION 3.25)
include(${TABLE})

# name | planted file | its include line | header to create ("" none) | expected ("pass" or a pattern of the refusal)
set(cases
  "gateway_includes_a_command|pdm/Planted.cpp|#include \"ui/UseJoinpinsDialog.h\"|ui/UseJoinpinsDialog.h|pdm/Planted.cpp \\(zeld_pdm\\) includes ui/UseJoinpinsDialog.h from ui"
  "gateway_includes_the_installers|pdm/Planted.h|#include \"ui/ServerInstallers.h\"|ui/ServerInstallers.h|includes ui/ServerInstallers.h from ui, which zeld_pdm does not link"
  "base_includes_the_simulated_host|core/base/Planted.cpp|#include \"sim/host/host_app.h\"|sim/host/host_app.h|core/base/Planted.cpp \\(zeld_base\\) includes sim/host/host_app.h: the add-in reaches no simulator"
  "module_includes_the_simulated_pdm_by_a_relative_path|core/module/Planted.cpp|#include \"../../sim/pdm/client_core.h\"|sim/pdm/client_core.h|includes ../../sim/pdm/client_core.h: the add-in reaches no simulator"
  "sinks_include_the_linux_extension_api|lifecycle/Planted.cpp|#include <zelwin/desktop.h>||includes zelwin/desktop.h: the add-in reaches no simulator"
  "manager_includes_the_core_object|components/Planted.cpp|#include \"core/kernel/AddInCore.h\"|core/kernel/AddInCore.h|includes core/kernel/AddInCore.h from core/kernel, which zeld_components does not link"
  "box_includes_the_settings|ui/base/Planted.cpp|#include \"core/kernel/Settings.h\"|core/kernel/Settings.h|includes core/kernel/Settings.h from core/kernel, which zeld_base does not link"
  "core_object_includes_the_server|core/kernel/Planted.cpp|#  include \"core/module/ZELDAddInServer.h\"|core/module/ZELDAddInServer.h|which zeld_kernel does not link"
  "gateway_writes_the_log|pdm/Planted.cpp|#include \"core/base/MsgHandler.h\"|core/base/MsgHandler.h|pass"
  "command_reaches_every_lower_layer|ui/Planted.cpp|#include \"lifecycle/base/EventSink.h\"|lifecycle/base/EventSink.h|pass"
  "box_reads_its_resource_ids|ui/base/Planted.cpp|#include \"resource.h\"|resources/resource.h|pass"
  "platform_headers_are_everyones|core/base/Planted.cpp|#include <afxwin.h>||pass")

set(failures)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 planted)
  list(GET fields 2 line)
  list(GET fields 3 header)
  list(GET fields 4 expected)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(layer IN LISTS ZELD_LAYERS)
    foreach(folder IN LISTS ZELD_LAYER_${layer}_FOLDERS)
      file(MAKE_DIRECTORY ${root}/${folder})
    endforeach()
  endforeach()
  file(WRITE ${root}/${planted} "${line}\n")
  if(NOT header STREQUAL "")
    file(WRITE ${root}/${header} "#pragma once\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DTABLE=${TABLE} -P ${CHECKER}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "pass")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: refused an allowed include:\n${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${name}: the check let `${line}` in ${planted} pass")
  elseif(NOT output MATCHES "${expected}")
    list(APPEND failures "${name}: refused, but not as expected (${expected}):\n${output}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" listed)
  message(FATAL_ERROR "${listed}")
endif()
message(STATUS "Every planted include was judged as its layer's links say")
