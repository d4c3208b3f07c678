# The example aircraft under Wine, run to the end, as it ships and with the
# clock's module installed in its own panel folder.
#   shipped: the main window's file_1024= art for the default 1024-wide
#     screen; warnings for the module that is not here and for each module
#     placed more than once; each RI placement installed and removed (its
#     sound loads and frees, twice); one picture per window and VC texture
#     at the window's size, our gauges drawn on the art, outlines where the
#     missing module's gauges sit.
#   clock_in_panel_folder: a copy of the aircraft folder holding
#     karvo_clock.GAU, a gauges folder without it, an 800-wide screen: the
#     clock is drawn all the same, with a warning that the 2000/2002
#     simulator would not find it there, and the missing file= art falls
#     back to file_1024= with a warning naming both.
# -DWINE_RUN= -DPANEL_HOST= -DPANELS= -DGAUGES= -DSCENARIO= -DOUT=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
set(cfg "example_aircraft.panel.cfg")
set(repeats
  "${cfg}:25: warning: gauges of ZK8_N1_APU are placed more than once \\(lines 25, 26, 27, 38, 39, 41\\)"
  "${cfg}:58: warning: gauges of Karvo_Clock are placed more than once \\(lines 58, 71\\)")
set(yak40 "${cfg}:19: warning: no Yak40.gau in the panel folder or the gauges folders")

# The clock's case: the aircraft in a folder of its own, the module beside
# its panel.cfg in another case, the gauges folder without it.
set(own ${OUT}/clock_in_panel_folder)
file(COPY ${PANELS}/example_aircraft DESTINATION ${own}/aircraft)
file(COPY_FILE ${GAUGES}/Karvo_Clock.gau ${own}/aircraft/example_aircraft/karvo_clock.GAU)
file(MAKE_DIRECTORY ${own}/gauges)
foreach(module ZK8_N1_APU Orvane)
  file(COPY_FILE ${GAUGES}/${module}.gau ${own}/gauges/${module}.gau)
endforeach()
# A main folder as the simulator's: the sounds beside the gauges folder.
file(COPY ${GAUGES}/../Sound DESTINATION ${own})

# case | panel folder | gauges folder | more options, comma-separated
set(cases
  "shipped|${PANELS}/example_aircraft|${GAUGES}|"
  "clock_in_panel_folder|${own}/aircraft/example_aircraft|${own}/gauges|--screen-width,800")
# Each case's warnings, each a regular expression.
set(warnings_shipped ${yak40} ${repeats})
set(warnings_clock_in_panel_folder ${yak40} ${repeats}
  "${cfg}:58: warning: Karvo_Clock.gau is only in the panel folder \\([^)]*karvo_clock.GAU\\): loaded from there, as 2004 does. the 2000/2002 simulator [^\n]* it belongs in the Gauges folder"
  "${cfg}:12: warning: no background main_panel_800.bmp \\(file=\\) in [^\n]*: took main_panel.bmp \\(file_1024=, line 13\\)")

