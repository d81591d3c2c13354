# cpack -G DEB: the library with its window plugin, its development files,
# and the Velquist service, each a Debian package whose dependencies
# dpkg-shlibdeps finds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvalden)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvalden developers <korvalden@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Client library for the gateway nodes of a TETRA radio network")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev service)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The service's own library is found in the build; the service package names
# the library's package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})

set(korvalden_runtime_package libkorvaldenapi${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${korvalden_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "libKorvaldenApi and its window plugin")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkorvaldenapi-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${korvalden_runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "Headers, pkg-config file and CMake package of libKorvaldenApi")

set(CPACK_DEBIAN_SERVICE_PACKAGE_NAME velquist)
set(CPACK_DEBIAN_SERVICE_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVICE_PACKAGE_DEPENDS "${korvalden_runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_SERVICE_DESCRIPTION "Velquist: stores the library's SDS texts and LIP location reports in SQLite")

include(CPack)
