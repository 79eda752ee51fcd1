# The Windows DLL: OVTradeAPI.dll with two import libraries, one for each
# way applications are built.
#  - libOVTradeAPI.dll.a, made by the linker, for MinGW;
#  - OVTradeAPI.lib, for Microsoft's toolchain, which names the factory as its
#    own compiler mangles it.
# The exports are those of the Linux library (the members, virtual tables
# and type information of the four interface classes) and the factory once
# more under its Microsoft name. An application built with Microsoft's
# compiler calls only the factory and then the interfaces' virtual
# operations, whose layout both compilers share (no operation is overloaded
# or returns a record).
set_target_properties(OVTradeAPI PROPERTIES PREFIX "" IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")
set(OV_DEF ${CMAKE_CURRENT_BINARY_DIR}/OVTradeAPI.def)
set(OV_ALIAS_DEF ${PROJECT_SOURCE_DIR}/src/trading/exports_msvc.def)
add_custom_command(OUTPUT ${OV_DEF}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DARCHIVE=$<TARGET_FILE:ov_trading> -DALIAS=${OV_ALIAS_DEF}
          -DOUT=${OV_DEF} -P ${PROJECT_SOURCE_DIR}/cmake/windows_exports.cmake
  DEPENDS ov_trading ${OV_ALIAS_DEF} ${PROJECT_SOURCE_DIR}/cmake/windows_exports.cmake
  COMMENT "Exports of OVTradeAPI.dll"
  VERBATIM)
target_sources(OVTradeAPI PRIVATE ${OV_DEF})
find_program(OV_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15 llvm-dlltool-16)
if(NOT OV_DLLTOOL)
  message(FATAL_ERROR "llvm-dlltool was not found (Debian: llvm); it makes OVTradeAPI.lib")
endif()
add_custom_command(TARGET OVTradeAPI POST_BUILD
  COMMAND ${OV_DLLTOOL} -m i386:x86-64 -d ${OV_ALIAS_DEF} -D OVTradeAPI.dll -l $<TARGET_FILE_DIR:OVTradeAPI>/OVTradeAPI.lib
  COMMENT "Import library for Microsoft's toolchain: OVTradeAPI.lib"
  VERBATIM)
