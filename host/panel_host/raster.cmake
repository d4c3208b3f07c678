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
