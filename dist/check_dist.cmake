# Lists the archive and checks that it holds exactly what a user installs:
# Gauges/<module>.gau, Sound/ZK8_N1/<APU sound>, Sound/<event sound>,
# Panel/apu_panel.bmp, preview.png and README.txt; then unpacks it into
# SCRATCH and checks that README.txt is plain ASCII with CRLF line ends, that
# the panel art is the committed one, that the preview is the demo's picture
# of the whole panel window (a PNG of the plate's size), and that every .gau
# is stripped, carries no time in its PE header and still exports its two
# records.
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "no archive at ${ZIP}: build the dist target")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${ZIP}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
set(files)
foreach(entry IN LISTS entries)
  if(entry AND NOT entry MATCHES "/$")
    list(APPEND files "${entry}")
  endif()
endforeach()

set(expected README.txt Panel/apu_panel.bmp preview.png)
string(REPLACE "," ";" MODULES "${MODULES}")
string(REPLACE "," ";" APU_SOUNDS "${APU_SOUNDS}")
string(REPLACE "," ";" EVENT_SOUNDS "${EVENT_SOUNDS}")
foreach(module IN LISTS MODULES)
  list(APPEND expected "Gauges/${module}.gau")
endforeach()
foreach(sound IN LISTS APU_SOUNDS)
  list(APPEND expected "Sound/ZK8_N1/${sound}")
endforeach()
foreach(sound IN LISTS EVENT_SOUNDS)
  list(APPEND expected "Sound/${sound}")
endforeach()

list(SORT files)
list(SORT expected)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "archive holds\n  ${files}\nexpected\n  ${expected}")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${SCRATCH}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP} into ${SCRATCH}")
endif()

# README.txt: every line ends in CR LF, no lone CR or LF, nothing past ASCII.
file(READ "${SCRATCH}/README.txt" readme HEX)
string(REGEX MATCHALL ".." bytes "${readme}")
set(previous "")
set(line_ends 0)
foreach(byte IN LISTS bytes)
  if(previous STREQUAL "0d" AND NOT byte STREQUAL "0a" OR byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
    message(FATAL_ERROR "README.txt: a line end that is not CRLF")
  endif()
  if(byte STREQUAL "0a")
    math(EXPR line_ends "${line_ends} + 1")
  endif()
  if(byte MATCHES "^[89a-f]")
    message(FATAL_ERROR "README.txt: byte 0x${byte} is not ASCII")
  endif()
  set(previous "${byte}")
endforeach()
if(previous STREQUAL "0d" OR line_ends EQUAL 0)
  message(FATAL_ERROR "README.txt: a line end that is not CRLF")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/Panel/apu_panel.bmp" "${PANEL_ART}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Panel/apu_panel.bmp differs from ${PANEL_ART}")
endif()

# The preview: the bench's picture, a PNG as large as the panel window (720 x 270).
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/preview.png" "${PREVIEW}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "preview.png differs from the demo's snapshot ${PREVIEW}")
endif()
file(READ "${SCRATCH}/preview.png" png_header LIMIT 24 HEX)
if(NOT png_header MATCHES "^89504e470d0a1a0a0000000d49484452000002d00000010e$")
  message(FATAL_ERROR "preview.png is not a 720 x 270 PNG: ${png_header}")
endif()

# Stripped: no debug sections, no symbol table; the exports stay.
foreach(module IN LISTS MODULES)
  set(gau "${SCRATCH}/Gauges/${module}.gau")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${OBJDUMP} -f -h -p "${gau}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read Gauges/${module}.gau")
  endif()
  if(dump MATCHES "HAS_DEBUG|HAS_SYMS|HAS_LOCALS| \\.debug")
    message(FATAL_ERROR "Gauges/${module}.gau is not stripped")
  endif()
  if(NOT dump MATCHES "\\[ *0\\] ImportTable" OR NOT dump MATCHES "\\[ *1\\] Linkage")
    message(FATAL_ERROR "Gauges/${module}.gau lost its exports ImportTable and Linkage")
  endif()
  # No time in the header, or the same commit would pack other bytes each time.
  if(NOT dump MATCHES "Time/Date[ \t]+Thu Jan  1 00:00:00 1970")
    message(FATAL_ERROR "Gauges/${module}.gau carries a link or strip time in its PE header")
  endif()
endforeach()
list(LENGTH files count)
message(STATUS "${ZIP}: ${count} files as expected, README.txt with CRLF, modules stripped")
