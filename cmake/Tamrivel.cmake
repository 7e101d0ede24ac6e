# Shared build helpers.

# Warning flags for every target of ours (not for third-party code).
function(tamrivel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
    # GCC 12 reports std::optional<QString> copies as maybe-uninitialized at -O2 (false positives).
    -Wno-maybe-uninitialized)
  if(TAMRIVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A GoogleTest program with the shared Qt test main and a ctest label
# (unit, screen or e2e).
#   tamrivel_test(NAME name LABEL unit SOURCES ... LIBS ... [ENV k=v ...] [TIMEOUT s])
function(tamrivel_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE tamrivel_test_harness ${T_LIBS})
  tamrivel_warnings(${T_NAME})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-bin)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMRIVEL_BUILD_DIR=${CMAKE_BINARY_DIR};TAMRIVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};${T_ENV}")
  if(NOT T_LABEL STREQUAL "e2e")
    tamrivel_unit_program(${T_NAME})
  endif()
endfunction()

# Names a program that unit or screen tests run, for the target unit_and_screen_tests
# (what the sanitiser build builds). tamrivel_test does it for its own programs; a test
# added with add_test names its program here.
function(tamrivel_unit_program target)
  set_property(GLOBAL APPEND PROPERTY TAMRIVEL_UNIT_PROGRAMS ${target})
endfunction()
