# The Debian packages each command needs: the one list the scripts install from
# (scripts/ensure-packages.sh COMMAND...), and the one CI's clean-machine check purges by;
# and the run command's packages as other systems name them, which it tells their users.
# Sourced, not run.
# shellcheck shell=bash disable=SC2034

# scripts/run.sh: the program alone: SDL2 and X for X's desktops, and for Wayland's own
# display the client library, the protocols' descriptions (with wayland-scanner, which
# libwayland-dev brings), xkbcommon and libdecor.
packages_run=(g++ cmake ninja-build libsdl2-dev libx11-dev libxrandr-dev libwayland-dev wayland-protocols libxkbcommon-dev
              libdecor-0-dev)
# The unit tests (libpng reads the icons' pixels).
packages_unit_tests=(libgtest-dev libmpfr-dev libpng-dev)
# The end-to-end tests: X servers, a window manager, weston for Wayland and Xwayland (with
# libdecor's plugin, which draws the title bar a test closes the window by), xrandr to
# arrange monitors, and the X extensions that drive them; and D-Bus as a desktop has it,
# dbus-x11's launcher and the accessibility bus among it, with a session bus of the tests'
# own.
packages_end_to_end=(xvfb xserver-xorg-core xserver-xorg-video-dummy openbox weston xwayland libdecor-0-plugin-1-cairo
                     x11-xserver-utils libxtst-dev libxres-dev libxfixes-dev dbus-daemon dbus-bin dbus-x11 at-spi2-core)
# scripts/test.sh, and the sanitizer, soak and Valgrind runs, which build the same tree.
packages_test=("${packages_run[@]}" "${packages_unit_tests[@]}" "${packages_end_to_end[@]}")
# scripts/test-compositors.sh: the test build, and the Wayland desktops people run, as the
# tests start them: sway (with swaybg for its desktop, grim to read its output back and
# wtype for a keyboard), KWin and mutter under a session bus of their own, weston, each
# with Xwayland.
packages_compositors=("${packages_test[@]}" sway grim wtype kwin-wayland mutter)
packages_valgrind=(valgrind)
# scripts/test-under-load.sh: the end-to-end tests with both cores kept busy.
packages_under_load=(stress-ng)
# scripts/benchmarks.sh: the micro-benchmarks and the whole program under Xvfb.
packages_benchmarks=("${packages_run[@]}" libbenchmark-dev xvfb weston libdecor-0-plugin-1-cairo libxtst-dev libxres-dev
                     libxfixes-dev)
# scripts/readme-screenshot.sh.
packages_screenshot=("${packages_run[@]}" xvfb libpng-dev)
# scripts/fuzz.sh: libFuzzer comes with clang's runtime.
packages_fuzz=("${packages_run[@]}" clang libclang-rt-14-dev)
# scripts/test-toolchain.sh clang: the unit tests built with clang.
packages_clang=("${packages_run[@]}" "${packages_unit_tests[@]}" clang)
# scripts/package.sh: the program's build, and Debian's packaging tools.
packages_package=("${packages_run[@]}" build-essential dpkg-dev debhelper)
# scripts/test-package.sh: the package built, installed, checked by Debian's validators and
# run under Xvfb by the soak driver of the test build, then removed.
packages_package_check=("${packages_package[@]}" "${packages_test[@]}" lintian desktop-file-utils appstream)
# scripts/test-toolchain.sh aarch64: the cross compiler, qemu, and the arm64 builds of the libraries.
packages_aarch64=(cmake ninja-build g++-aarch64-linux-gnu qemu-user wayland-protocols libwayland-bin
                  libsdl2-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64 libwayland-dev:arm64 libxkbcommon-dev:arm64
                  libdecor-0-dev:arm64 libgtest-dev:arm64 libmpfr-dev:arm64)
