# Sourced by the build scripts: how many jobs a build or a test run starts at once. OX_JOBS,
# else CMake's own CMAKE_BUILD_PARALLEL_LEVEL, else one per core.
jobs=${OX_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
case $jobs in
  '' | *[!0-9]* | 0) echo "OX_JOBS must be a whole number of jobs, not '$jobs'" >&2; exit 2 ;;
esac
