# add_gauge_module(<name> VERSION <700|800> GAUGES <count>
#                  SOURCES <files...> [WINDOWS_SOURCES <.rc/.def/...>] [SOUND_LIBRARY])
#
# Cross build: the module <name>.gau in GAUGE_OUTPUT_DIR, exporting what its
# .def says, importing the sound library by ordinal when SOUND_LIBRARY is given.
# Native build: a static library <name> of the same code for the unit tests.
function(add_gauge_module name)
  cmake_parse_arguments(M "SOUND_LIBRARY" "VERSION;GAUGES" "SOURCES;WINDOWS_SOURCES" ${ARGN})
  set(frame ${PROJECT_SOURCE_DIR}/frame)
  set(sources ${M_SOURCES} ${frame}/gauge_routines.cpp ${frame}/module_entry.cpp)
  if(M_SOUND_LIBRARY)
    list(APPEND sources ${frame}/sound_library.cpp)
  endif()

  if(WIN32)
    add_library(${name} SHARED ${sources} ${M_WINDOWS_SOURCES})
    set_target_properties(${name} PROPERTIES
      PREFIX "" SUFFIX ".gau"
      RUNTIME_OUTPUT_DIRECTORY ${GAUGE_OUTPUT_DIR})
    target_link_options(${name} PRIVATE ${GAUGE_LINK_OPTIONS})
    if(M_SOUND_LIBRARY)
      target_link_libraries(${name} PRIVATE fssound_import)
    endif()
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_compile_definitions(${name} PUBLIC
    GAUGE_RECORD_VERSION=${M_VERSION} GAUGE_COUNT=${M_GAUGES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${GAUGE_COMPILE_OPTIONS})
endfunction()
