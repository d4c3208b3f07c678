# program_path(<var> <path>): a path of this machine as the tree's test
# programs name it. Natively the path itself; where they run under Wine, the
# same path on Wine's drive Z:, which is the root: in the cross build, and in
# a script (cmake -P) given WINE_RUN, which starts every program through it.
# The one place a Wine path is spelled; scripts include this file.
function(program_path var path)
  if(WIN32 OR DEFINED WINE_RUN)
    set(${var} "Z:${path}" PARENT_SCOPE)
  else()
    set(${var} "${path}" PARENT_SCOPE)
  endif()
endfunction()
