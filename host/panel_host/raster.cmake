# The drawing core of gauge pictures and its tests, in both builds: platform
# neutral, so the native build tests it with the sanitizers.
set(PANEL_RASTER_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(panel_raster STATIC
  ${PANEL_RASTER_DIR}/raster.cpp ${PANEL_RASTER_DIR}/plot.cpp
  ${PANEL_RASTER_DIR}/plot_font.cpp ${PANEL_RASTER_DIR}/png.cpp)
target_include_directories(panel_raster PUBLIC ${PROJECT_SOURCE_DIR})
# Debian's header-only stb (libstb-dev); only its folder, not all of /usr/include.
target_include_directories(panel_raster SYSTEM PUBLIC /usr/include/stb)

add_executable(raster_test ${PANEL_RASTER_DIR}/tests/raster_test.cpp)
target_link_libraries(raster_test PRIVATE panel_raster gtest_main)
set_target_properties(raster_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOST_OUTPUT_DIR})
if(WIN32)
  target_link_options(raster_test PRIVATE -static)
  target_compile_definitions(raster_test PRIVATE
    SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}" OUTPUT_DIR="Z:${CMAKE_BINARY_DIR}/pictures")
else()
  target_compile_definitions(raster_test PRIVATE
    SOURCE_DIR="${PROJECT_SOURCE_DIR}" OUTPUT_DIR="${CMAKE_BINARY_DIR}/pictures")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/pictures)
add_test(NAME raster_test COMMAND raster_test)
if(WIN32)
  wine_test(raster_test)
endif()

# Windows: the pictures of real modules and the panel window.
if(WIN32)
  add_library(panel_render STATIC ${PANEL_RASTER_DIR}/render.cpp ${PANEL_RASTER_DIR}/window.cpp)
  target_link_libraries(panel_render PUBLIC panel_raster test_host gdi32 user32)

  if(EXISTS ${PROJECT_SOURCE_DIR}/apu/CMakeLists.txt AND NOT apu IN_LIST SKIP_DIRS
     AND EXISTS ${PROJECT_SOURCE_DIR}/clock/CMakeLists.txt AND NOT clock IN_LIST SKIP_DIRS)
    add_executable(render_test ${PANEL_RASTER_DIR}/tests/render_test.cpp)
    target_link_libraries(render_test PRIVATE panel_render sound_double gtest_main)
    target_link_options(render_test PRIVATE -static)
    target_compile_definitions(render_test PRIVATE
      GAUGES_DIR="Z:${GAUGE_OUTPUT_DIR}" PICTURES_DIR="Z:${CMAKE_BINARY_DIR}/pictures")
    set_target_properties(render_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOST_OUTPUT_DIR})
    add_dependencies(render_test ZK8_N1_APU Karvo_Clock FSSound)
    add_test(NAME render_test COMMAND render_test)
    wine_test(render_test)
  endif()

  # The window under Xvfb, in a prefix of its own with the X11 driver; the
  # other tests keep the null driver.
  add_executable(window_probe ${PANEL_RASTER_DIR}/window_probe.cpp)
  target_link_libraries(window_probe PRIVATE panel_render sound_double)
  target_link_options(window_probe PRIVATE -static)
  set_target_properties(window_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOST_OUTPUT_DIR})
  add_dependencies(window_probe FSSound)
  set(WINDOW_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-x11)
  add_test(NAME window_prefix
    COMMAND ${PANEL_RASTER_DIR}/window_prefix_init.sh ${WINDOW_WINE_PREFIX})
  set_tests_properties(window_prefix PROPERTIES FIXTURES_SETUP window_wine TIMEOUT 600)
  if(EXISTS ${PROJECT_SOURCE_DIR}/apu/CMakeLists.txt AND NOT apu IN_LIST SKIP_DIRS)
    add_dependencies(window_probe ZK8_N1_APU)
    # window_probe: MainSwitch 30 x 96 at (20, 20), ZabornikLamp 126 x 60 at (80, 38).
    add_test(NAME panel_window
      COMMAND ${PANEL_RASTER_DIR}/window_test.sh ${WINDOW_WINE_PREFIX} ${CMAKE_BINARY_DIR}/pictures/window
              230x136 30x96+20+20 126x60+80+38 35,40 5,5,3A4048
              -- $<TARGET_FILE:window_probe> "Z:${GAUGE_OUTPUT_DIR}/ZK8_N1_APU.gau")
    # One at a time: the window tests share the prefix and so its server.
    set_tests_properties(panel_window PROPERTIES FIXTURES_REQUIRED window_wine TIMEOUT 240
                         RESOURCE_LOCK wineprefix_x11)
    # panel_host --window on the APU panel file: MainSwitch 20 x 64 at
    # (228, 100), ZabornikLamp 63 x 30 at (419, 12), background 46,52,56.
    if(EXISTS ${PROJECT_SOURCE_DIR}/panels/apu_panel.cfg AND NOT host/panel_host IN_LIST SKIP_DIRS
       AND NOT clock IN_LIST SKIP_DIRS AND NOT eventsound IN_LIST SKIP_DIRS)
      add_test(NAME panel_host_window
        COMMAND ${PANEL_RASTER_DIR}/window_test.sh ${WINDOW_WINE_PREFIX} ${CMAKE_BINARY_DIR}/pictures/panel_host_window
                720x270 20x64+228+100 63x30+419+12 238,112 215,90,2E3438
                -- $<TARGET_FILE:panel_host> --panel "Z:${PROJECT_SOURCE_DIR}/panels/apu_panel.cfg"
                   --gauges "Z:${GAUGE_OUTPUT_DIR}" --window --out "Z:${CMAKE_BINARY_DIR}/pictures/panel_host_window/out")
      set_tests_properties(panel_host_window PROPERTIES FIXTURES_REQUIRED window_wine TIMEOUT 240
                           RESOURCE_LOCK wineprefix_x11)
    endif()
  endif()
endif()
