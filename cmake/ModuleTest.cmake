# add_module_test(<name> MODULE <module> SOURCES <files...> [NATIVE_SOURCES <files...>]
#                 [SCRIPT <module's .rc>])
#
# One GoogleTest program that drives a module as the host does through
# host/simulator. Natively it links the module's code (and NATIVE_SOURCES, for
# tests that look at internal state); in the cross build it loads the real
# <module>.gau under Wine, with our FSSound.dll beside it.
# SCRIPT: natively, which builds no resources, the program also checks the
# module's resource script against its records (tests/module_script_test.cpp);
# under Wine the built resources are read instead.
function(add_module_test name)
  cmake_parse_arguments(T "" "MODULE;SCRIPT" "SOURCES;NATIVE_SOURCES" ${ARGN})
  set(under_test ${PROJECT_SOURCE_DIR}/host/simulator/module_under_test.cpp)
  if(WIN32)
    add_executable(${name} ${T_SOURCES} ${under_test})
    target_compile_definitions(${name} PRIVATE
      $<TARGET_PROPERTY:${T_MODULE},INTERFACE_COMPILE_DEFINITIONS>
      GAUGE_MODULE_PATH="${PROGRAM_GAUGE_DIR}/${T_MODULE}.gau")
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE sim_host sound_stand_in gtest_main)
    add_dependencies(${name} ${T_MODULE} FSSound)
    add_test(NAME ${name} COMMAND ${name})
    wine_test(${name})
  else()
    add_executable(${name} ${T_SOURCES} ${T_NATIVE_SOURCES} ${under_test})
    target_link_libraries(${name} PRIVATE ${T_MODULE} sim_host sound_stand_in gtest_main)
    if(T_SCRIPT)
      target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/module_script_test.cpp)
      target_compile_definitions(${name} PRIVATE
        MODULE_NAME="${T_MODULE}"
        MODULE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT}"
        MODULE_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        PROJECT_DIR="${PROJECT_SOURCE_DIR}")
    endif()
    add_test(NAME ${name} COMMAND ${name})
  endif()
endfunction()
