# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.20)
# Puts skymarks.html together: the page (PAGE) with the worker's script
# (WORKER) and the core (CORE, the WebAssembly inside) where the page says
# /*@WORKER@*/, and the sky chart's script (CHART) where it says /*@CHART@*/,
# so that the page needs no other file. Written to OUTPUT.
file(READ ${PAGE} page)
file(READ ${WORKER} worker)
file(READ ${CORE} core)
file(READ ${CHART} chart)
set(script "${worker}\n${core}")
# Inside a <script> element only "</script" would end it early.
foreach(part script chart)
  string(TOLOWER "${${part}}" lowered)
  string(FIND "${lowered}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "a script for the page holds </script and cannot stand inside it")
  endif()
endforeach()
foreach(marker WORKER CHART)
  string(FIND "${page}" "/*@${marker}@*/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no /*@${marker}@*/ for its script")
  endif()
endforeach()
string(REPLACE "/*@WORKER@*/" "${script}" page "${page}")
string(REPLACE "/*@CHART@*/" "${chart}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
