# Native build: 32-bit Linux, so that records have the target's word layout.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "The native build is 32-bit: configure with the 'native' preset (-m32).")
endif()

option(GAUGES_SANITIZE "Build the native tests with AddressSanitizer and UBSan" ON)
if(GAUGES_SANITIZE)
  # GCC leaves float-cast-overflow out of "undefined": a double-to-integer
  # cast of NaN or of a value out of range is the UB these modules must avoid.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

set(GAUGE_COMPILE_OPTIONS -fno-exceptions -fno-rtti)

# GoogleTest from the Debian source package, built here for -m32.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
