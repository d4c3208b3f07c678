# The example aircraft under Wine, run to the end: one warning line for the
# module that is not here, one picture per window and VC texture at the
# window's size, the background bitmap in it, our gauges drawn on it and
# outlines where the missing module's gauges sit.
# -DWINE_RUN= -DPANEL_HOST= -DPANELS= -DGAUGES= -DSCENARIO= -DOUT=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
execute_process(
  COMMAND ${WINE_RUN} ${PANEL_HOST} --panel Z:${PANELS}/example_aircraft --gauges Z:${GAUGES}
          --scenario Z:${SCENARIO} --out Z:${OUT} --desktop
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
string(REGEX MATCHALL "[^\n]*warning[^\n]*" warnings "${errors}")
list(LENGTH warnings count)
if(NOT count EQUAL 1 OR NOT warnings MATCHES "example_aircraft.panel.cfg:17: warning: no Yak40.gau in the gauges folders")
  message(FATAL_ERROR "expected one warning line, for Yak40.gau; got ${count}: ${warnings}")
endif()
if(NOT output MATCHES "expectations: 2 held, 0 failed")
  message(FATAL_ERROR "the scenario's expectations")
endif()

find_program(CONVERT convert REQUIRED)
function(pixel image x y out)
  execute_process(COMMAND ${CONVERT} ${image} -crop 1x1+${x}+${y} txt:- OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(REGEX MATCH "#[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]" colour "${text}")
  if(NOT rc EQUAL 0 OR colour STREQUAL "")
    message(FATAL_ERROR "cannot read pixel ${x},${y} of ${image}")
  endif()
  set(${out} ${colour} PARENT_SCOPE)
endfunction()

# picture | width | height | background bitmap ("" for a flat colour)
set(pictures
  "aircraft_Window00|640|300|main_panel.bmp"
  "aircraft_Window01|720|270|apu_panel.bmp"
  "aircraft_VC01|512|512|")
foreach(entry IN LISTS pictures)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 width)
  list(GET fields 2 height)
  set(png ${OUT}/${name}.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "no ${png}")
  endif()
  file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 hw)
  string(SUBSTRING "${header}" 8 8 hh)
  math(EXPR w "0x${hw}")
  math(EXPR h "0x${hh}")
  if(NOT w EQUAL width OR NOT h EQUAL height)
    message(FATAL_ERROR "${name}: ${w} x ${h}, expected ${width} x ${height}")
  endif()
endforeach()

# picture | x | y | what it must show: a colour, "=bitmap" (the background's
# own pixel) or "!bitmap" (a gauge drawn over the background)
set(points
  "aircraft_Window00|5|150|=main_panel.bmp"      # the main panel's art
  "aircraft_Window00|30|120|#E8C040"             # Yak40!Airspeed's outline
  "aircraft_Window00|220|277|#E8C040"            # Yak40!Annunciator's, its lower left
  "aircraft_Window01|215|90|=apu_panel.bmp"      # the APU plate
  "aircraft_Window01|100|130|!apu_panel.bmp"     # the RI dial on it
  "aircraft_Window01|640|80|!apu_panel.bmp"      # the clock
  "aircraft_VC01|0|0|#E8C040"                    # the VC's Yak40 outline
  "aircraft_VC01|300|300|#000000")               # its background_color
foreach(entry IN LISTS points)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 x)
  list(GET fields 2 y)
  list(GET fields 3 want)
  pixel(${OUT}/${name}.png ${x} ${y} got)
  if(want MATCHES "^[=!](.*)")
    pixel(${PANELS}/example_aircraft/${CMAKE_MATCH_1} ${x} ${y} art)
    if(want MATCHES "^=" AND NOT got STREQUAL art)
      message(FATAL_ERROR "${name} at ${x},${y}: ${got}, the background has ${art}")
    elseif(want MATCHES "^!" AND got STREQUAL art)
      message(FATAL_ERROR "${name} at ${x},${y}: only the background (${art}), no gauge")
    endif()
  elseif(NOT got STREQUAL want)
    message(FATAL_ERROR "${name} at ${x},${y}: ${got}, expected ${want}")
  endif()
endforeach()
