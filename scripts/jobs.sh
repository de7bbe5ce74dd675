# Sourced by the build scripts: how many compile and test jobs to run at once.
# VELLUMAR_JOBS wins, then CMake's own CMAKE_BUILD_PARALLEL_LEVEL, then every processor.
jobs=${VELLUMAR_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
