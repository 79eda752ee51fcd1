# LZO for the Windows build: miniLZO (LZO1X-1 and its safe decompressor),
# compiled from the source that Debian's liblzo2-dev ships, behind the same
# <lzo/lzo1x.h> that the transport includes on Linux.
find_path(OV_MINILZO_DIR minilzo.c PATHS /usr/share/lzo/minilzo NO_CMAKE_FIND_ROOT_PATH)
if(NOT OV_MINILZO_DIR)
  message(FATAL_ERROR "the miniLZO source was not found (Debian: liblzo2-dev)")
endif()
set(OV_LZO_SHIM ${CMAKE_BINARY_DIR}/lzo_shim)
file(WRITE ${OV_LZO_SHIM}/lzo/lzo1x.h "#include \"minilzo.h\"\n")
add_library(ov_minilzo STATIC ${OV_MINILZO_DIR}/minilzo.c)
target_include_directories(ov_minilzo SYSTEM PUBLIC ${OV_MINILZO_DIR} ${OV_LZO_SHIM})
target_compile_options(ov_minilzo PRIVATE -w -Wno-error)
set_target_properties(ov_minilzo PROPERTIES POSITION_INDEPENDENT_CODE ON)
set(LZO_INCLUDE_DIR ${OV_MINILZO_DIR} ${OV_LZO_SHIM})
set(LZO_LIBRARY ov_minilzo)
