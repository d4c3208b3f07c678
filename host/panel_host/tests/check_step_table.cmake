# docs/steps.md is what panel_host --help-steps=markdown prints: the step
# table's own words. A step changed in the table without the file fails here;
#   panel_host.exe --help-steps=markdown > docs/steps.md
# (carriage returns removed) writes it again.
execute_process(COMMAND ${WINE_RUN} ${PANEL_HOST} --help-steps=markdown
  OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "panel_host --help-steps=markdown failed (${status})")
endif()
string(REPLACE "\r" "" printed "${printed}")
file(READ ${DOCS} committed)
if(NOT printed STREQUAL committed)
  file(WRITE ${OUT} "${printed}")
  message(FATAL_ERROR "${DOCS} is not what the program prints; what it prints is in ${OUT}:\n"
                      "  cp ${OUT} ${DOCS}")
endif()
