#!/usr/bin/env bash
# The run command, the build and the install as a user of another Linux meets them. Each
# case runs in a mount namespace of its own with the os-release of another system
# (tests/os-release/: Fedora, Arch, openSUSE, an Arch derivative, and Gentoo, which the
# scripts do not know), Debian's dpkg and apt hidden (apt alone as on Arch, which packages
# dpkg), and Debian's SDL2 development files hidden, sdl2-compat's over SDL 3
# (scripts/newer-sdl.sh) in /usr/local in their place. It checks that a build that
# succeeds says nothing, so that with no display the run is its one line and status 1;
# that a missing package brings the system's own install command, or the generic list;
# that a missing Ninja is named as such; that a missing header brings the compiler's
# error; that a compiler named in CXX is the one tried on an existing build; and that
# `cmake --install` into a prefix gives bin/disctrail, a menu entry whose TryExec finds
# it, and a manifest that removes it all again. It builds in copies of the tree.
# As root, for the mounts.
set -euo pipefail
cd "$(dirname "$0")/.."

# Inside the namespace: the layers that hide files over /usr, the os-release, dpkg's
# database empty (as where dpkg is packaged but installs nothing of Debian's), the SDL2
# development files in /usr/local where a prefix is given, then the command.
if [ "${1:-}" = --inside ]; then
  layers=$2 release=$3 sdl=$4
  shift 4
  mount -t overlay overlay -o "lowerdir=$layers:/usr" /usr
  mount --bind "$release" /etc/os-release
  mount -t tmpfs tmpfs /var/lib/dpkg && : >/var/lib/dpkg/status
  if [ -n "$sdl" ]; then
    mount --bind "$sdl/include" /usr/local/include
    mount --bind "$sdl/lib" /usr/local/lib
  fi
  exec "$@"
fi

scripts/ensure-packages.sh run
sdl_path=$(scripts/newer-sdl.sh sdl2-compat)
compat=${sdl_path%%:*}
compat=${compat%/lib}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "test-other-linux.sh: FAILED: $*"; failed=1; }

