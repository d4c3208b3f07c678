# program_path(<var> <path>): a path of this machine as the tree's test
# programs name it. Natively the path itself; in the cross build, where they
# run under Wine, the same path on Wine's drive Z:, which is the root.
function(program_path var path)
  if(WIN32)
    set(${var} "Z:${path}" PARENT_SCOPE)
  else()
    set(${var} "${path}" PARENT_SCOPE)
  endif()
endfunction()
