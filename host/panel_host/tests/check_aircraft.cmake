# The bench on an aircraft folder (aircraft_fixture: aircraft.cfg of three
# variations and one past a gap, panel, panel.2, no panel.3, panel.9 used by
# none), each case run under Wine: the exit status, what it says on standard
# output and on standard error, each a list of regular expressions.
# -DWINE_RUN= -DPANEL_HOST= -DGAUGES= -DFIXTURE= -DOUT=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ProgramPath.cmake)
program_path(out ${OUT})
program_path(gauges ${GAUGES})
file(WRITE ${OUT}/scenario.txt "cycles 1\n")
# An aircraft.cfg that lists no variation, beside a panel folder.
file(WRITE ${OUT}/unlisted/aircraft.cfg "[general]\r\natc_type=YAK\r\n")
file(COPY ${FIXTURE}/panel DESTINATION ${OUT}/unlisted)
set(cfg "aircraft_fixture.aircraft\\.cfg")
set(gap "${cfg}:20: warning: there is no \\[fltsim\\.3\\]: the simulator reads the variations up to the first gap, so these are not read: fltsim\\.4")
set(no_panel_3 "${cfg}:18: warning: \\[fltsim\\.2\\] \"Yak-40 export\" uses the panel folder panel\\.3, which the aircraft folder lacks")

# name | --panel below the fixture ("-": the fixture itself; "out:": below OUT) | more options | exit
# status | on standard output | on standard error; "@" between the options
# and between the regular expressions
set(cases
  "first|-|--check|0|aircraft [^\n]*aircraft\\.cfg: \\[fltsim\\.0\\] \"Yak-40 Aeroflot\", the panel folder panel \\(variation 1 of 3@ --variation N or TITLE picks another\\)@load report: [^\n]*aircraft_fixture.panel.panel\\.cfg@line 7 gauge00=ZK8_N1_APU!MainSwitch at 10, 10: ZK8_N1_APU\\.gau in the gauges folder, drawn@${gap}@${no_panel_3}@2000/2002: every gauge line is shown as written|^$"
  "by_number|-|--check@--variation@1|1|\\[fltsim\\.1\\] \"Yak-40 APU trainer\", the panel folder panel\\.2 \\(variation 2 of 3@\\[Window01\\] starts closed \\(visible=0\\) and no scenario line opens it@line 10 gauge01=ZK8_N1_APU!NoSuchLamp at 110, 0, 60 x 30: its module has no gauge \"NoSuchLamp\": an outline@\"RI\" placed 2 times \\(lines 9, 17\\): the module's state is shared@panel\\.cfg:12: warning: \\[Window00\\] has no gauge03@2000/2002: not every gauge line is shown as written: 1 line whose module or gauge is not there \\(line 10\\)@ lines read past or never opened, as said above at panel\\.cfg:12|^$"
  "by_title|-|--check@--variation@yak-40 APU TRAINER|1|the panel folder panel\\.2 \\(variation 2 of 3|^$"
  "missing_folder|-|--check@--variation@2|2|^$|aircraft\\.cfg:18: \\[fltsim\\.2\\] \"Yak-40 export\" uses the panel folder panel\\.3, which [^\n]*aircraft_fixture lacks \\(variations: 0 \"Yak-40 Aeroflot\" \\(panel\\), 1 \"Yak-40 APU trainer\" \\(panel\\.2\\), 2 \"Yak-40 export\" \\(panel\\.3\\)\\)"
  "no_such_variation|-|--check@--variation@7|2|^$|--variation 7: [^\n]*aircraft\\.cfg has no variation of that number or title"
  "panel_folder_of_another|panel.2|--check|1|aircraft [^\n]*: the panel folder panel\\.2 is that of \\[fltsim\\.1\\] \"Yak-40 APU trainer\"@ the aircraft opens with \\[fltsim\\.0\\] \"Yak-40 Aeroflot\", whose panel folder is panel|^$"
  "panel_folder_with_a_separator|panel.2/|--check|1|aircraft [^\n]*: the panel folder panel\\.2 is that of \\[fltsim\\.1\\] \"Yak-40 APU trainer\"|^$"
  "panel_folder_of_unlisted|out:unlisted/panel|--check|1|^load report: [^\n]*unlisted.panel.panel\\.cfg\n  \\[Window00\\]@aircraft\\.cfg: warning: no \\[fltsim\\.0\\]: [^\n]*, so it never opens this panel|^$"
  "panel_folder_of_none|panel.9/panel.cfg|--check|1|${cfg}: warning: no variation uses the panel folder panel\\.9 \\(variations: [^\n]*\\): the simulator never opens it@2000/2002: this panel is never opened@2000/2002: not every gauge line is shown as written: lines read past or never opened, as said above at aircraft\\.cfg|^$"
  "variation_of_a_panel_folder|panel|--check@--variation@1|2|^$|--variation picks a variation of an aircraft folder"
  "cannot_read|panel.3|--check|2|^$|cannot read [^\n]*aircraft_fixture.panel\\.3"
  "run|-|--scenario@${out}/scenario.txt|0|1 cycles|load report: [^\n]*panel\\.cfg@aircraft [^\n]*\\[fltsim\\.0\\]@2000/2002: every gauge line is shown as written")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 open)
  list(GET fields 2 options)
  list(GET fields 3 status_wanted)
  list(GET fields 4 output_wanted)
  list(GET fields 5 error_wanted)
  string(REPLACE "@" ";" output_wanted "${output_wanted}")
  string(REPLACE "@" ";" error_wanted "${error_wanted}")
  string(REPLACE "@" ";" options "${options}")
  program_path(panel ${FIXTURE}/${open})
  if(open STREQUAL "-")
    program_path(panel ${FIXTURE})
  elseif(open MATCHES "^out:(.*)")
    program_path(panel ${OUT}/${CMAKE_MATCH_1})
  endif()
  execute_process(
    COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${panel} --gauges ${gauges} ${options}
            --out ${out}/${name} --desktop
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE "\r" "" errors "${errors}")
  if(NOT status EQUAL status_wanted)
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${status_wanted}\n${output}\n${errors}")
  endif()
  foreach(stream output error)
    if(stream STREQUAL "output")
      set(text "${output}")
    else()
      set(text "${errors}")
    endif()
    foreach(want IN LISTS ${stream}_wanted)
      if(NOT text MATCHES "${want}")
        message(FATAL_ERROR "${name}: nothing like\n  ${want}\non standard ${stream}:\n${text}")
      endif()
    endforeach()
  endforeach()
  message("${name}: exit status ${status}")
endforeach()