# Layers of whiteouts over /usr, each hiding the files of a Debian package (dpkg's list of
# them) or the one file its path names; directories stay, other packages' files being in
# them too. Made once each, in $work/hide/NAME.
hiding() { echo "$work/hide/${1//\//_}"; }
declare -A real_directory=()
for item in dpkg apt libsdl2-dev libxrandr-dev ninja-build /usr/include/X11/Xatom.h; do
  layer=$(hiding "$item")
  mkdir -p "$layer"
  # The machine's own architecture's files: arm64's build of a library may be installed beside them.
  if [[ $item == /* ]]; then echo "$item"; else dpkg-query -L "$item:$(dpkg --print-architecture)"; fi >"$layer.list"
  while IFS= read -r path; do
    [ -f "$path" ] || [ -L "$path" ] || continue
    directory=${path%/*} && directory=${directory:-/}
    [ -n "${real_directory[$directory]:-}" ] || real_directory[$directory]=$(realpath "$directory")  # /bin is /usr/bin
    path=${real_directory[$directory]}/${path##*/}
    [[ $path == /usr/* ]] || continue
    relative=${path#/usr/}
    [ -d "$layer/${relative%/*}" ] || mkdir -p "$layer/${relative%/*}"
    mknod "$layer/$relative" c 0 0
  done <"$layer.list"
done

# Runs what follows in a namespace as on the system of os-release fixture $1, with what
# $2 names hidden, sdl2-compat in /usr/local where $3 is "compat", and no display; its
# output in $work/out and $work/err, its status in $status.
status=0
as() {
  local release=$PWD/tests/os-release/$1 layers=() item sdl=
  for item in $2; do layers+=("$(hiding "$item")"); done
  [ "$3" = compat ] && sdl=$compat
  shift 3
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$sdl_path" \
    unshare --mount --fork "$0" --inside "$(IFS=:; echo "${layers[*]}")" "$release" "$sdl" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
}
# What the case printed, for a failure's message.
said() { sed 's/^/    /' "$work/out" "$work/err" | tail -n 40; }
no_debian="dpkg apt libsdl2-dev"

# A build that succeeds says nothing: with no display, the run command's output is the
# program's one line. The tree is built on the first.
scripts/copy-tree.sh "$work/tree"
while IFS='|' read -r system hide; do
  as "$system" "$hide" compat "$work/tree/scripts/run.sh"
  if [ "$status" -ne 1 ] || [ -s "$work/out" ] || [ "$(wc -l <"$work/err")" -ne 1 ] ||
     ! grep -q '^disctrail: cannot open a display: ' "$work/err"; then
    fail "$system, $hide hidden: with no display, not status 1 and the one line (status $status):"
    said
  fi
done <<EOF
fedora|$no_debian
arch|apt libsdl2-dev
opensuse-tumbleweed|$no_debian
EOF

# Installed under a prefix: the program in bin/, the menu entry's TryExec finding it on
# a PATH that holds that bin/, and the manifest removing every file again (README's way).
prefix=$work/prefix
if cmake --install "$work/tree/build" --prefix "$prefix" >"$work/out" 2>"$work/err"; then
  try=$(sed -n 's/^TryExec=//p' "$prefix/share/applications/org.disctrail.disctrail.desktop")
  found=$(PATH="$prefix/bin:/usr/bin:/bin" command -v "$try" || true)
  [ "$found" = "$prefix/bin/disctrail" ] || fail "the menu entry's TryExec=$try finds '$found', not $prefix/bin/disctrail"
  xargs -d '\n' rm -f -- <"$work/tree/build/install_manifest.txt"
  left=$(find "$prefix" ! -type d)
  [ -z "$left" ] || fail "install_manifest.txt left behind: $left"
else
  fail "cmake --install:"
  said
fi

# A header gone from an existing build: the compiler's error reaches the user.
as fedora "$no_debian /usr/include/X11/Xatom.h" compat "$work/tree/scripts/run.sh"
if [ "$status" -ne 1 ] || ! grep -q 'X11/Xatom.h: No such file or directory' "$work/err"; then
  fail "a missing header: the compiler's error not shown (status $status):"
  said
fi

# CXX names another compiler than the one build/ was configured with: that one is tried.
as fedora "$no_debian" compat env CXX=/nonexistent/c++ "$work/tree/scripts/run.sh"
if [ "$status" -ne 1 ] || ! grep -q 'environment variable CXX' "$work/err"; then
  fail "CXX=/nonexistent/c++ on an existing build/ was not tried (status $status):"
  said
fi

# A package missing: the build stops and says why (CMake's words, or the Ninja it needs),
# and the system's command installs what the program needs; on a system not known, what
# each package provides.
scripts/copy-tree.sh "$work/bare"
while IFS='|' read -r system hide sdl reason expected; do
  as "$system" "$hide" "$sdl" "$work/bare/scripts/run.sh"
  if [ "$status" -ne 1 ] || ! grep -qF -- "$reason" "$work/err" || ! grep -qxE -- "$expected" "$work/err" ||
     grep -q 'select a different build tool' "$work/err"; then
    fail "$system, $hide hidden: not status 1, '$reason' and '$expected' (status $status):"
    said
  fi
done <<EOF
fedora|$no_debian||provided by "SDL2"|  sudo dnf install gcc-c\+\+ cmake ninja-build SDL2-devel libX11-devel libXrandr-devel wayland-devel wayland-protocols-devel libxkbcommon-devel libdecor-devel
arch|apt libsdl2-dev libxrandr-dev|compat|Could NOT find X11 (missing: Xrandr)|  sudo pacman -S --needed gcc cmake ninja sdl2-compat libx11 libxrandr wayland wayland-protocols libxkbcommon libdecor
opensuse-tumbleweed|$no_debian ninja-build|compat|run.sh: the build needs Ninja, and none is installed.|  sudo zypper install gcc-c\+\+ cmake ninja 'pkgconfig\(sdl2\)' libX11-devel libXrandr-devel wayland-devel wayland-protocols-devel libxkbcommon-devel libdecor-devel
endeavouros|$no_debian||provided by "SDL2"|  sudo pacman -S --needed gcc cmake ninja sdl2-compat libx11 libxrandr wayland wayland-protocols libxkbcommon libdecor
gentoo|$no_debian||provided by "SDL2"|  libsdl2-dev +SDL2 development files \(headers, library, CMake package\)
EOF

# A name not known for certain ("-" in the table) is said by what the package provides.
as fedora "$no_debian" "" bash -c 'source scripts/packages.sh
  package_names=("g++ gcc-c++ gcc gcc-c++" "libsdl2-dev - - -")
  name_packages g++ libsdl2-dev'
if ! grep -qx '  sudo dnf install gcc-c++' "$work/out" ||
   ! grep -qx '  and what provides SDL2 development files (headers, library, CMake package)' "$work/out"; then
  fail "a name not known for certain:"
  said
fi

[ "$failed" -eq 0 ] || exit 1
echo "test-other-linux.sh: passed"
