# SPDX-License-Identifier: MIT
# cmake -DPAGE=docs/skymarks.1 -DOUTPUT=skymarks.txt -DGROFF=groff -P cmake/render-manual.cmake
# The manual page as the Windows zip ships it: plain text, 78 columns, no
# hyphenation, none of the overstrikes a terminal shows as bold and underline,
# lines ended by CR LF, and the page's words for Windows (register windows=1).
execute_process(COMMAND ${GROFF} -man -Tascii -rLL=78n -rHY=0 -rwindows=1 -P-c -P-b -P-o -P-u ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
