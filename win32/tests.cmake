# The Win32 modules' test programs (tests/win32/test_*.cpp), one executable each, no Qt.
# Included by the standalone cross build and, on Windows, by the main build's tests.
file(GLOB vellumar_win32_tests CONFIGURE_DEPENDS ${VELLUMAR_SRC_DIR}/../tests/win32/test_*.cpp)
foreach(src IN LISTS vellumar_win32_tests)
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE vellumar_win32)
  # Console programs (their output is the report); they can still show windows.
  add_test(NAME win32/${name} COMMAND ${name})
  set_tests_properties(win32/${name} PROPERTIES TIMEOUT 180)
endforeach()

# The system's ANSI code page as 936: Wine derives it from the Unix locale (installed or not).
# Under that locale the round trip must really run, so a skip counts as a failure there.
if(CMAKE_CROSSCOMPILING)
  add_test(NAME win32/test_codepage_936 COMMAND test_codepage GbkRoundTripThroughSystemCodePage)
  set_tests_properties(win32/test_codepage_936 PROPERTIES TIMEOUT 180
    ENVIRONMENT "LC_ALL=zh_CN.UTF-8;LANG=zh_CN.UTF-8" FAIL_REGULAR_EXPRESSION "SKIP|FAIL")
endif()
