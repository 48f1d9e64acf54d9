# The Windows counterpart of LinuxResources.cmake, with the same arguments:
# zel_add_windows_resources(<target>
#   VERSION <major> <minor> <build> <revision>
#   STRINGS <company> <description> <product> <original file name>
#   RESOURCE <TYPE> <id> <file> [RESOURCE ...]
#   [TYPELIB <idl.pp>])
# writes one .rc (WindowsResources.rc.in) with the files, a VERSIONINFO from
# the numbers and strings and, with TYPELIB, the type library as TYPELIB 1,
# which widl compiles from the IDL that the C preprocessor makes of
# <idl.pp>. windres compiles the .rc into the target.

enable_language(RC)

# widl imports the IDL of the COM base interfaces (oaidl.idl and friends)
# from libwine-dev, and stdole2.tlb from the folder where Wine keeps it.
find_path(ZEL_WIDL_IDL_DIR oaidl.idl PATHS /usr/include/wine/wine/windows NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(ZEL_WIDL_TLB_DIR stdole2.tlb
  PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(ZEL_WIDL NAMES ${ZEL_WIDL} x86_64-w64-mingw32-widl REQUIRED)

set(ZEL_WINDOWS_RESOURCES_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/WindowsResources.rc.in")

# Compiles <idl.pp> into <out_dir>/<name>.tlb; sets <out_var> to its path.
function(zel_compile_type_library idl_pp out_dir out_var)
  get_filename_component(idl_pp "${idl_pp}" ABSOLUTE)
  get_filename_component(source_dir "${idl_pp}" DIRECTORY)
  get_filename_component(name "${idl_pp}" NAME_WE)
  set(idl "${out_dir}/${name}.idl")
  set(tlb "${out_dir}/${name}.tlb")
  # The IDL's #include of the type-library table is the one dependency that
  # the C preprocessor knows; list every header beside it.
  file(GLOB headers "${source_dir}/*.h")
  add_custom_command(OUTPUT "${idl}"
    COMMAND "${CMAKE_C_COMPILER}" -E -P -x c "-I${source_dir}" "${idl_pp}" -o "${idl}"
    DEPENDS "${idl_pp}" ${headers}
    COMMENT "Preprocessing ${name}.idl"
    VERBATIM)
  add_custom_command(OUTPUT "${tlb}"
    COMMAND "${ZEL_WIDL}" "-I${ZEL_WIDL_IDL_DIR}" "-L${ZEL_WIDL_TLB_DIR}" --win64 -t -o "${tlb}" "${idl}"
    DEPENDS "${idl}"
    COMMENT "Compiling the type library ${name}.tlb"
    VERBATIM)
  set(${out_var} "${tlb}" PARENT_SCOPE)
endfunction()

function(zel_add_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TYPELIB" "VERSION;STRINGS;RESOURCE")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  set(ZEL_RC_LINES "")
  set(deps "")
  list(LENGTH ARG_RESOURCE n)
  set(index 0)
  while(index LESS n)
    list(GET ARG_RESOURCE ${index} type)
    math(EXPR i1 "${index} + 1")
    math(EXPR i2 "${index} + 2")
    list(GET ARG_RESOURCE ${i1} id)
    list(GET ARG_RESOURCE ${i2} file)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND deps "${file}")
    string(APPEND ZEL_RC_LINES "${id} ${type} \"${file}\"\n")
    math(EXPR index "${index} + 3")
  endwhile()
  if(ARG_TYPELIB)
    zel_compile_type_library("${ARG_TYPELIB}" "${out_dir}" tlb)
    list(APPEND deps "${tlb}")
    target_sources(${target} PRIVATE "${tlb}")
    string(APPEND ZEL_RC_LINES "1 TYPELIB \"${tlb}\"\n")
  endif()
  list(GET ARG_VERSION 0 ZEL_RC_V0)
  list(GET ARG_VERSION 1 ZEL_RC_V1)
  list(GET ARG_VERSION 2 ZEL_RC_V2)
  list(GET ARG_VERSION 3 ZEL_RC_V3)
  list(GET ARG_STRINGS 0 ZEL_RC_COMPANY)
  list(GET ARG_STRINGS 1 ZEL_RC_DESCRIPTION)
  list(GET ARG_STRINGS 2 ZEL_RC_PRODUCT)
  list(GET ARG_STRINGS 3 ZEL_RC_ORIGINAL_FILENAME)
  set(rc "${out_dir}/${target}.rc")
  configure_file("${ZEL_WINDOWS_RESOURCES_TEMPLATE}" "${rc}" @ONLY)
  # windres reads the files that the .rc names; make knows them only from here.
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${deps}")
  target_sources(${target} PRIVATE "${rc}")
endfunction()
