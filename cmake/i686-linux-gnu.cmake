# 32-bit x86 Linux with Debian's cross toolchain, run directly on an x86-64
# machine. Its doubles are x87 values (FLT_EVAL_METHOD 2): each double
# operation is carried in the x87 unit, which the program's arithmetic must
# not notice.
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
set(nibunhou_cross_triplet i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
