# SPDX-License-Identifier: MIT
# The web build's tests: the unit tests compiled to WebAssembly and run under
# node, the e2e suite against skymarks.js under node, and the page in
# headless Chromium (tests/web, puppeteer-core from the project's
# package-lock.json: npm ci first).
find_program(SKYMARKS_NODE node REQUIRED)

# GoogleTest from Debian's sources (googletest), built here for WebAssembly
# with its own flags, without threads; when they are missing, the unit tests
# are left to the other builds.
set(SKYMARKS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
if(EXISTS ${SKYMARKS_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${SKYMARKS_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
  # Their own flags, not the project's warnings; WebAssembly's exceptions as everywhere here.
  set_property(TARGET gtest gtest_main gmock gmock_main PROPERTY COMPILE_OPTIONS -fwasm-exceptions)
  include(${CMAKE_SOURCE_DIR}/cmake/unit-tests.cmake)
  add_skymarks_unit_tests()
  target_link_options(skymarks_tests PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1
                      -sALLOW_MEMORY_GROWTH=1)
  add_test(NAME unit.wasm COMMAND ${SKYMARKS_NODE} $<TARGET_FILE:skymarks_tests>)
  set_tests_properties(unit.wasm PROPERTIES TIMEOUT 600)
else()
  message(STATUS "unit tests under node are off: no GoogleTest sources in ${SKYMARKS_GOOGLETEST_SOURCE}")
endif()
file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(script ${scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME e2e.${name} COMMAND ${Python3_EXECUTABLE} -m unittest -v ${name}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
  set_tests_properties(e2e.${name} PROPERTIES
    ENVIRONMENT "SKYMARKS=$<TARGET_FILE:skymarks>;SKYMARKS_COMMAND=${SKYMARKS_NODE} $<TARGET_FILE:skymarks>;SKYMARKS_UNDER_NODE=1;PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/support;SKYMARKS_SOURCE=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
endforeach()

# The page: puppeteer-core comes from the project's node_modules (npm ci).
set(SKYMARKS_NATIVE_PROGRAM "" CACHE FILEPATH
    "The native skymarks that the page's large catalog is compared with (none: that case is skipped)")
add_test(NAME web.page COMMAND ${SKYMARKS_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/)
set_tests_properties(web.page PROPERTIES
  ENVIRONMENT "SKYMARKS_PAGE=${CMAKE_BINARY_DIR}/skymarks.html;SKYMARKS_NATIVE=${SKYMARKS_NATIVE_PROGRAM}"
  TIMEOUT 600)