# scripts/build-windows.sh: Debian's MinGW-w64 cross compiler (the POSIX-threads one, for
# std::thread), and dpkg-source to unpack Debian's source of SDL2.
packages_windows_build=(cmake ninja-build g++-mingw-w64-x86-64-posix dpkg-dev)
# scripts/test-toolchain.sh windows: the same, GoogleTest's source (Debian's googletest),
# Wine to run the tests; and for the end-to-end tests under Wine, the native test
# harness's build, Xvfb, Xorg on the dummy driver (a monitor that offers 640x480) and
# Openbox.
packages_windows=("${packages_windows_build[@]}" googletest wine wine64
                  "${packages_run[@]}" "${packages_unit_tests[@]}" xvfb xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
                  openbox libxtst-dev libxres-dev libxfixes-dev)
# scripts/web.sh and scripts/test-toolchain.sh web: Emscripten (which brings node), GoogleTest's
# source for the unit tests built for WebAssembly, Python's static server, and for the page's
# tests Chromium, Firefox ESR and WebKit (WebKitGTK's MiniBrowser and its WebDriver), with a
# desktop of their own for a browser's window: Xvfb, Openbox, xprop to see Openbox manage,
# xdotool for a person's keys and clicks, and a D-Bus session bus for WebKit's processes. npm
# comes apart (packages_web_npm): a node from elsewhere brings its own.
packages_web=(cmake ninja-build emscripten libgtest-dev python3 chromium firefox-esr webkit2gtk-driver
              libwebkit2gtk-4.1-0 xvfb openbox x11-utils xdotool dbus-daemon)
packages_web_npm=(npm)

# scripts/newer-sdl.sh: SDL2 2.32, SDL3 and sdl2-compat built from Debian 13's sources with
# Debian 12's build dependencies (dpkg-source unpacks them): X11 and its extensions, Wayland
# with libdecor, KMS/DRM, GL and EGL, D-Bus (which asks RealtimeKit for the refresh
# thread's priority).
packages_newer_sdl=(cmake ninja-build gcc dpkg-dev pkgconf libx11-dev libxext-dev libxrandr-dev libxcursor-dev
                    libxfixes-dev libxi-dev libxinerama-dev libxss-dev libxkbcommon-dev libwayland-dev wayland-protocols
                    libdecor-0-dev libegl-dev libgl-dev libgles-dev libdbus-1-dev libdrm-dev libgbm-dev)
# scripts/test-newer-sdl.sh: the test build, and the end-to-end tests, on each of them.
packages_test_newer_sdl=("${packages_test[@]}" "${packages_newer_sdl[@]}")

