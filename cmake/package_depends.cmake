# Read by cpack as it makes each package (CPACK_PROJECT_CONFIG_FILE), so the
# tools are looked for where the package is made, not where the build was
# configured. The Debian package's Depends line is worked out by
# dpkg-shlibdeps (package dpkg-dev), which CPack runs with `file`; without
# either the package keeps the fixed line of CMakeLists.txt, and says so.
# Only the PATH is searched: what is not on it is not there.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT DEFINED CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  find_program(CIFSUM_DPKG_SHLIBDEPS dpkg-shlibdeps NO_CACHE NO_CMAKE_SYSTEM_PATH)
  find_program(CIFSUM_FILE_COMMAND file NO_CACHE NO_CMAKE_SYSTEM_PATH)
  if(CIFSUM_DPKG_SHLIBDEPS AND CIFSUM_FILE_COMMAND)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  else()
    message(WARNING "cifsum: no dpkg-shlibdeps (package dpkg-dev) or no file (package file): "
                    "the package's Depends line is the fixed one of a g++ 12 build on Debian 12: "
                    "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
  endif()
endif()
