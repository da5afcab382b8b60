include(${CMAKE_CURRENT_LIST_DIR}/build_targets.cmake)

# The layer check (scripts/check_layers) as a step of the build, app_layers: what the build
# compiled for app/ and the libraries' links, checked against the layers' direction. It runs once
# every library and program whose objects it traces is built, and again whenever one of them is
# built anew or build.ninja changes. It traces the targets of app/'s folders and any target
# elsewhere that compiles a source of app/, so building app_layers alone answers as the whole
# build does. Made once every directory is read, when every target is known.
function(_zt_add_layers_check)
  set(app ${CMAKE_SOURCE_DIR}/app)
  set(traced)
  zt_build_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(directory ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX app ${directory} NORMALIZE of_app)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(of_app)
        break()
      endif()
      if(NOT source MATCHES "^\\$<")
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${directory})
        cmake_path(IS_PREFIX app ${source} NORMALIZE of_app)
      endif()
    endforeach()
    if(of_app)
      list(APPEND traced ${target})
    endif()
  endforeach()
  set(checked ${CMAKE_BINARY_DIR}/app/layers.checked)
  add_custom_command(OUTPUT ${checked}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/check_layers ${CMAKE_BINARY_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${checked}
    DEPENDS ${traced} ${CMAKE_SOURCE_DIR}/scripts/check_layers ${CMAKE_BINARY_DIR}/build.ninja
    COMMENT "Checking what the build compiled and linked against the layers' direction")
  add_custom_target(app_layers ALL DEPENDS ${checked})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _zt_add_layers_check)