# What each package provides, for a system that has to find it under another name.
declare -A package_provides=(
  [g++]="a C++20 compiler (GCC 12 or clang 14 are tested)"
  [cmake]="CMake 3.25 or later"
  [ninja-build]="Ninja, the build tool CMake drives"
  [libsdl2-dev]="SDL2 development files (headers, library, CMake package)"
  [libx11-dev]="Xlib development files"
  [libxrandr-dev]="the X RandR extension's development files (libXrandr)"
  [libgtest-dev]="GoogleTest"
  [libmpfr-dev]="MPFR, correctly rounded multiple-precision arithmetic"
  [xvfb]="Xvfb, the virtual-framebuffer X server"
  [xserver-xorg-core]="the Xorg server"
  [xserver-xorg-video-dummy]="Xorg's dummy video driver"
  [openbox]="the Openbox window manager"
  [weston]="weston, the reference Wayland compositor"
  [sway]="sway, the i3-like Wayland compositor on wlroots (swaymsg, and swaybg for its desktop)"
  [grim]="grim, which reads a wlroots compositor's output back"
  [wtype]="wtype, which types on a Wayland compositor through a virtual keyboard"
  [kwin-wayland]="kwin_wayland, Plasma's Wayland compositor"
  [mutter]="mutter, GNOME's Wayland compositor"
  [xwayland]="Xwayland, the X server of a Wayland desktop"
  [libdecor-0-plugin-1-cairo]="libdecor's plugin that draws a Wayland window's title bar"
  [x11-xserver-utils]="xrandr"
  [libxtst-dev]="the X XTest extension's development files (libXtst)"
  [libxres-dev]="the X Resource extension's development files (libXRes)"
  [libxfixes-dev]="the X XFixes extension's development files (libXfixes)"
  [dbus-daemon]="the D-Bus message bus daemon (dbus-daemon)"
  [dbus-bin]="D-Bus's command-line tools (dbus-send)"
  [dbus-x11]="dbus-launch, which starts a session bus through X where none is known"
  [at-spi2-core]="the accessibility bus a desktop runs on D-Bus"
  [valgrind]="Valgrind"
  [stress-ng]="stress-ng, which keeps processors busy"
  [build-essential]="the C and C++ toolchain a Debian package build expects"
  [dpkg-dev]="dpkg-buildpackage"
  [debhelper]="debhelper (dh), Debian's packaging helper"
  [lintian]="lintian, Debian's package checker"
  [desktop-file-utils]="desktop-file-validate"
  [appstream]="appstreamcli"
  [libbenchmark-dev]="Google Benchmark"
  [libpng-dev]="libpng development files"
  [clang]="clang 14"
  [libclang-rt-14-dev]="clang 14's runtime libraries (sanitizers, libFuzzer)"
  [g++-aarch64-linux-gnu]="GCC cross compiler for 64-bit ARM Linux"
  [qemu-user]="qemu's user-mode emulation (qemu-aarch64)"
  [g++-mingw-w64-x86-64-posix]="GCC cross compiler for 64-bit Windows (MinGW-w64, POSIX threads)"
  [googletest]="GoogleTest's source, built for Windows"
  [wine]="Wine, which runs Windows programs"
  [wine64]="Wine's 64-bit loader"
  [emscripten]="Emscripten, the C++ compiler for WebAssembly (3.1.6)"
  [python3]="Python 3, whose http.server serves the site"
  [chromium]="Chromium, run headless and in a window for the page's tests"
  [firefox-esr]="Firefox ESR, run headless and in a window for the page's tests"
  [webkit2gtk-driver]="WebKitWebDriver, which drives WebKitGTK's MiniBrowser for the page's tests"
  [libwebkit2gtk-4.1-0]="WebKitGTK 4.1, Safari's engine, with its MiniBrowser"
  [x11-utils]="xprop"
  [xdotool]="xdotool, which types and clicks through XTest"
  [dbus-daemon]="the D-Bus message bus (dbus-daemon)"
  [npm]="npm, which installs puppeteer-core, selenium-webdriver and acorn for the page's tests"
  [gcc]="a C compiler (SDL is written in C)"
  [pkgconf]="pkg-config, with which SDL's build finds its libraries"
  [libxext-dev]="X extension library development files (libXext)"
  [libxcursor-dev]="X cursor library development files (libXcursor)"
  [libxi-dev]="X Input extension development files (libXi)"
  [libxinerama-dev]="X Xinerama extension development files (libXinerama)"
  [libxss-dev]="X screen saver extension development files (libXss)"
  [libxkbcommon-dev]="xkbcommon, the keymap library, development files"
  [libwayland-dev]="Wayland client library development files"
  [libwayland-bin]="wayland-scanner, which writes a Wayland protocol's code"
  [wayland-protocols]="the Wayland protocols' descriptions"
  [libdecor-0-dev]="libdecor, Wayland's client-side decorations, development files"
  [libegl-dev]="EGL development files"
  [libgl-dev]="OpenGL development files"
  [libgles-dev]="OpenGL ES development files"
  [libdbus-1-dev]="D-Bus development files"
  [libdrm-dev]="libdrm, the kernel's display interface, development files"
  [libgbm-dev]="GBM, the buffer manager of KMS/DRM, development files"
)

