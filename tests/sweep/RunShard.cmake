# Runs one shard of the fault sweep (GoogleTest's sharding: every SHARDS-th
# protocol from SHARD on), so that the shards run side by side:
#   cmake -DSWEEP=<program> -DSHARD=<i> -DSHARDS=<n> [-DEMULATOR=<runner>] -P RunShard.cmake
# When GTEST_OUTPUT names a folder, the shard's report is named after the
# shard, so that both builds' reports pair up whichever shard ends first.
cmake_minimum_required(VERSION 3.25)

set(output "$ENV{GTEST_OUTPUT}")
if(output MATCHES "^xml:(.*[/\\])$")
  set(ENV{GTEST_OUTPUT} "xml:${CMAKE_MATCH_1}pdm_fault_sweep_${SHARD}.xml")
endif()
set(ENV{GTEST_TOTAL_SHARDS} "${SHARDS}")
set(ENV{GTEST_SHARD_INDEX} "${SHARD}")
execute_process(COMMAND ${EMULATOR} "${SWEEP}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fault sweep shard ${SHARD} of ${SHARDS} failed (${result})")
endif()
