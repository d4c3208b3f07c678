# The archive's preview.png: the demo's snapshot at 100 %, made by running
# the demo's scenario on the APU panel folder in panel_host.exe under Wine.
# The bench computes the same picture on every run, so the archive stays the
# same from build to build.
# -DINIT= -DWINE_RUN= -DPREFIX= -DPANEL_HOST= -DPANEL= -DGAUGES= -DSCENARIO= -DWORK= -DOUT=
execute_process(COMMAND ${INIT} ${PREFIX} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the wine prefix ${PREFIX} could not be made")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ProgramPath.cmake)
program_path(panel ${PANEL})
program_path(gauges ${GAUGES})
program_path(scenario ${SCENARIO})
program_path(work ${WORK})
execute_process(
  COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${panel} --gauges ${gauges} --scenario ${scenario}
          --out ${work} --server --desktop
  RESULT_VARIABLE status OUTPUT_FILE ${WORK}/run.txt ERROR_FILE ${WORK}/errors.txt)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/4_at_100.png)
  file(READ ${WORK}/errors.txt errors)
  message(FATAL_ERROR "the preview's run failed (status ${status}, see ${WORK}/run.txt):\n${errors}")
endif()
file(COPY_FILE ${WORK}/4_at_100.png ${OUT})
