# Helpers that give every module the same shape: a static library from the directory's *.cpp,
# a test program from its *_test.cpp, and programs landing in <build>/bin.

# gav_library(NAME [DEPS lib...]): the library of the current directory.
function(gav_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  gav_tests(${name})
endfunction()

# gav_tests(LIB [DEPS lib...]): one test program from the directory's *_test.cpp, if any.
function(gav_tests lib)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  if(NOT GAV_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${lib}_test ${tests})
  set_target_properties(${lib}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${lib}_test PRIVATE ${lib} ${A_DEPS} gavtest)
  target_compile_definitions(${lib}_test PRIVATE GAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             GAV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${lib}_test DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "GAVHOME=${CMAKE_SOURCE_DIR}/share")
endfunction()

# gav_program(NAME [DEPS lib...]): a program from main.cpp of the current directory.
function(gav_program name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()
