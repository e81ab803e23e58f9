# The fuzz build's check, before anything is built: clang links a libFuzzer
# program with AddressSanitizer and UBSan. Debian ships clang's libFuzzer and
# sanitizer runtimes in a package of their own, libclang-rt-N-dev, that clang
# only recommends; without it the link fails deep in the build with the
# linker's "cannot find libclang_rt.fuzzer-x86_64.a". The result is not kept
# when it fails, so the next configuration tries again once it is installed.
include(CheckCXXSourceCompiles)

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR " the fuzz build needs clang, not ${CMAKE_CXX_COMPILER_ID} (${CMAKE_CXX_COMPILER}); on Debian, as root: apt-get install clang")
endif()

string(REGEX MATCH "^[0-9]+" clang_major "${CMAKE_CXX_COMPILER_VERSION}")
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address,undefined")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("
#include <cstddef>
#include <cstdint>
extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
" VANTOR_FUZZER_LINKS)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
unset(CMAKE_REQUIRED_QUIET)

if(NOT VANTOR_FUZZER_LINKS)
  unset(VANTOR_FUZZER_LINKS CACHE)
  message(FATAL_ERROR " clang ${CMAKE_CXX_COMPILER_VERSION} cannot link a libFuzzer program with the sanitizers: its runtimes (libclang_rt.fuzzer, libclang_rt.asan, ...) are missing; on Debian they are the package libclang-rt-${clang_major}-dev (as root: apt-get install libclang-rt-${clang_major}-dev)")
endif()
