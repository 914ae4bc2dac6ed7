# Helpers that give every module the same shape: a static library from the directory's *.cpp,
# a test program from its *_test.cpp, and programs landing in <build>/bin.

# gav_library(NAME [DEPS lib...] [NO_TESTS]): the library of the current directory. NO_TESTS
# leaves the directory's *_test.cpp to another test program (the end-to-end tests of tests/).
function(gav_library name)
  cmake_parse_arguments(A "NO_TESTS" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(NOT A_NO_TESTS)
    gav_tests(${name})
  endif()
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

# gav_e2e_test(NAME [SOURCES file...] [SUPPORT file...] [LIBS lib...] [PROGRAMS program...]
#              [TIMEOUT seconds]):
# an end-to-end test program in <build>/tests from SOURCES (default: every *_test.cpp of the
# directory) and the SUPPORT files beside them, linked with the runner and workspace of tests/e2e, the test support and LIBS, and
# built after gavexec and the PROGRAMS it runs from <build>/bin. Each of its tests is a ctest
# case with GAVHOME set to share/ (and the TIMEOUT, when given).
function(gav_e2e_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;SUPPORT;LIBS;PROGRAMS" ${ARGN})
  if(NOT GAV_TESTS)
    return()
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  list(TRANSFORM A_SUPPORT PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_executable(${name} ${A_SOURCES} ${A_SUPPORT})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE e2erun ${A_LIBS} gvbase gavtest)
  target_compile_definitions(${name} PRIVATE GAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             GAV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} gavexec)
  foreach(program IN LISTS A_PROGRAMS)
    add_dependencies(${name} ${program})
  endforeach()
  set(props ENVIRONMENT "GAVHOME=${CMAKE_SOURCE_DIR}/share")
  if(A_TIMEOUT)
    list(APPEND props TIMEOUT ${A_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()
