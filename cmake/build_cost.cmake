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
# Targets of one kind share one precompiled header where their flags match (libraries are
# compiled position-independent, executables as PIE: GCC refuses a header made with the
# other), so a tree compiles each kind once.
option(ZT_PRECOMPILE_HEADERS "Precompile the headers that nearly every file includes" ON)
if(ZT_PRECOMPILE_HEADERS AND CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # ccache hashes the header's preprocessed text rather than the binary file.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

set(ZT_PCH_STD <algorithm> <chrono> <functional> <map> <memory> <optional> <stdexcept> <string>
  <string_view> <vector>)
set(ZT_PCH_GTEST ${ZT_PCH_STD} <gtest/gtest.h>)
set(ZT_PCH_APP ${ZT_PCH_STD} <QByteArray> <QCoreApplication> <QDir> <QFile> <QList> <QObject>
  <QPointer> <QString> <QStringList> <QTimer> <QWidget> <QLabel> <QPushButton> <QLineEdit>
  <QVBoxLayout> <QHBoxLayout> <QApplication> <QPainter> <QCoroTask> <QCoroTimer>
  <nlohmann/json.hpp>)
set(ZT_PCH_APP_TEST ${ZT_PCH_APP} <gtest/gtest.h> <QTest> <QTemporaryDir> <QElapsedTimer>)

# zt_precompile(<target> <set>): the headers of ZT_PCH_<set>, shared with the first target of
# the same set and kind.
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
  if(WIN32)
    # The Win32 macros that a folder's libraries define (NOMINMAX, UNICODE) change what the
    # GoogleTest headers declare, so there each folder shares its own.
    string(MAKE_C_IDENTIFIER ${CMAKE_CURRENT_SOURCE_DIR} folder)
    string(APPEND kind _${folder})
  endif()
  get_property(donor GLOBAL PROPERTY ZT_PCH_DONOR_${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${ZT_PCH_${set}})
    set_property(GLOBAL PROPERTY ZT_PCH_DONOR_${kind} ${target})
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
