# The web build's tests: the e2e suite against skymarks.js under node, and the
# page in headless Chromium (tests/web, puppeteer-core from the project's
# package-lock.json: npm ci first).
find_program(SKYMARKS_NODE node REQUIRED)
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
