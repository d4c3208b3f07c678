# One archive from its manifest: each line "how|name|source", how being
# strip (mingw's strip --strip-all: no debug sections, no symbols), crlf
# (a text with CRLF line ends, for the editors of the simulator's era) or
# copy; the archive holds the names in the manifest's order. Run by the
# archive's target and again by its reproducibility test.
# cmake -DMANIFEST= -DSTAGE= -DZIP= -DSTRIP= -DPACK= -P make_archive.cmake
# strip writes the time of stripping into a PE header unless told a time:
# the linker's, 0 (--no-insert-timestamp).
set(ENV{SOURCE_DATE_EPOCH} 0)
file(STRINGS "${MANIFEST}" lines)
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(names)
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 how)
  list(GET fields 1 name)
  list(GET fields 2 source)
  set(target "${STAGE}/${name}")
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(how STREQUAL "strip")
    execute_process(COMMAND ${STRIP} --strip-all -o "${target}" "${source}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot strip ${source}")
    endif()
  elseif(how STREQUAL "crlf")
    file(READ "${source}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${target}" "${text}")
  else()
    file(COPY_FILE "${source}" "${target}")
  endif()
  list(APPEND names "${name}")
endforeach()
execute_process(COMMAND sh "${PACK}" "${ZIP}" "${STAGE}" ${names} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot pack ${ZIP}")
endif()
