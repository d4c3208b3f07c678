# Both usages (--help, and --panel alone) name the exit statuses 0, 1, 2 and
# 3 in order, each with what it means, as docs/bench.md's table does.
foreach(args "--help" "--panel")
  separate_arguments(words UNIX_COMMAND "${args}")
  execute_process(COMMAND ${WINE_RUN} ${PANEL_HOST} ${words}
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[\r\n]+" " " usage "${out}${err}")
  if(NOT usage MATCHES "Exit status: 0; 1 when [^;]+; 2 for [^;]+; 3 for a fault in module code")
    message(FATAL_ERROR "panel_host ${args}: its usage does not name the exit statuses 0, 1, 2, 3:\n${out}${err}")
  endif()
endforeach()
# A help option given more than itself is bad usage: 2, and the usage.
foreach(args "--help-steps extra" "--help-keys extra")
  separate_arguments(words UNIX_COMMAND "${args}")
  execute_process(COMMAND ${WINE_RUN} ${PANEL_HOST} ${words}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 2 OR NOT err MATCHES "usage: panel_host.exe")
    message(FATAL_ERROR "panel_host ${args}: exit status ${status}, not 2 with the usage:\n${out}${err}")
  endif()
endforeach()
