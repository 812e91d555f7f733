# Where the libraries built from source are kept between runs: outside any clone, so
# that a second clone, or CI's next run on the same machine, builds none of them again.
# Each is kept by its name, its version and a digest of how it is built (its options, the
# compiler and toolchain file it is built with), so that a change to any of them builds it
# anew beside the old. Deleting the folder only costs the time to build them again.
# Sourced by the scripts that build libraries; not run.
#   DISCTRAIL_CACHE        the folder; by default $XDG_CACHE_HOME/disctrail, or
#                          ~/.cache/disctrail
#   cached_prefix NAME VERSION WHAT...
#                          prints where NAME at VERSION, built as WHAT says (its options,
#                          and the files it is built with), is kept
#   build_once PREFIX COMMAND...
#                          runs COMMAND to build into PREFIX unless a build there has
#                          finished, one build of a prefix at a time however many scripts
#                          ask for it, and marks it finished when COMMAND succeeds
# shellcheck shell=bash

library_cache=${DISCTRAIL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/disctrail}
mkdir -p "$library_cache/libraries"

cached_prefix() {
  local name=$1 version=$2 part digest
  shift 2
  digest=$(for part in "$@"; do
             if [ -f "$part" ]; then sha256sum <"$part"; else printf '%s\n' "$part"; fi
           done | sha256sum | cut -c1-12)
  echo "$library_cache/libraries/$name-$version-$digest"
}

build_once() {
  local prefix=$1 lock
  shift
  [ -e "$prefix/.built" ] && return 0
  # Waits for a build of the same prefix in another script, then looks again.
  exec {lock}>"$prefix.lock"
  flock "$lock"
  if [ ! -e "$prefix/.built" ]; then
    rm -rf "$prefix"
    "$@"
    date >"$prefix/.built"
  fi
  exec {lock}>&-
}
