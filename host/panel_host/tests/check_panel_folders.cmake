# Panel folders as aircraft ship them, and hostile ones, each run by the bench
# under Wine: what it says on standard error, its exit status and the size
# of the picture it draws. What the simulator reads past is a warning with
# its line, never a refusal of the whole panel.
# -DWINE_RUN= -DPANEL_HOST= -DGAUGES= -DART= -DOUT=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ProgramPath.cmake)
program_path(out ${OUT})
program_path(gauges ${GAUGES})
get_filename_component(main_folder ${GAUGES} DIRECTORY)
program_path(main_folder ${main_folder})
file(WRITE ${OUT}/scenario.txt "cycles 1\nsnapshot s\n")
file(MAKE_DIRECTORY ${OUT}/no_gauges_here)
set(head "[Window Titles]\r\nWindow00=APU\r\n\r\n[Window00]\r\n")
set(switch "gauge00=ZK8_N1_APU!MainSwitch, 10, 10\r\n")

# name | panel.cfg | the panel to open, below the case's folder | errors: a
# regular expression, or "" for none | picture WxH | the number of warnings |
# exit status (2: no picture)
set(lenient "${switch}gauge00=ZK8_N1_APU!StopButton, 0, 0\r\ngauge01=ZK8_N1_APU!FuelSwitch, 30, 10, 16,\r\n")
string(APPEND lenient "gauge03=ZK8_N1_APU!StartButton, 50, 10\r\n[Window00]\r\n${switch}")
set(sections "${switch}[Window999999]\r\n${switch}[Window100]\r\n${switch}[Window1]\r\n${switch}[Window 01]\r\n${switch}")
# A parameter after the size, FS98's module-only lines, a line read past.
set(era "gauge00=ZK8_N1_APU!MainSwitch, 10, 10, 20, 64, some text, with commas\r\ngauge01=Karvo_Clock, 40, 10, 50\r\n")
string(APPEND era "gauge02=ZK8_N1_APU, 0, 80, 30\r\ngauge03=ZK8_N1_APU!ReadyLamp, 10\r\n")
set(cases
  "art_without_case|${head}file=APU_PANEL.BMP\r\n${switch}|aircraft/A/panel||720x270|0"
  "one_size_value|${head}file=apu_panel.bmp\r\nsize_mm=360\r\n${switch}|aircraft/A/panel||360x135|0"
  "missing_art|${head}file=nothere.bmp\r\nbackground_color=1,2,3\r\n${switch}|aircraft/A/panel|panel.cfg:5: warning: no background nothere.bmp \\(file=\\) in .*: a flat colour|20x42|1"
  "missing_gauge|${head}${switch}gauge01=ZK8_N1_APU!NoSuchLamp, 50, 10, 40, 20\r\n|aircraft/A/panel|panel.cfg:6: warning: ZK8_N1_APU has no gauge \"NoSuchLamp\": drawn as an outline|90x42|1"
  "sized_by_its_widest_and_tallest|${head}gauge00=ZK8_N1_APU!MainSwitch, 60, 10\r\ngauge01=ZK8_N1_APU!ReadyLamp, 0, 0, 10, 10\r\n|aircraft/A/panel||70x42|0"
  "one_pixel_sides|${head}gauge00=ZK8_N1_APU!MainSwitch, 10, 10, 1, 5\r\ngauge01=ZK8_N1_APU!ReadyLamp, 0, 0, 5, 1\r\n|aircraft/A/panel|line 5 gauge00=ZK8_N1_APU!MainSwitch at 10, 10, 1 x 5: .*line 6 gauge01=ZK8_N1_APU!ReadyLamp at 0, 0, 5 x 1: |11x15|0"
  "background_past_its_limit|${head}file=big.bmp\r\n${switch}|aircraft/A/panel|panel.cfg:5: big.bmp is not a BMP that the bench reads: the file is larger than 64 MB\n||0|2"
  "background_at_its_limit|${head}file=big.bmp\r\n${switch}|aircraft/A/panel|panel.cfg:5: big.bmp is not a BMP that the bench reads: not a BMP file \\(it does not start with \"BM\"\\)||0|2"
  "untitled_window|${head}${switch}[Window02]\r\n${switch}[Window01]\r\n${switch}|aircraft/A/panel|panel.cfg: warning: windows without a title in \\[Window Titles\\] are not shown: Window02 Window01|20x42|1"
  "unknown_key|${head}sparkle=7 // new in FS2004\r\n${switch}|aircraft/A/panel/panel.cfg|panel.cfg:5: warning: unknown key \"sparkle\" in \\[Window00\\], read past|20x42|1"
  "vc_only|[Window Titles]\r\n[Vcockpit01]\r\npixel_size=64,32\r\ntexture=$VC01\r\n${switch}|aircraft/A/panel||64x32|0"
  "alias|[fltsim]\r\nalias=B\\\\panel\r\n|aircraft/A/panel||720x270|0"
  "window_sections_not_read|${head}${sections}|aircraft/A/panel|panel.cfg:6: warning: \\[Window999999\\] is not read by the simulator.*panel.cfg:8: warning: \\[Window100\\].*panel.cfg:10: warning: \\[Window1\\].*panel.cfg:12: warning: \\[Window 01\\]|20x42|4"
  "lenient|${head}${lenient}|aircraft/A/panel|panel.cfg:6: warning: gauge00 given twice.*panel.cfg:7: warning: empty last field.*panel.cfg:9: warning: \\[Window00\\] given twice.*panel.cfg:8: warning: \\[Window00\\] has no gauge02: .*, so gauge03 is not shown|46x48|4"
  "titles_gap|[Window Titles]\r\nWindow00=APU\r\nWindow02=Far\r\n[Window00]\r\n${switch}[Window02]\r\n${switch}|aircraft/A/panel|panel.cfg:3: warning: \\[Window Titles\\] has no Window01: the simulator reads titles up to the first gap, so these are not shown: Window02|20x42|1"
  "era_gauge_lines|${head}${era}|aircraft/A/panel|panel.cfg:6: the line names only Karvo_Clock: its one gauge, \"Clock\", is placed.*panel.cfg:8: warning: gauge03: missing y: the line is read past.*panel.cfg:7: warning: the line names only ZK8_N1_APU: its first gauge, \".+\", of .+ is placed|90x110|2"
  "gauge_too_wide|${head}gauge00=ZK8_N1_APU!RI, 0, 0, 16384\r\n|aircraft/A/panel|panel.cfg:5: gauge \"RI\" would be drawn 16384 x 16384 pixels, more than 4096 a side||0|2")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 open)
  list(GET fields 3 errors_wanted)
  list(GET fields 4 size)
  list(GET fields 5 warnings_wanted)
  list(LENGTH fields field_count)
  set(status_wanted 0)
  if(field_count GREATER 6)
    list(GET fields 6 status_wanted)
  endif()
  set(dir ${OUT}/${name})
  file(WRITE ${dir}/aircraft/A/panel/panel.cfg "${text}")
  file(COPY_FILE ${ART} ${dir}/aircraft/A/panel/Apu_Panel.bmp)
  # A background at the bench's limit (64 MB) and one byte past it, sparse on disk.
  if(name MATCHES "^background_(at|past)_its_limit$")
    set(bytes 67108864)
    if(CMAKE_MATCH_1 STREQUAL "past")
      set(bytes 67108865)
    endif()
    execute_process(COMMAND truncate -s ${bytes} ${dir}/aircraft/A/panel/big.bmp COMMAND_ERROR_IS_FATAL ANY)
  endif()
  # The aliased aircraft, beside the first one.
  file(WRITE ${dir}/aircraft/B/panel/panel.cfg "${head}file=apu_panel.bmp\r\n${switch}")
  file(COPY_FILE ${ART} ${dir}/aircraft/B/panel/apu_panel.bmp)
  # The modules are in the second gauges folder; the build tree is the main
  # folder, whose Sound/ holds what the modules load.
  program_path(dir_path ${dir})
  execute_process(
    COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${dir_path}/${open} --gauges ${out}/no_gauges_here --gauges ${gauges}
            --root ${main_folder} --scenario ${out}/scenario.txt --out ${dir_path}/out --desktop
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL status_wanted)
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${status_wanted}\n${output}${errors}")
  endif()
  string(REGEX MATCHALL "[^\n]*warning[^\n]*" warnings "${errors}")
  # The sounds the modules ask for are not in this run's main folder: the
  # sound library's words of that are not the panel's.
  list(FILTER warnings EXCLUDE REGEX "^FSSound: warning: the sound ")
  list(LENGTH warnings count)
  if(NOT count EQUAL warnings_wanted OR (errors_wanted AND NOT errors MATCHES "${errors_wanted}"))
    message(FATAL_ERROR "${name}: on standard error\n${errors}\nexpected ${warnings_wanted} warning(s): ${errors_wanted}")
  endif()
  if(NOT status EQUAL 0)
    message("${name}: exit status ${status}, ${count} warning(s)")
    continue()
  endif()
  file(READ ${dir}/out/s.png header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 hw)
  string(SUBSTRING "${header}" 8 8 hh)
  math(EXPR w "0x${hw}")
  math(EXPR h "0x${hh}")
  if(NOT "${w}x${h}" STREQUAL size)
    message(FATAL_ERROR "${name}: a picture of ${w}x${h}, expected ${size}")
  endif()
  message("${name}: ${w}x${h}, ${count} warning(s)")
endforeach()
