include(${CMAKE_CURRENT_LIST_DIR}/build_targets.cmake)

# For each library of the build, an executable that links it alone and is never built: its link
# statement in build.ninja is what linking that library hands the linker, whatever route put it
# there (a link item, a generator expression, an imported wrapper, a link option, objects, a
# call deferred to the end). scripts/check_layers ranks these lines. Made once every directory
# is read, from one shared object.
function(_zt_add_link_probes)
  set(probe_source ${CMAKE_BINARY_DIR}/link_probe.cpp)
  file(CONFIGURE OUTPUT ${probe_source} CONTENT "int main() { return 0; }\n")
  add_library(zt_link_probe_main OBJECT EXCLUDE_FROM_ALL ${probe_source})
  set_target_properties(zt_link_probe_main PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF)
  zt_build_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$" AND NOT target STREQUAL "zt_link_probe_main")
      add_executable(${target}__link_probe EXCLUDE_FROM_ALL $<TARGET_OBJECTS:zt_link_probe_main>)
      set_target_properties(${target}__link_probe PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
      target_link_libraries(${target}__link_probe PRIVATE ${target})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _zt_add_link_probes)