# The run command's packages as the systems that most often build it from source name
# them, a column each beside Debian's name: what name_packages gives the system's own
# installer (package_installers). "-" where a name is not certain: the message then says
# what the package provides. Arch's libraries carry their headers; its SDL2, like Fedora's
# since 42, is sdl2-compat, SDL2's API over SDL 3. openSUSE's SDL2 is named by what it
# provides to pkg-config, which RPM gives the development package of its SDL2 and of
# sdl2-compat alike (sdl2-compat's .pc file says it provides sdl2).
package_systems=(fedora arch opensuse)
package_names=(
  # Debian       Fedora           Arch          openSUSE
  "g++           gcc-c++          gcc           gcc-c++"
  "cmake         cmake            cmake         cmake"
  "ninja-build   ninja-build      ninja         ninja"
  "libsdl2-dev   SDL2-devel       sdl2-compat   pkgconfig(sdl2)"
  "libx11-dev    libX11-devel     libx11        libX11-devel"
  "libxrandr-dev libXrandr-devel  libxrandr     libXrandr-devel"
  "libwayland-dev wayland-devel   wayland       wayland-devel"
  "wayland-protocols wayland-protocols-devel wayland-protocols wayland-protocols-devel"
  "libxkbcommon-dev libxkbcommon-devel libxkbcommon libxkbcommon-devel"
  "libdecor-0-dev libdecor-devel  libdecor      libdecor-devel"
)
declare -A package_installers=(
  [fedora]="sudo dnf install"
  [arch]="sudo pacman -S --needed"
  [opensuse]="sudo zypper install"
)

# Whether this is Debian or a system made from it, whose packages ensure-packages.sh
# installs: dpkg alone is not enough, since Fedora and Arch package it too.
debian_with_apt() {
  command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1
}

# Which of package_systems this is, by its os-release: its ID, then the systems it is like
# (ID_LIKE), nearest first; nothing where it is none of them.
package_system() {
  local word
  for word in $(os_release ID) $(os_release ID_LIKE); do
    case "$word" in
      fedora) echo fedora; return ;;
      arch) echo arch; return ;;
      opensuse*|suse) echo opensuse; return ;;
    esac
  done
}

# A field of the system's os-release (/etc's, else /usr/lib's), its quotes taken off.
os_release() {
  local file=/etc/os-release
  [ -e "$file" ] || file=/usr/lib/os-release
  sed -n "s/^$1=//p" "$file" 2>/dev/null | sed "s/^[\"']\(.*\)[\"']\$/\1/"
}

# Says how to get the named Debian packages on this system, for a person to run: the
# system's own install command with its names for them where package_names has a column
# for it, and what the others provide; elsewhere each package with what it provides.
#   name_packages PACKAGE...
name_packages() {
  local system column name line row names=() unnamed=()
  system=$(package_system)
  if [ -z "$system" ]; then
    echo "What disctrail needs, as Debian names its packages; install what provides the same here:"
    for name in "$@"; do
      printf '  %-26s %s\n' "$name" "${package_provides[${name%:*}]:-}"
    done
    return
  fi
  for column in "${!package_systems[@]}"; do
    [ "${package_systems[column]}" = "$system" ] && break
  done
  for name in "$@"; do
    row=()
    for line in "${package_names[@]}"; do
      read -ra row <<<"$line"
      [ "${row[0]}" = "$name" ] && break
      row=()
    done
    case "${row[column + 1]:--}" in
      -) unnamed+=("${package_provides[${name%:*}]:-$name}") ;;
      *[!A-Za-z0-9+._-]*) names+=("'${row[column + 1]}'") ;;  # quoted for the shell: pkgconfig(sdl2)
      *) names+=("${row[column + 1]}") ;;
    esac
  done
  echo "What disctrail needs, on $(os_release NAME):"
  [ ${#names[@]} -eq 0 ] || echo "  ${package_installers[$system]} ${names[*]}"
  [ ${#unnamed[@]} -eq 0 ] || printf '  and what provides %s\n' "${unnamed[@]}"
}

# Whether a package is installed for this machine's architecture, or for the one its name
# gives (name:arch): where arm64's build of a library is installed too, the name alone
# would also answer for that one.
package_installed() {
  local name=${1%%:*} architecture=${1#*:}
  [ "$architecture" = "$1" ] && architecture=$(dpkg --print-architecture)
  local status
  status=$(dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null) || true  # no such package
  grep -qE "^($architecture|all) install ok installed$" <<<"$status"
}
