# program_path(<var> <path>): a path of this machine as the tree's test
# programs name it. Natively the path itself; where they run under Wine (in
# the cross build, and in a script (cmake -P) given WINE_RUN, which starts
# every program through it), a path under the checkout on the checkout's own
# drive, so that it stays under Windows' 260 characters however deep the
# checkout is, and any other on Wine's drive Z:, the root. The letter and the
# rule are tools/wine_path.sh's (scripts use that); cmake scripts include
# this file.
get_filename_component(PROGRAM_PATH_CHECKOUT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(STRINGS ${PROGRAM_PATH_CHECKOUT}/tools/wine_path.sh PROGRAM_PATH_DRIVE REGEX "^checkout_drive=")
string(REGEX REPLACE "^checkout_drive=" "" PROGRAM_PATH_DRIVE "${PROGRAM_PATH_DRIVE}")
function(program_path var path)
  if(WIN32 OR DEFINED WINE_RUN)
    string(LENGTH "${PROGRAM_PATH_CHECKOUT}/" length)
    string(FIND "${path}/" "${PROGRAM_PATH_CHECKOUT}/" at)
    if(at EQUAL 0)
      string(SUBSTRING "${path}/" ${length} -1 rest)
      string(REGEX REPLACE "/$" "" rest "${rest}")
      set(${var} "${PROGRAM_PATH_DRIVE}:/${rest}" PARENT_SCOPE)
    else()
      set(${var} "Z:${path}" PARENT_SCOPE)
    endif()
  else()
    set(${var} "${path}" PARENT_SCOPE)
  endif()
endfunction()
