# The toolkit-free Win32 platform modules (plain Win32 API and the C++ standard library).
# Included by src/CMakeLists.txt on Windows and by the standalone cross build in this folder.
# VELLUMAR_SRC_DIR is the src/ folder.
add_library(vellumar_win32 STATIC
  ${VELLUMAR_SRC_DIR}/services/boxplacement.cpp
  ${VELLUMAR_SRC_DIR}/services/boxplacement.h
  ${VELLUMAR_SRC_DIR}/services/win32/win32_codepage.cpp
  ${VELLUMAR_SRC_DIR}/services/win32/win32_codepage.h
  ${VELLUMAR_SRC_DIR}/services/win32/win32_msgboxex.cpp
  ${VELLUMAR_SRC_DIR}/services/win32/win32_msgboxex.h
  ${VELLUMAR_SRC_DIR}/services/win32/win32_shellops.cpp
  ${VELLUMAR_SRC_DIR}/services/win32/win32_shellops.h
  ${VELLUMAR_SRC_DIR}/shell/win32/win32_ddeclose.cpp
  ${VELLUMAR_SRC_DIR}/shell/win32/win32_ddeclose.h)
target_include_directories(vellumar_win32 PUBLIC ${VELLUMAR_SRC_DIR})
target_compile_definitions(vellumar_win32 PUBLIC UNICODE _UNICODE NOMINMAX PRIVATE WIN32_LEAN_AND_MEAN)
target_link_libraries(vellumar_win32 PUBLIC user32 shell32 ole32 uuid)
