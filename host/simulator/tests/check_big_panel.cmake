# A panel of more placements than 255: the last one, the RI gauge, keeps the
# values of its cycles as the first does (`expect value` holds, `print`
# shows numbers, not "-").
# -DWINE_RUN= -DPANEL_HOST= -DGAUGES= -DOUT= -DCOUNT=
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/panel)
set(lines "[Window Titles]\nWindow00=Big panel\n\n[Window00]\nsize_mm=2000,2000\n")
# gauge00 up, two digits at least and no gap, as the simulator reads them.
math(EXPR last "${COUNT} - 1")
math(EXPR lamps "${COUNT} - 2")
foreach(i RANGE 0 ${lamps})
  math(EXPR x "(${i} % 40) * 48")
  math(EXPR y "(${i} / 40) * 48")
  if(i LESS 10)
    set(i "0${i}")
  endif()
  string(APPEND lines "gauge${i}=ZK8_N1_APU!ReadyLamp, ${x}, ${y}, 40, 40\n")
endforeach()
string(APPEND lines "gauge${last}=ZK8_N1_APU!RI, 1900, 1900, 64\n")
file(WRITE ${OUT}/panel/panel.cfg "${lines}")
file(WRITE ${OUT}/scenario.txt "set 769 1\ncycles 3\nexpect value RI 0\nprint RI\nprint ReadyLamp\n")
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ProgramPath.cmake)
program_path(out ${OUT})
program_path(gauges ${GAUGES})
execute_process(
  COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${out}/panel --gauges ${gauges}
          --scenario ${out}/scenario.txt --out ${out}/out
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run of ${COUNT} placements ended ${status}")
endif()
string(REGEX MATCH "values \"RI\": [^\n]*" ri "${output}")
if(NOT ri MATCHES "=" OR ri MATCHES "=-")
  message(FATAL_ERROR "the ${COUNT}th placement, RI, printed no values: ${ri}")
endif()
