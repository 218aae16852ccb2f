# What Debian's cross toolchains share, for the toolchain files beside
# this one: each sets nibunhou_cross_triplet and the processor, then
# includes this. Linked statically, so the machine that runs the tests
# needs none of the target's libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${nibunhou_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${nibunhou_cross_triplet}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${nibunhou_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
