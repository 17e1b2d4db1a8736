# SPDX-License-Identifier: MIT
# The unit tests, one program of them all: those beside the code
# (src/**/NAME_test.cpp), those of tests/unit/, and the scripted twins of
# tests/support/ they share. Every build that runs them makes it here.
function(add_skymarks_unit_tests)
  file(GLOB_RECURSE unit_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*_test.cpp ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
  # The tests of one system's platform run in that system's build only.
  if(EMSCRIPTEN OR WIN32)
    list(FILTER unit_tests EXCLUDE REGEX "/platform/posix/")
  endif()
  if(WIN32)  # no descriptor files there (CMakeLists.txt)
    list(FILTER unit_tests EXCLUDE REGEX "/platform/descriptor_files_test\\.cpp$")
  endif()
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  list(FILTER support_sources EXCLUDE REGEX "/(console_mode|precession_probe)\\.cpp$")
  add_executable(skymarks_tests ${unit_tests} ${support_sources})
  target_include_directories(skymarks_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(skymarks_tests PRIVATE skymarks_core GTest::gtest GTest::gmock GTest::gtest_main)
endfunction()
