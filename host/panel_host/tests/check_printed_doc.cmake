# A page of docs/ (or the part of it between two marker lines) is what
# panel_host prints with OPTION: a table's own words, made from its rows. A
# row changed without the page fails here; what the program prints is left
# in OUT (carriage returns removed) to copy into the page.
#   -DOPTION=--help-steps=markdown -DDOCS=page -DOUT=file [-DBEGIN=line -DEND=line]
execute_process(COMMAND ${WINE_RUN} ${PANEL_HOST} ${OPTION}
  OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "panel_host ${OPTION} failed (${status})")
endif()
string(REPLACE "\r" "" printed "${printed}")
file(READ ${DOCS} committed)
set(part "${DOCS}")
if(DEFINED BEGIN)
  string(FIND "${committed}" "${BEGIN}\n" from)
  string(FIND "${committed}" "${END}" to)
  if(from LESS 0 OR to LESS 0)
    message(FATAL_ERROR "${DOCS} has no table between its marker lines")
  endif()
  string(LENGTH "${BEGIN}\n" skip)
  math(EXPR from "${from} + ${skip}")
  math(EXPR length "${to} - ${from}")
  string(SUBSTRING "${committed}" ${from} ${length} committed)
  set(part "the table of ${DOCS}")
endif()
if(NOT printed STREQUAL committed)
  file(WRITE ${OUT} "${printed}")
  message(FATAL_ERROR "${part} is not what the program prints; what it prints is in ${OUT}")
endif()
