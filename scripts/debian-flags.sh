# Sourced: sets debian_flags to the CMake arguments that give a build Debian's hardening flags,
# as dpkg-buildflags gives them to a package build (FORTIFY, the stack protector, full RELRO
# with BIND_NOW; PIE is the compiler's default). CMake reads neither CPPFLAGS nor the
# environment of a build tree that exists already, so they are passed as cache settings.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
debian_flags=(
    "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    "-DCMAKE_SHARED_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    "-DCMAKE_MODULE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
)
unset DEB_BUILD_MAINT_OPTIONS
