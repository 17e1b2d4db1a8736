# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.20)
# Puts skymarks.html together: the page (PAGE) with the worker's script
# (WORKER) and the core (CORE, the WebAssembly inside) where the page says
# /*@WORKER@*/, so that the page needs no other file. Written to OUTPUT.
file(READ ${PAGE} page)
file(READ ${WORKER} worker)
file(READ ${CORE} core)
set(script "${worker}\n${core}")
# Inside a <script> element only "</script" would end it early.
string(TOLOWER "${script}" lowered)
string(FIND "${lowered}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "the worker's script holds </script and cannot stand inside the page")
endif()
string(FIND "${page}" "/*@WORKER@*/" marker)
if(marker EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no /*@WORKER@*/ for the worker's script")
endif()
string(REPLACE "/*@WORKER@*/" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
