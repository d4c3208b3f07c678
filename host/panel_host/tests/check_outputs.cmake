# The files a bench run says it wrote are there and hold something:
# cmake -DDIR=folder -DFILES=a.png,b.png -P check_outputs.cmake
string(REPLACE "," ";" files "${FILES}")
foreach(name IN LISTS files)
  if(NOT EXISTS "${DIR}/${name}")
    message(FATAL_ERROR "${DIR}/${name} was not written")
  endif()
  file(SIZE "${DIR}/${name}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "${DIR}/${name} is empty")
  endif()
endforeach()
