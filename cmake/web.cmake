# SPDX-License-Identifier: MIT
# The Emscripten build (scripts/web): skymarks.js, the console program for
# node, and skymarks.html, the page, both from the same core.

# skymarks.js: the WebAssembly inside the script (node 20 would fetch a
# separate .wasm and fail on a file path), node's own file system.
target_link_options(skymarks PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1
                    -sALLOW_MEMORY_GROWTH=1)

# Emscripten's optimiser is a node program that needs acorn: Debian's node-acorn,
# found through NODE_PATH when node is not Debian's own.
set(SKYMARKS_NODE_PATH /usr/share/nodejs CACHE PATH "Where node finds acorn (Debian's node-acorn)")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${SKYMARKS_NODE_PATH}")

# The page's core: the entry of src/entry/page_main.cpp on the page's files
# (src/platform/web/page_files.cpp), run in the page's worker, the
# WebAssembly inside the script.
add_executable(skymarks_page ${CMAKE_SOURCE_DIR}/src/entry/page_main.cpp
               ${CMAKE_SOURCE_DIR}/src/platform/web/page_files.cpp)
target_link_libraries(skymarks_page PRIVATE skymarks_core)
target_link_options(skymarks_page PRIVATE -sENVIRONMENT=worker -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1
                    -sEXPORTED_FUNCTIONS=_skymarks_convert_page,_skymarks_boundary_rows,_skymarks_check_option,_malloc,_free
                    -sEXPORTED_RUNTIME_METHODS=UTF8ToString
                    --js-library=${CMAKE_SOURCE_DIR}/web/page_library.js)
set_property(TARGET skymarks_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page_library.js)

# skymarks.html: the page with its worker, the core and the sky chart inside, one file.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/skymarks.html
  COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/web/skymarks.html -DWORKER=${CMAKE_SOURCE_DIR}/web/worker.js
          -DCHART=${CMAKE_SOURCE_DIR}/web/sky_chart.js
          -DCORE=$<TARGET_FILE:skymarks_page> -DOUTPUT=${CMAKE_BINARY_DIR}/skymarks.html
          -P ${CMAKE_SOURCE_DIR}/cmake/assemble-page.cmake
  DEPENDS skymarks_page ${CMAKE_SOURCE_DIR}/web/skymarks.html ${CMAKE_SOURCE_DIR}/web/worker.js
          ${CMAKE_SOURCE_DIR}/web/sky_chart.js
          ${CMAKE_SOURCE_DIR}/cmake/assemble-page.cmake
  COMMENT "Putting the page together: skymarks.html")
add_custom_target(skymarks_html ALL DEPENDS ${CMAKE_BINARY_DIR}/skymarks.html)
