# cmake --install: the library, the public headers under include/OVTradeAPI,
# a CMake package (find_package(OVTradeAPI), target OVTradeAPI::OVTradeAPI)
# and a pkg-config file. On Windows the DLL goes to bin, both import
# libraries to lib.
include(CMakePackageConfigHelpers)
set(OV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OVTradeAPI)

install(TARGETS OVTradeAPI EXPORT OVTradeAPITargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/api/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OVTradeAPI
        FILES_MATCHING PATTERN "*.h")
install(EXPORT OVTradeAPITargets NAMESPACE OVTradeAPI:: DESTINATION ${OV_CMAKE_DIR})
if(WIN32)
  install(FILES $<TARGET_FILE_DIR:OVTradeAPI>/OVTradeAPI.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OVTradeAPIConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/OVTradeAPIConfig.cmake INSTALL_DESTINATION ${OV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OVTradeAPIConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OVTradeAPIConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/OVTradeAPIConfigVersion.cmake DESTINATION ${OV_CMAKE_DIR})

# pkg-config: the paths are relative to the file's own place, so that an
# installed tree can be moved.
file(RELATIVE_PATH OV_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" OV_PC_TO_PREFIX "${OV_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/OVTradeAPI.pc.in ${CMAKE_CURRENT_BINARY_DIR}/OVTradeAPI.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OVTradeAPI.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
