# What keeps a cold build of the three trees cheap enough for a two-core machine.
#
# Unity builds: each target compiles its sources in batches, one compiler run per batch, so
# the headers that nearly every file includes are parsed and their inline code generated once
# per batch instead of once per file. Names at file scope (anonymous namespaces, static
# helpers) must therefore differ between the sources of one target.
option(ZT_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${ZT_UNITY_BUILD})
# 0 puts each target whole into one batch, which shows every clash of file-scope names
# wherever the batch boundaries fall.
set(ZT_UNITY_BUILD_BATCH_SIZE 16 CACHE STRING "Sources per unity batch; 0 for one per target")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZT_UNITY_BUILD_BATCH_SIZE})
if(ZT_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes a source included into a batch for a header and warns about its internal types.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Precompiled headers: what nearly every file of a target includes, parsed once per target.
# Each set is a header in cmake/pch/ (<set>_pch.h), which one named target builds for each kind
# of target; the others of the same set and kind take it from there. Libraries are compiled
# position-independent and executables as PIE, and GCC refuses a header made with the other, so
# the kinds do not share.
option(ZT_PRECOMPILE_HEADERS "Precompile the headers that nearly every file includes" ON)
if(ZT_PRECOMPILE_HEADERS AND CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # ccache hashes the header's preprocessed text rather than the binary file.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

set(ZT_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
# ZT_PCH_BUILDER_<set>_<kind>: the target that builds the set's header for that kind.
set(ZT_PCH_BUILDER_APP_LIBRARY app_base)
set(ZT_PCH_BUILDER_APP_EXECUTABLE render_screens)
set(ZT_PCH_BUILDER_APP_TEST_EXECUTABLE app_model_tests)
if(WIN32)
  # The Win32 macros that a folder's libraries define (NOMINMAX, UNICODE) change what the
  # GoogleTest headers declare, so there the programs of each folder share one header
  # (ZT_PCH_BUILDER_GTEST_EXECUTABLE_<folder>).
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE_app app_portable_tests)
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE_driver_installerCommon drvinst_tests)
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE_host host_tests)
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE_service zva_common_tests)
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE_service_ops zva_ops_tests)
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE_shared zt_utf16_tests)
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE_sim_krv_engn krv_engn_dll_tests)
else()
  set(ZT_PCH_BUILDER_GTEST_EXECUTABLE zt_loopback_guard_tests)
endif()

# zt_precompile(<target> <set>): the target includes cmake/pch/<set>_pch.h first, built by the
# set's builder for the target's kind, or by the target itself where none is named.
function(zt_precompile target set)
  if(NOT ZT_PRECOMPILE_HEADERS)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(kind ${set}_EXECUTABLE)
  else()
    set(kind ${set}_LIBRARY)
  endif()
  if(WIN32 AND set STREQUAL "GTEST")
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "${folder}" folder)
    string(APPEND kind _${folder})
  endif()
  set(builder ${ZT_PCH_BUILDER_${kind}})
  if(builder AND NOT builder STREQUAL target)
    target_precompile_headers(${target} REUSE_FROM ${builder})
  else()
    string(TOLOWER ${set} name)
    target_precompile_headers(${target} PRIVATE ${ZT_PCH_DIR}/${name}_pch.h)
  endif()
endfunction()

# Linking: lld links the many test programs in a fraction of the default linker's time.
if(NOT CMAKE_CROSSCOMPILING)
  find_program(ZT_LLD ld.lld)
  if(ZT_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The sanitizers' reports need functions and lines only, not types and variables: less debug
# information to generate and link in that tree.
if(ZT_SANITIZE)
  add_compile_options(-g1)
endif()
