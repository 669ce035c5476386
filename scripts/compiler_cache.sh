# Sourced by the build scripts: compiles through ccache when it is installed, with paths taken
# from the top of the tree, so that a second checkout (a fresh clone, a worktree) reuses what
# another one compiled.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  CCACHE_BASEDIR=$(pwd -P)
  export CCACHE_BASEDIR
fi
