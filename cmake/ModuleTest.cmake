# add_module_test(<name> MODULE <module> SOURCES <files...> [NATIVE_SOURCES <files...>])
#
# One GoogleTest program that drives a module as the host does through
# host/simulator. Natively it links the module's code (and NATIVE_SOURCES, for
# tests that look at internal state); in the cross build it loads the real
# <module>.gau under Wine, with our FSSound.dll beside it.
function(add_module_test name)
  cmake_parse_arguments(T "" "MODULE" "SOURCES;NATIVE_SOURCES" ${ARGN})
  set(under_test ${PROJECT_SOURCE_DIR}/host/simulator/module_under_test.cpp)
  if(WIN32)
    add_executable(${name} ${T_SOURCES} ${under_test})
    target_compile_definitions(${name} PRIVATE
      $<TARGET_PROPERTY:${T_MODULE},INTERFACE_COMPILE_DEFINITIONS>
      GAUGE_MODULE_PATH="Z:${GAUGE_OUTPUT_DIR}/${T_MODULE}.gau")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE sim_host sound_stand_in gtest_main)
    add_dependencies(${name} ${T_MODULE} FSSound)
    add_test(NAME ${name} COMMAND ${name})
    wine_test(${name})
  else()
    add_executable(${name} ${T_SOURCES} ${T_NATIVE_SOURCES} ${under_test})
    target_link_libraries(${name} PRIVATE ${T_MODULE} sim_host sound_stand_in gtest_main)
    add_test(NAME ${name} COMMAND ${name})
  endif()
endfunction()
