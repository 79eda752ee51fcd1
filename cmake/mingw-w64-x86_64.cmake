# Cross-compiling for 64-bit Windows with MinGW-w64 (its POSIX thread model,
# which std::thread and std::mutex need). The test programs run under the
# emulator, so CTest and test discovery work from the build host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${OV_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${OV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
