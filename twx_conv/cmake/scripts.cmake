# Presentation generator scripts: our own from the source tree, JSZip and PptxGenJS from the
# pinned npm packages (scripts/deps runs `npm ci`), copied below the asset folder at build time.
set(TWX_CONV_SCRIPT_DIR ${ZT_ASSET_DIR}/packages/twx_conv/src/presentation/js)
set(TWX_CONV_NODE_MODULES ${CMAKE_CURRENT_SOURCE_DIR}/node_modules)

if(NOT EXISTS ${TWX_CONV_NODE_MODULES}/pptxgenjs/dist/pptxgen.min.js
   OR NOT EXISTS ${TWX_CONV_NODE_MODULES}/jszip/dist/jszip.min.js)
  message(FATAL_ERROR "twx_conv: npm packages missing; run scripts/deps (npm ci in twx_conv).")
endif()

# destination name -> source file
set(TWX_CONV_SCRIPTS
  "polyfill.min.js=${CMAKE_CURRENT_SOURCE_DIR}/src/presentation/js/polyfill.min.js"
  "jszip.min.js=${TWX_CONV_NODE_MODULES}/jszip/dist/jszip.min.js"
  "pptxgen.js=${TWX_CONV_NODE_MODULES}/pptxgenjs/dist/pptxgen.min.js"
  "twx_conv.js=${CMAKE_CURRENT_SOURCE_DIR}/src/presentation/js/twx_conv.js")

set(TWX_CONV_SCRIPT_OUTPUTS)
foreach(entry ${TWX_CONV_SCRIPTS})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  add_custom_command(OUTPUT ${TWX_CONV_SCRIPT_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${TWX_CONV_SCRIPT_DIR}/${name}
    DEPENDS ${source}
    COMMENT "Presentation script ${name}")
  list(APPEND TWX_CONV_SCRIPT_OUTPUTS ${TWX_CONV_SCRIPT_DIR}/${name})
endforeach()
add_custom_target(twx_conv_scripts ALL DEPENDS ${TWX_CONV_SCRIPT_OUTPUTS})
add_dependencies(twx_conv_converter twx_conv_scripts)

# Tests and benchmark read the real scripts from the build's asset folder.
function(twx_conv_use_built_scripts target)
  target_compile_definitions(${target} PRIVATE TWX_CONV_TEST_ASSET_DIR="${ZT_ASSET_DIR}"
    TWX_CONV_NODE_MODULES="${TWX_CONV_NODE_MODULES}")
endfunction()
