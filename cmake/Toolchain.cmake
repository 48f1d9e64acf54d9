# Compiler settings shared by every target of the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS ON)  # anonymous structs in VARIANT, as the SDK
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

option(ZEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The fuzz targets of fuzz/ (clang with libFuzzer, in a build folder of their
# own, scripts/run-fuzz.sh): every object is instrumented for coverage and
# checked by the sanitizers; only the targets link libFuzzer's main.
option(ZEL_FUZZ "Build the fuzz targets with libFuzzer (needs clang)" OFF)
option(ZEL_BENCH "Build the save benchmark under bench/ (an optimised build)" OFF)

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(ZEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEL_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZEL_SANITIZE)
  # GCC 12 reports spurious string-operation overflows under the sanitizers;
  # warnings stay errors in the normal build only.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZEL_BENCH)
  # Optimised, GCC 12 reports spurious uninitialised reads and overflows in
  # the standard library's inlined code; the benchmark is no gate.
else()
  add_compile_options(-Werror)
endif()

if(WIN32)
  # The SDK headers' neutral names (MessageBox, LoadIcon, IDI_*) resolve to
  # the wide functions, as the Linux subset declares them, and windows.h
  # defines no min and max macros over std::min and std::max.
  add_compile_definitions(UNICODE _UNICODE NOMINMAX)
endif()

if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GNU unique symbols would pin a shared library in memory, so that
  # FreeLibrary could never unload the add-in.
  add_compile_options(-fno-gnu-unique)
endif()
