# Test helpers shared by every directory.
#   zt_add_gtest(<name> SOURCES ... [LIBS ...] [QT] [PLATFORM <Qt window platform, offscreen by default>])
# Native: one ctest entry per test case. Cross: the whole binary runs once under Wine.
#   zt_add_test(NAME <name> COMMAND ...): add_test with the loopback guard.

if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET gtest)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  set(ZT_GTEST_LIBS gtest gmock)
  set(ZT_GTEST_MAIN gtest_main)
else()
  find_package(GTest REQUIRED)
  set(ZT_GTEST_LIBS GTest::gtest GTest::gmock)
  set(ZT_GTEST_MAIN GTest::gtest_main)
  include(GoogleTest)
endif()

# Every test runs with the loopback guard preloaded: a connect or send beyond 127.0.0.0/8
# and ::1 aborts the program that tried. It is a Linux library in every tree (Wine runs the
# Windows tests in Linux processes), built by the host's C compiler without the tree's
# flags, so it brings no sanitizer runtime into the programs it is preloaded into.
find_program(ZT_HOST_CC NAMES cc gcc REQUIRED)
set(ZT_LOOPBACK_GUARD ${CMAKE_BINARY_DIR}/testsupport/libzt_loopback_guard.so)
add_custom_command(OUTPUT ${ZT_LOOPBACK_GUARD}
  COMMAND ${ZT_HOST_CC} -shared -fPIC -O2 -Wall -Wextra -Werror -fvisibility=hidden
    -o ${ZT_LOOPBACK_GUARD} ${PROJECT_SOURCE_DIR}/testsupport/loopback_guard.c -ldl
  DEPENDS ${PROJECT_SOURCE_DIR}/testsupport/loopback_guard.c
  COMMENT "Loopback guard of the tests")
add_custom_target(zt_loopback_guard ALL DEPENDS ${ZT_LOOPBACK_GUARD})
# One entry: GoogleTest's discovery cannot pass a list inside a property.
set(ZT_LOOPBACK_GUARD_ENVIRONMENT "LD_PRELOAD=path_list_prepend:${ZT_LOOPBACK_GUARD}")

function(zt_add_test)
  cmake_parse_arguments(ARG "" "NAME" "" ${ARGN})
  add_test(${ARGV})
  set_property(TEST ${ARG_NAME} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${ZT_LOOPBACK_GUARD_ENVIRONMENT})
  # Wine's shared server makes the connects: the guard logs there, the emulator fails the test.
  if(CMAKE_CROSSCOMPILING)
    set_property(TEST ${ARG_NAME} APPEND PROPERTY ENVIRONMENT
      ZT_LOOPBACK_GUARD_LOG=${CMAKE_BINARY_DIR}/testsupport/loopback_guard.log)
  endif()
endfunction()

function(zt_add_gtest name)
  cmake_parse_arguments(ARG "QT;OWN_MAIN" "PLATFORM" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ZT_GTEST_LIBS})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE zt_qt_test_main)
  elseif(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${ZT_GTEST_MAIN})
  endif()
  # The Qt tests' headers depend on what each links; their directories choose them.
  if(NOT ARG_QT)
    zt_precompile(${name} GTEST)
  endif()
  add_dependencies(${name} zt_loopback_guard)
  if(CMAKE_CROSSCOMPILING)
    zt_add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}" ENVIRONMENT_MODIFICATION ${ZT_LOOPBACK_GUARD_ENVIRONMENT})
  endif()
endfunction()
