# The aircraft written for the 2002 simulator (aircraft_2002: aircraft.cfg
# choosing panel.2; gauge lines with parameters and of the module alone;
# four pop-ups that start closed), in a main folder laid out as the
# simulator's: Gauges\ with the tree's modules, Sound\ with their sounds,
# Aircraft\Yak40 with the panel art copied in. Run under Wine with --panel
# and --gauges alone (and the scenario and the output folder):
#   --check: exit status 0, the variation, the lines as written;
#   the scenario: exit status 0, every expectation held, no warning but the
#     two of the panel's own lines, no sound that fails to load; the trace:
#     each shut-down sound played three times and ending by itself, the
#     lamps' pop-up unserved while closed and served again once opened, the
#     event sound gauge firing only once its pop-up is open again.
# -DWINE_RUN= -DPANEL_HOST= -DGAUGES= -DSOUNDS= -DFIXTURE= -DART= -DSCENARIO= -DOUT=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
set(main ${OUT}/main)
file(MAKE_DIRECTORY ${main}/Gauges ${main}/Aircraft)
foreach(module ZK8_N1_APU Karvo_Clock Orvane)
  file(COPY_FILE ${GAUGES}/${module}.gau ${main}/Gauges/${module}.gau)
endforeach()
file(COPY ${SOUNDS} DESTINATION ${main})
file(COPY ${FIXTURE}/ DESTINATION ${main}/Aircraft/Yak40)
file(COPY_FILE ${ART} ${main}/Aircraft/Yak40/panel.2/apu_panel.bmp)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ProgramPath.cmake)
program_path(aircraft ${main}/Aircraft/Yak40)
program_path(gauges ${main}/Gauges)
program_path(scenario_path ${SCENARIO})
program_path(out_path ${OUT}/out)

function(run name status_wanted)
  execute_process(COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${aircraft} --gauges ${gauges} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE "\r" "" errors "${errors}")
  message("${name}:\n${output}${errors}")
  if(NOT status EQUAL status_wanted)
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${status_wanted}")
  endif()
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

function(expect name text)
  foreach(want IN LISTS ARGN)
    if(NOT text MATCHES "${want}")
      message(FATAL_ERROR "${name}: nothing like\n  ${want}")
    endif()
  endforeach()
endfunction()

run(check 0 --check)
expect(check "${output}${errors}"
  "\\[fltsim\\.0\\] \"Yak-40 APU trainer \\(FS2002\\)\", the panel folder panel\\.2 \\(variation 1 of 1\\)"
  "line 21 gauge00=ZK8_N1_APU at 10, 40: ZK8_N1_APU\\.gau in the gauges folder, drawn"
  "line 32 gauge01=ZK8_N1_APU!FuelSwitch at 278, 108, 32 x 64, \"fuel,guarded\": ZK8_N1_APU\\.gau in the gauges folder"
  "line 35 gauge04=ZK8_N1_APU!StartButton at 228, 206, 40 x 40, \"start\":"
  "\\[Window01\\] starts closed \\(visible=0\\) and no scenario line opens it"
  "panel\\.cfg:21: warning: the line names only ZK8_N1_APU: its first gauge, \"RI\", of 20 is placed"
  "panel\\.cfg:55: the line names only Karvo_Clock: its one gauge, \"Clock\", is placed"
  "2000/2002: every gauge line is shown as written")
if(output MATCHES "the 2000/2002 simulator [^\n]* will not find it")
  message(FATAL_ERROR "check: a module found outside the Gauges folder")
endif()

run(check_scenario 0 --check --scenario ${scenario_path})
foreach(window Window01 Window02 Window03 Window04)
  expect(check_scenario "${output}" "\\[${window}\\] starts closed \\(visible=0\\), opened by the scenario")
endforeach()

set(out ${OUT}/out)
run(scenario 0 --scenario ${scenario_path} --out ${out_path})
expect(scenario "${output}" "expectations: 11 held, 0 failed")
string(REGEX MATCHALL "[^\n]*warning[^\n]*" warnings "${errors}")
list(LENGTH warnings count)
if(NOT count EQUAL 2)  # the RI of a line naming its module alone; the clock placed twice
  message(FATAL_ERROR "scenario: ${count} warning lines, expected 2")
endif()
if(errors MATCHES "does not load")
  message(FATAL_ERROR "scenario: a sound did not load from the main folder")
endif()

# The trace: cycle, variables read, apuRpm, the four lamps, key events,
# sound operations, offset writes.
file(STRINGS ${out}/trace.csv rows)
list(GET rows 0 header)
string(REPLACE "," ";" header "${header}")
list(FIND header RezhimLamp lamp)
list(FIND header "key events" keys)
list(FIND header "sound operations" sounds)
set(shut_plays "")
set(rezhim "")
set(fired "")
set(last 0)
foreach(row IN LISTS rows)
  string(REPLACE "," ";" cells "${row}")
  list(GET cells 0 label)
  list(GET cells ${sounds} calls)
  if(calls MATCHES "stop SOUND.ZK8_N1.VSU_Shut\\.wav|stop Sound.qdx3\\.wav")
    message(FATAL_ERROR "row ${label}: a sound stopped before its end: ${calls}")
  endif()
  if(NOT label MATCHES "^[0-9]+$")
    continue()
  endif()
  set(last ${label})
  if(calls MATCHES "free ")
    message(FATAL_ERROR "row ${label}: a sound freed while the panel runs: ${calls}")
  endif()
  if(calls MATCHES "play SOUND.ZK8_N1.VSU_Shut\\.wav")
    list(APPEND shut_plays ${label})
  endif()
  list(GET cells ${lamp} value)
  if(label EQUAL 1941 OR label EQUAL 2341 OR label EQUAL 2343)
    list(APPEND rezhim "${label}=${value}")
  endif()
  list(GET cells ${keys} events)
  if(events MATCHES "65933")
    list(APPEND fired ${label})
  endif()
endforeach()
# The shut-down sound (9 s: 162 cycles) played at each stop, and each
# ended by itself: never stopped, and the run went on past its length.
list(LENGTH shut_plays plays)
list(GET shut_plays -1 last_play)
math(EXPR ended "${last_play} + 162")
if(NOT plays EQUAL 3 OR ended GREATER last)
  message(FATAL_ERROR "the shut-down sound played in cycles ${shut_plays}, expected three, the last ending by cycle ${last}")
endif()
# The lamps' pop-up closed in cycles 1942 to 2341: the RezhimLamp stays lit
# as last served over the stop, and is dark once opened again.
if(NOT rezhim STREQUAL "1941=1;2341=1;2343=0")
  message(FATAL_ERROR "the RezhimLamp in cycles 1941, 2341, 2343: ${rezhim}, expected 1, 1, 0")
endif()
# The event sound gauge closed in cycles 2344 to 2348 with 439 set: it fires
# from its second cycle open on (the first arms it), until 439 is cleared.
if(NOT fired STREQUAL "2350;2351")
  message(FATAL_ERROR "the event sound gauge fired in cycles ${fired}, expected 2350 and 2351")
endif()
message("shut-down sound in cycles ${shut_plays}; RezhimLamp ${rezhim}; fired in ${fired}; ${last} cycles")
