# The archives once more, as another checkout's build would make them: the
# preview drawn again by the bench, then each archive packed from its
# manifest into another folder, later and under another umask; every byte
# must be the same as the build's.
# -DARCHIVE_COMMAND= -DPREVIEW_COMMAND= -DPREVIEW= -DDIST_DIR= -DARCHIVES=a,b -DSCRIPTS= -DSCRATCH=
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND ${PREVIEW_COMMAND} -DWORK=${SCRATCH}/preview_run -DOUT=${SCRATCH}/preview.png
                        -P ${SCRIPTS}/make_preview.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the preview could not be drawn again")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/preview.png" "${PREVIEW}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the preview drawn again differs from ${PREVIEW}")
endif()

string(REPLACE "," ";" ARCHIVES "${ARCHIVES}")
list(JOIN ARCHIVE_COMMAND " " command)
foreach(name IN LISTS ARCHIVES)
  set(again "${SCRATCH}/${name}.zip")
  execute_process(COMMAND sh -c "umask 077 && ${command} -DMANIFEST=${DIST_DIR}/${name}.manifest -DSTAGE=${SCRATCH}/${name} -DZIP=${again} -P ${SCRIPTS}/make_archive.cmake"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}.zip could not be made again")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${again}" "${DIST_DIR}/${name}.zip"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}.zip made again (${again}) differs from ${DIST_DIR}/${name}.zip")
  endif()
  file(SHA256 "${again}" hash)
  message(STATUS "${name}.zip: the same bytes again, sha256 ${hash}")
endforeach()
