# add_gauge_module(<name> VERSION <700|800> GAUGES <count>
#                  SOURCES <files...> [WINDOWS_SOURCES <.rc/.def/...>]
#                  [RESOURCE_DIRS <dirs...>] [SOUND_LIBRARY])
#
# Cross build: the module <name>.gau in GAUGE_OUTPUT_DIR, exporting what its
# .def says, importing the sound library by ordinal when SOUND_LIBRARY is given.
# RESOURCE_DIRS: folders of the files the .rc scripts take in (bitmaps,
# WAVs); the resource compiler does not report them, so they are named here
# to rebuild the resources when artwork changes.
# Native build: a static library <name> of the same code for the unit tests.
# Both builds compute in SSE2 doubles: the x87 unit's wider intermediates
# would round differently from the plain double arithmetic of the rules.
function(add_gauge_module name)
  cmake_parse_arguments(M "SOUND_LIBRARY" "VERSION;GAUGES" "SOURCES;WINDOWS_SOURCES;RESOURCE_DIRS" ${ARGN})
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
    if(M_SOUND_LIBRARY)
      target_link_libraries(${name} PRIVATE fssound_import)
    endif()
    # Resource scripts name their files relative to the module's folder.
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    set(artwork "")
    foreach(dir IN LISTS M_RESOURCE_DIRS)
      file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
      list(APPEND artwork ${files})
    endforeach()
    foreach(source IN LISTS M_WINDOWS_SOURCES)
      if(source MATCHES "\\.rc$")
        set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS "${artwork}")
      endif()
    endforeach()
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_compile_definitions(${name} PUBLIC
    GAUGE_RECORD_VERSION=${M_VERSION} GAUGE_COUNT=${M_GAUGES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${GAUGE_COMPILE_OPTIONS} -msse2 -mfpmath=sse)
endfunction()
