# SPDX-License-Identifier: MIT
# The Windows package: skymarks-VERSION-win64.zip holding, side by side,
# skymarks.exe, the README, the page on Windows (docs/windows.md as WINDOWS.txt),
# the licence and the manual as plain text, and the page (skymarks.html) when the
# build is given one (SKYMARKS_PAGE). `cpack` in a build folder made with
# cmake/toolchain-mingw-w64-x86_64.cmake writes it.
find_program(SKYMARKS_GROFF groff REQUIRED)
set(manual_text ${CMAKE_BINARY_DIR}/skymarks.txt)
add_custom_command(OUTPUT ${manual_text}
                   COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/docs/skymarks.1 -DOUTPUT=${manual_text}
                           -DGROFF=${SKYMARKS_GROFF} -P ${CMAKE_SOURCE_DIR}/cmake/render-manual.cmake
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/skymarks.1 ${CMAKE_SOURCE_DIR}/cmake/render-manual.cmake
                   COMMENT "Rendering the manual as text" VERBATIM)
add_custom_target(manual_text ALL DEPENDS ${manual_text})

install(TARGETS skymarks RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${CMAKE_SOURCE_DIR}/docs/windows.md DESTINATION . RENAME WINDOWS.txt)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${manual_text} DESTINATION .)
if(SKYMARKS_PAGE)
  install(FILES ${SKYMARKS_PAGE} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME skymarks)
set(CPACK_PACKAGE_VENDOR "Skymarks developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Adds constellation names to object catalogs")
set(CPACK_PACKAGE_FILE_NAME skymarks-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
