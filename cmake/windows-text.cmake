# SPDX-License-Identifier: MIT
# cmake -DINPUT=LICENSE -DOUTPUT=LICENSE.txt -P cmake/windows-text.cmake
# A text file of the sources as Windows text: every line ended by CR LF, as
# Notepad, type and more show it.
file(READ ${INPUT} text)
string(FIND "${text}" "\r" carriageReturn)
if(NOT carriageReturn EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds a carriage return already: its lines must end with LF alone")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
