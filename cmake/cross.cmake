# Cross-building for another Debian architecture with Debian's cross compiler,
# e.g. -DCMAKE_TOOLCHAIN_FILE=cmake/cross.cmake -DKELMORA_ARCH=armhf
# (arm64, armhf, i386, s390x, ...). The target's libraries are those installed
# beside the native ones (multiarch) or, with -DKELMORA_SYSROOT=DIR, those
# unpacked from the target's own packages into DIR. The tests run under
# qemu-user, or directly where this processor runs the target's programs
# (i386 on x86-64, unless -DKELMORA_QEMU=ON says that this machine's kernel
# does not). tools/cross sets all this up.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELMORA_ARCH KELMORA_SYSROOT KELMORA_QEMU)
if(NOT KELMORA_ARCH)
  message(FATAL_ERROR "cmake/cross.cmake builds for the Debian architecture given as -DKELMORA_ARCH=...")
endif()
function(kelmora_arch_value variable result)
  execute_process(COMMAND dpkg-architecture -a ${KELMORA_ARCH} -q ${variable}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT value)
    message(FATAL_ERROR "dpkg-architecture does not know the architecture '${KELMORA_ARCH}'")
  endif()
  set(${result} ${value} PARENT_SCOPE)
endfunction()
kelmora_arch_value(DEB_HOST_GNU_TYPE triplet)      # the compiler's prefix: i686-linux-gnu
kelmora_arch_value(DEB_HOST_MULTIARCH multiarch)   # the libraries' directory: i386-linux-gnu
kelmora_arch_value(DEB_HOST_GNU_CPU cpu)           # i686, arm, aarch64, s390x
kelmora_arch_value(DEB_BUILD_ARCH build_arch)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KELMORA_ARCH})

# Where the target's libraries and headers are found: first under the
# sysroot, if there is one, and under the cross compiler's /usr/<triplet>;
# then in this machine's directories under the target's multiarch name
# (/usr/lib/<multiarch>, /usr/include/<multiarch>), where Debian installs
# another architecture's packages, and in /usr/include, whose headers every
# architecture shares. This machine's own multiarch directories
# (/usr/lib/x86_64-linux-gnu) are not searched: CMake looks under the
# multiarch name given below. Programs run while building are this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} /usr/lib/${multiarch})
if(KELMORA_SYSROOT)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KELMORA_SYSROOT})
  # The libraries' own dependencies are found there as well when linking.
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
         " -Wl,-rpath-link,${KELMORA_SYSROOT}/usr/lib/${multiarch} -Wl,-rpath-link,${KELMORA_SYSROOT}/lib/${multiarch}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# i386 programs run on an x86-64 kernel as they are, where it runs 32-bit
# programs at all; the others under qemu, with the target's C library (from
# the sysroot, or the cross compiler's).
if(KELMORA_QEMU OR NOT (build_arch STREQUAL "amd64" AND KELMORA_ARCH STREQUAL "i386"))
  if(cpu MATCHES "^i.86$")
    set(cpu i386)
  endif()
  if(KELMORA_SYSROOT)
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${cpu} -L ${KELMORA_SYSROOT})
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${cpu} -L /usr/${triplet})
  endif()
endif()
