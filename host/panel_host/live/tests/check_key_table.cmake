# The key table of docs/live.md is what panel_host --help-keys=markdown
# prints: the live window's key rows, which also drive its keys and the
# strip's hint. A key changed in the rows without the page fails here; the
# table between the page's two marker lines is to be replaced by what
# panel_host.exe --help-keys=markdown prints (carriage returns removed).
execute_process(COMMAND ${WINE_RUN} ${PANEL_HOST} --help-keys=markdown
  OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "panel_host --help-keys=markdown failed (${status})")
endif()
string(REPLACE "\r" "" printed "${printed}")
file(READ ${DOCS} page)
set(begin "<!-- the key table: panel_host.exe --help-keys=markdown (checked by the ctest panel_host_key_table) -->\n")
set(end "<!-- end of the key table -->")
string(FIND "${page}" "${begin}" from)
string(FIND "${page}" "${end}" to)
if(from LESS 0 OR to LESS 0)
  message(FATAL_ERROR "${DOCS} has no key table between its marker lines")
endif()
string(LENGTH "${begin}" skip)
math(EXPR from "${from} + ${skip}")
math(EXPR length "${to} - ${from}")
string(SUBSTRING "${page}" ${from} ${length} committed)
if(NOT printed STREQUAL committed)
  file(WRITE ${OUT} "${printed}")
  message(FATAL_ERROR "the key table of ${DOCS} is not what the program prints; what it prints is in ${OUT}")
endif()
