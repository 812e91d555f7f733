# Debian's own source packages, fetched through apt with a state of its own: source lists
# derived from the machine's (each deb entry, also as deb-src), and lists and a cache kept
# apart, so that the machine's apt configuration and state stay as they were. Sourced by
# the scripts that build a library from Debian's source; not run.
#   debian_sources DIR [SUITE]        the sources, kept in DIR; for SUITE (trixie, say) in
#                                     place of this machine's release, where one is given
#   debian_source_version PACKAGE     the newest version the sources offer, as apt-get source takes
#   debian_source_unpack PACKAGE VERSION DIR
#                                     the source unpacked in DIR, Debian's patches applied
# shellcheck shell=bash

debian_sources() {
  source_dir=$1
  source_suite=${2:-}
  source_apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$source_dir/sources"
                      -o Dir::State::Lists="$source_dir/lists" -o Dir::Cache="$source_dir/cache"
                      -o APT::Sandbox::User="$(id -un)")
}

# The machine's release named in a suite (bookworm, bookworm-updates, bookworm-security)
# becomes SUITE's, on the lines that name suites: Suites: in deb822 lists, every line in
# one-line ones.
debian_source_rename() {
  local release
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ -z "$source_suite" ] || [ -z "$release" ]; then
    cat
  else
    sed "${1:-}s/\\b$release\\b/$source_suite/g"
  fi
}

# Read when first needed, and again once a day: a library is built once per version, and
# the lists say which version Debian ships now. One script at a time reads them.
debian_source_lists() {
  [ -n "$(find "$source_dir/lists/.updated" -mmin -1440 2>/dev/null)" ] && return
  local list lock
  mkdir -p "$(dirname "$source_dir")"
  exec {lock}>"$source_dir.lock"
  flock "$lock"
  if [ -z "$(find "$source_dir/lists/.updated" -mmin -1440 2>/dev/null)" ]; then
    rm -rf "$source_dir" && mkdir -p "$source_dir/sources" "$source_dir/lists/partial" "$source_dir/cache/archives/partial"
    for list in /etc/apt/sources.list.d/*.sources; do
      [ -e "$list" ] || continue
      sed 's/^Types:.*/Types: deb-src/' "$list" | debian_source_rename '/^Suites:/' >"$source_dir/sources/$(basename "$list")"
    done
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -e "$list" ] || continue
      sed -n 's/^deb[[:space:]]/deb-src /p' "$list" | debian_source_rename >"$source_dir/sources/$(basename "$list").list"
    done
    echo "$(basename "$0"): reading the list of Debian's source packages${source_suite:+ ($source_suite)}" >&2
    apt-get "${source_apt_options[@]}" update -q >/dev/null
    date >"$source_dir/lists/.updated"
  fi
  exec {lock}>&-
}

debian_source_version() {
  debian_source_lists
  local version newest=
  for version in $(apt-cache "${source_apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p'); do
    if [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest"; then
      newest=$version
    fi
  done
  echo "$newest"
}

debian_source_unpack() {
  echo "$(basename "$0"): fetching Debian's source of $1 $2" >&2
  rm -rf "$3" && mkdir -p "$3"
  (cd "$3" && apt-get "${source_apt_options[@]}" source -q "$1=$2" >/dev/null)
}
