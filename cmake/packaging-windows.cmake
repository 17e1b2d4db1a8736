# SPDX-License-Identifier: MIT
# The Windows package: skymarks-VERSION-win64.zip holding, side by side,
# skymarks.exe (stripped, with its manifest and version resource), README.txt
# (packaging/windows/README.txt), the manual as plain text (skymarks.txt), the
# licence, the sample catalogs with convert-sample.bat, and the page
# (skymarks.html) when the build is given one (SKYMARKS_PAGE); every text
# file Windows text, lines ended by CR LF. `cpack` in a build folder made
# with cmake/toolchain-mingw-w64-x86_64.cmake writes it.
set(windows_sources ${CMAKE_SOURCE_DIR}/packaging/windows)

# The program's resources: the manifest and the version.
enable_language(RC)
string(REPLACE "." "," SKYMARKS_VERSION_COMMAS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(SKYMARKS_VERSION_FOUR "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(SKYMARKS_MANIFEST ${CMAKE_BINARY_DIR}/skymarks.exe.manifest)
configure_file(${windows_sources}/skymarks.exe.manifest.in ${SKYMARKS_MANIFEST} @ONLY)
configure_file(${windows_sources}/skymarks.rc.in ${CMAKE_BINARY_DIR}/skymarks.rc @ONLY)
target_sources(skymarks PRIVATE ${CMAKE_BINARY_DIR}/skymarks.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/skymarks.rc APPEND PROPERTY OBJECT_DEPENDS ${SKYMARKS_MANIFEST})

# The manual, rendered for Windows, and the other text files as Windows text.
find_program(SKYMARKS_GROFF groff REQUIRED)
set(windows_text_dir ${CMAKE_BINARY_DIR}/windows-text)
set(manual_text ${windows_text_dir}/skymarks.txt)
add_custom_command(OUTPUT ${manual_text}
                   COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_SOURCE_DIR}/docs/skymarks.1 -DOUTPUT=${manual_text}
                           -DGROFF=${SKYMARKS_GROFF} -P ${CMAKE_SOURCE_DIR}/cmake/render-manual.cmake
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/skymarks.1 ${CMAKE_SOURCE_DIR}/cmake/render-manual.cmake
                   COMMENT "Rendering the manual as text for Windows" VERBATIM)
set(windows_texts ${manual_text})
foreach(pair "${windows_sources}/README.txt=README.txt" "${CMAKE_SOURCE_DIR}/LICENSE=LICENSE.txt"
             "${windows_sources}/convert-sample.bat=convert-sample.bat")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(OUTPUT ${windows_text_dir}/${name}
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${windows_text_dir}/${name}
                             -P ${CMAKE_SOURCE_DIR}/cmake/windows-text.cmake
                     DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/windows-text.cmake
                     COMMENT "Making ${name} Windows text" VERBATIM)
  list(APPEND windows_texts ${windows_text_dir}/${name})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${windows_texts})

install(TARGETS skymarks RUNTIME DESTINATION .)
install(FILES ${windows_texts} ${CMAKE_SOURCE_DIR}/examples/SAMPLE.VNX ${CMAKE_SOURCE_DIR}/examples/SAMPLE-J2000.VNX
        DESTINATION .)
if(SKYMARKS_PAGE)
  install(FILES ${SKYMARKS_PAGE} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME skymarks)
set(CPACK_PACKAGE_VENDOR "The Skymarks authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Adds constellation names to object catalogs")
set(CPACK_PACKAGE_FILE_NAME skymarks-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The program without its symbols: a third of its size.
set(CPACK_STRIP_FILES ON)
include(CPack)
