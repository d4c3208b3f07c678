# Cross build: modules and Windows stand-ins, tests run under Wine in a
# private prefix of this build tree, set up once by the wine_prefix fixture.
set(GAUGE_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
# No runtime DLL beyond the system's: libgcc and libstdc++ are linked into
# every program and DLL. No link time in the PE header, so that a module
# built twice is the same file.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)

set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${PROJECT_SOURCE_DIR}/tools/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

add_test(NAME wine_prefix
  COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-prefix-init ${WINE_PREFIX})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)

# Marks tests that run a Windows program so they wait for the prefix.
function(wine_test name)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
endfunction()

# add_windows_program(<name> SOURCES <files...> [LIBS <libraries...>]
#                     [DEPENDS <targets...>] [DEFINES <definitions...>] [TEST])
#
# A Windows program in bin/ that includes from the tree's root; DEPENDS names
# what it loads at run time (modules, FSSound.dll, other programs). TEST also
# registers it with CTest, run under Wine once the prefix is made.
function(add_windows_program name)
  cmake_parse_arguments(P "TEST" "" "SOURCES;LIBS;DEPENDS;DEFINES" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_definitions(${name} PRIVATE ${P_DEFINES})
  if(P_DEPENDS)
    add_dependencies(${name} ${P_DEPENDS})
  endif()
  if(P_TEST)
    add_test(NAME ${name} COMMAND ${name})
    wine_test(${name})
  endif()
endfunction()

# Import library for the sound library, by ordinal only.
set(FSSOUND_IMPORT ${CMAKE_BINARY_DIR}/libfssound.a)
add_custom_command(OUTPUT ${FSSOUND_IMPORT}
  COMMAND ${CMAKE_DLLTOOL} -d ${PROJECT_SOURCE_DIR}/frame/fssound.def -l ${FSSOUND_IMPORT}
  DEPENDS ${PROJECT_SOURCE_DIR}/frame/fssound.def VERBATIM)
add_custom_target(fssound_import_lib DEPENDS ${FSSOUND_IMPORT})
add_library(fssound_import INTERFACE)
add_dependencies(fssound_import fssound_import_lib)
target_link_libraries(fssound_import INTERFACE ${FSSOUND_IMPORT})

# GoogleTest from the Debian source package, built for Windows.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
