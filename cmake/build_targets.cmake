include_guard(GLOBAL)

# Every library and program target of the build, in every directory: what the build's own checks
# walk once every directory is read (link_probes.cmake, layers_check.cmake).
function(zt_build_targets out)
  set(found)
  set(directories ${CMAKE_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${children})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND found ${targets})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