find_program(CONVERT convert REQUIRED)
function(pixel image x y out)
  execute_process(COMMAND ${CONVERT} ${image} -crop 1x1+${x}+${y} txt:- OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(REGEX MATCH "#[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]" colour "${text}")
  if(NOT rc EQUAL 0 OR colour STREQUAL "")
    message(FATAL_ERROR "cannot read pixel ${x},${y} of ${image}")
  endif()
  set(${out} ${colour} PARENT_SCOPE)
endfunction()

# Rows of the trace: how many times each row's sound operations hold text.
function(count_in_row trace row text out)
  file(STRINGS ${trace} lines REGEX "^${row},")
  string(REGEX MATCHALL "${text}" found "${lines}")
  list(LENGTH found n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ProgramPath.cmake)
program_path(scenario ${SCENARIO})
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 case)
  list(GET fields 1 panel)
  list(GET fields 2 gauges)
  list(GET fields 3 options)
  set(wanted ${warnings_${case}})
  string(REPLACE "," ";" options "${options}")
  set(out ${OUT}/${case}/out)
  program_path(panel ${panel})
  program_path(gauges ${gauges})
  program_path(out_path ${out})
  execute_process(
    COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${panel} --gauges ${gauges}
            --scenario ${scenario} --out ${out_path} --desktop ${options}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message("${case}:\n${output}${errors}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${case}: exit status ${status}")
  endif()

  # Exactly the warnings wanted, each once.
  string(REPLACE ";" "," lines "${errors}")  # one list entry a warning
  string(REGEX MATCHALL "[^\n]*warning[^\n]*" warnings "${lines}")
  list(LENGTH warnings count)
  list(LENGTH wanted count_wanted)
  if(NOT count EQUAL count_wanted)
    message(FATAL_ERROR "${case}: ${count} warning lines, expected ${count_wanted}")
  endif()
  foreach(want IN LISTS wanted)
    if(NOT errors MATCHES "${want}")
      message(FATAL_ERROR "${case}: no warning like: ${want}")
    endif()
  endforeach()
  if(NOT output MATCHES "expectations: 2 held, 0 failed")
    message(FATAL_ERROR "${case}: the scenario's expectations")
  endif()

  # The RI in both windows: two installs (its post-install loads the four
  # APU sounds) and two removals (its pre-kill frees them).
  count_in_row(${out}/trace.csv install "load SOUND.ZK8_N1.VSU_Strt.wav" loads)
  count_in_row(${out}/trace.csv remove "free SOUND.ZK8_N1.VSU_Strt.wav" frees)
  if(NOT loads EQUAL 2 OR NOT frees EQUAL 2)
    message(FATAL_ERROR "${case}: the RI's start sound loaded ${loads} and freed ${frees} times, expected 2 each")
  endif()

  # picture | width | height
  foreach(picture "aircraft_Window00|640|300" "aircraft_Window01|720|270" "aircraft_VC01|512|512")
    string(REPLACE "|" ";" fields "${picture}")
    list(GET fields 0 name)
    list(GET fields 1 width)
    list(GET fields 2 height)
    set(png ${out}/${name}.png)
    if(NOT EXISTS ${png})
      message(FATAL_ERROR "${case}: no ${png}")
    endif()
    file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 hw)
    string(SUBSTRING "${header}" 8 8 hh)
    math(EXPR w "0x${hw}")
    math(EXPR h "0x${hh}")
    if(NOT w EQUAL width OR NOT h EQUAL height)
      message(FATAL_ERROR "${case}: ${name}: ${w} x ${h}, expected ${width} x ${height}")
    endif()
  endforeach()

  # picture | x | y | what it must show: a colour, "=bitmap" (the art's own
  # pixel), "!bitmap" (a gauge drawn over the art) or "~bitmap" (where a dark
  # lamp draws only black: the art, since black with the image flag is left
  # transparent, as the simulator leaves it).
  set(points
    "aircraft_Window00|5|150|=main_panel.bmp"      # the main panel's art, from file_1024=
    "aircraft_Window00|30|120|#E8C040"             # Yak40!Airspeed's outline
    "aircraft_Window00|69|128|!main_panel.bmp"     # the "!" of its label
    "aircraft_Window00|220|277|#E8C040"            # Yak40!Annunciator's, its lower left
    "aircraft_Window00|142|260|!main_panel.bmp"    # the RI repeated on the main panel
    "aircraft_Window00|61|247|~main_panel.bmp"     # the dark ReadyLamp there
    "aircraft_Window00|61|279|~main_panel.bmp"     # the dark RezhimLamp
    "aircraft_Window01|215|90|=apu_panel.bmp"      # the APU plate
    "aircraft_Window01|100|130|!apu_panel.bmp"     # the RI dial on it
    "aircraft_Window01|640|80|!apu_panel.bmp"      # the clock, from either folder
    "aircraft_Window01|518|63|~apu_panel.bmp"      # the dark OilLevelLamp
    "aircraft_VC01|0|0|#E8C040"                    # the VC's Yak40 outline
    "aircraft_VC01|300|300|#000000")               # its background_color
  foreach(entry IN LISTS points)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 x)
    list(GET fields 2 y)
    list(GET fields 3 want)
    pixel(${out}/${name}.png ${x} ${y} got)
    if(want MATCHES "^[=!~](.*)")
      pixel(${PANELS}/example_aircraft/${CMAKE_MATCH_1} ${x} ${y} art)
      if(want MATCHES "^=" AND NOT got STREQUAL art)
        message(FATAL_ERROR "${case}: ${name} at ${x},${y}: ${got}, the background has ${art}")
      elseif(want MATCHES "^!" AND got STREQUAL art)
        message(FATAL_ERROR "${case}: ${name} at ${x},${y}: only the background (${art}), no gauge")
      elseif(want MATCHES "^~" AND art STREQUAL "#000000")
        message(FATAL_ERROR "${case}: ${name} at ${x},${y}: the art is black there, so the point tells nothing")
      elseif(want MATCHES "^~" AND NOT got STREQUAL art)
        message(FATAL_ERROR "${case}: ${name} at ${x},${y}: ${got}, a dark lamp hides the art (${art})")
      endif()
    elseif(NOT got STREQUAL want)
      message(FATAL_ERROR "${case}: ${name} at ${x},${y}: ${got}, expected ${want}")
    endif()
  endforeach()
endforeach()
