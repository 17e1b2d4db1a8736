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
