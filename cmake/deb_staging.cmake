# SPDX-License-Identifier: MIT
# Run by CPack on the files it has installed for the package, before it packs
# them: compresses the manual page and adds the copyright file and the
# changelog where Debian's policy wants them.
set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${prefix}/share/doc/${CPACK_PACKAGE_NAME}")
set(page "${prefix}/share/man/man1/skymarks.1")

function(gzip_best source target)
  # -n: no name or time stamp in the header, so the same input packs the same.
  execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed: ${status}")
  endif()
  file(CHMOD "${target}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

if(NOT EXISTS "${page}")
  message(FATAL_ERROR "the manual page is not where the package expects it: ${page}")
endif()
gzip_best("${page}" "${page}.gz")
file(REMOVE "${page}")

file(MAKE_DIRECTORY "${doc}")
file(CHMOD "${doc}" DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${CPACK_SKYMARKS_PACKAGING}/copyright" DESTINATION "${doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
gzip_best("${CPACK_SKYMARKS_PACKAGING}/changelog" "${doc}/changelog.gz")
