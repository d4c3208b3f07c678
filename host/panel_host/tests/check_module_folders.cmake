# Where the bench finds a panel's modules, as the 2000/2002 simulator does:
# in the gauges folders only; a module found only in the aircraft's panel
# folder (2004's rule) is loaded from there with one warning a module, and
# where both hold one the gauges folder's runs, with one warning that 2004
# would run the other. Each case is run by the bench under Wine; what it
# says on standard error and its exit status.
# -DWINE_RUN= -DPANEL_HOST= -DGAUGES= -DOUT=
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ProgramPath.cmake)
program_path(out ${OUT})
file(WRITE ${OUT}/scenario.txt "cycles 1\n")
file(MAKE_DIRECTORY ${OUT}/no_gauges_here)
# Two gauges of the APU module and the clock: a note is one a module, not
# one a gauge line.
set(panel "[Window Titles]\r\nWindow00=APU\r\n\r\n[Window00]\r\nsize_mm=300,200\r\n")
string(APPEND panel "gauge00=ZK8_N1_APU!MainSwitch, 10, 10\r\ngauge01=ZK8_N1_APU!FuelSwitch, 40, 10\r\n")
string(APPEND panel "gauge02=Karvo_Clock!Clock, 100, 10, 80\r\n")

# name | the gauges folder: the built modules, none, or the panel folder
# itself | what the panel folder holds: nothing, copies of the modules (in
# lower case), or files of their names that do not load (so that in_both
# runs only if the gauges folder's copy is the one loaded) | standard error: a
# regular expression ("." for a ";", which would part the list), "" for
# none | the number of warnings | exit status | the folder the load report
# (--check) says each module was loaded from, "" for none
set(only "only in the panel folder \\([^)]*%s\\): loaded from there, as 2004 does. the 2000/2002 simulator loads gauges from its Gauges folder only and will not find it: it belongs in the Gauges folder")
string(REPLACE "%s" "zk8_n1_apu.gau" only_apu "panel.cfg:6: warning: ZK8_N1_APU.gau is ${only}")
string(REPLACE "%s" "karvo_clock.gau" only_clock "panel.cfg:8: warning: Karvo_Clock.gau is ${only}")
set(both "is in a gauges folder \\([^)]*\\) and in the panel folder \\([^)]*\\): the gauges folder's runs, as in the 2000/2002 simulator. 2004 would run the panel folder's")
set(cases
  "in_gauges|built|nothing||0|0|gauges"
  "in_panel_folder|none|copies|${only_apu}.*${only_clock}|2|0|panel"
  "in_both|built|garbage|panel.cfg:6: warning: ZK8_N1_APU.gau ${both}.*panel.cfg:8: warning: Karvo_Clock.gau ${both}|2|0|gauges"
  "panel_folder_given_as_gauges|panel|copies||0|0|panel"
  "nowhere|none|nothing|panel.cfg:6: warning: no ZK8_N1_APU.gau in the panel folder or the gauges folders|2|0|")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 gauges)
  list(GET fields 2 holds)
  list(GET fields 3 errors_wanted)
  list(GET fields 4 warnings_wanted)
  list(GET fields 5 status_wanted)
  list(LENGTH fields field_count)
  set(loaded_from)
  if(field_count GREATER 6)
    list(GET fields 6 loaded_from)
  endif()
  set(dir ${OUT}/${name}/aircraft/A/panel)
  file(WRITE ${dir}/panel.cfg "${panel}")
  foreach(module ZK8_N1_APU Karvo_Clock)
    string(TOLOWER ${module} lower)
    if(holds STREQUAL "copies")
      file(COPY_FILE ${GAUGES}/${module}.gau ${dir}/${lower}.gau)
    elseif(holds STREQUAL "garbage")
      file(WRITE ${dir}/${lower}.gau "not a module")
    endif()
  endforeach()
  if(gauges STREQUAL "built")
    program_path(folder ${GAUGES})
  elseif(gauges STREQUAL "panel")
    program_path(folder ${dir})
  else()
    program_path(folder ${OUT}/no_gauges_here)
  endif()
  program_path(dir_path ${dir})
  execute_process(
    COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${dir_path} --gauges ${folder} --scenario ${out}/scenario.txt
            --out ${out}/${name}/out --desktop
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL status_wanted)
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${status_wanted}\n${output}${errors}")
  endif()
  string(REPLACE ";" "," lines "${errors}")  # one list entry a warning
  string(REGEX MATCHALL "[^\n]*warning[^\n]*" warnings "${lines}")
  list(LENGTH warnings count)
  if(NOT count EQUAL warnings_wanted OR (errors_wanted AND NOT errors MATCHES "${errors_wanted}"))
    message(FATAL_ERROR "${name}: on standard error\n${errors}\nexpected ${warnings_wanted} warning(s), ${count} found: ${errors_wanted}")
  endif()
  if(loaded_from)
    # Each module where it was loaded from, its name as the folder has it.
    execute_process(COMMAND ${WINE_RUN} ${PANEL_HOST} --panel ${dir_path} --gauges ${folder} --check
                    OUTPUT_VARIABLE report ERROR_VARIABLE ignored)
    string(TOLOWER "${report}" report)
    set(modules "\n +zk8_n1_apu.gau in the ${loaded_from} folder [^\n]*: 2 placements\r?\n +karvo_clock.gau in the ${loaded_from} folder [^\n]*: 1 placement\r?\n")
    if(NOT report MATCHES "modules:\r?${modules}")
      message(FATAL_ERROR "${name}: the load report does not say the modules were loaded from the ${loaded_from} folder:\n${report}")
    endif()
  endif()
  message("${name}: exit status ${status}, ${count} warning(s)")
endforeach()
