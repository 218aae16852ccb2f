#!/bin/bash
# Builds the Debian package in a build folder of its own and packs the zip of
# an existing Windows build, and checks both as a user would meet them:
# lintian (pedantic, with information tags) reports nothing for the .deb;
# the .deb installs with apt-get, runs from PATH through the 4, 5 dialogue,
# shows its manual page, and is removed again; cmake --install and the
# uninstall target put the same files in place and take them away; the zip holds the program and
# CR LF texts, its README written for Windows.
#   packaging/check-packages.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
# Run as root (it installs the package). Needs cmake, g++, dpkg-dev, file,
# lintian, unzip and man-db; without a Windows build (docs/windows.md) it
# checks the Debian part alone and says that it skipped the zip.
set -euo pipefail

# The tools the checks need, by the commands they call; names what is
# missing, with the packages that bring it.
check_tools() {
  local missing=() tool
  for tool in cmake g++ dpkg-deb dpkg-shlibdeps file lintian unzip man; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    echo "check-packages.sh needs ${missing[*]}: apt-get install -y cmake g++ dpkg-dev file lintian unzip man-db"
    return 1
  fi
}

# The Debian package from a build folder of its own, with lintian, an
# install, a run from PATH, the manual page, and cmake --install with the
# uninstall target.
check_debian() {
  local linux=$1
  cmake -S . -B "$linux" -DBUILD_TESTING=OFF -DNIBUNHOU_DEBIAN_FLAGS=ON >/dev/null
  cmake --build "$linux" -j >/dev/null
  (cd "$linux" && cpack >/dev/null)
  local deb
  deb=$(ls "$linux"/nibunhou_*_amd64.deb)
  echo "=== $deb"
  dpkg-deb --info "$deb"
  local tags
  tags=$(lintian -I --pedantic "$deb" 2>&1 | grep -v "running with root privileges" || true)
  [ -z "$tags" ] || { echo "lintian -I --pedantic:"; echo "$tags"; return 1; }
  echo "lintian -I --pedantic: nothing to report"

  (cd "$linux" && DEBIAN_FRONTEND=noninteractive apt-get install -y ./"$(basename "$deb")" >/dev/null)
  trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y nibunhou >/dev/null' EXIT
  local want got
  want=$'left number\nright number\nkai 4.119828\nend, input moji-key and enter-key, wo osite kudasai\nsyuuryou simasu, input key owari'
  got=$(cd / && printf '4\n5\nowari\n' | env -u DISPLAY nibunhou 2>/dev/null)
  [ "$got" = "$want" ] || { echo "nibunhou from PATH: got"; echo "$got"; return 1; }
  echo "nibunhou from PATH: $(command -v nibunhou), the 4, 5 dialogue as expected"
  # Read whole before it is searched: grep -q would stop reading at the
  # first match and, with pipefail, fail the pipeline by SIGPIPE.
  local rendered
  rendered=$(MANWIDTH=80 man nibunhou 2>&1 | col -b)
  grep -q "left number" <<<"$rendered" || { echo "man nibunhou does not render"; return 1; }
  echo "man nibunhou renders"
  [ -s /usr/share/doc/nibunhou/copyright ] && [ -s /usr/share/doc/nibunhou/changelog.gz ] ||
    { echo "the package installed no copyright or changelog.gz"; return 1; }

  # cmake --install and its way back, in a prefix of this check's own. The
  # manifest and the install's record beside it are made at configure time
  # by whoever configures; an install run as root must leave them theirs
  # (here: nobody's).
  local prefix manifest record left
  prefix=$(mktemp -d)
  manifest=$linux/install_manifest.txt
  record=$linux/install_prefix.txt
  chown nobody "$manifest" "$record"
  cmake --install "$linux" --prefix "$prefix" --strip >/dev/null
  [ "$(stat -c %U "$manifest" "$record")" = $'nobody\nnobody' ] ||
    { echo "cmake --install took over $manifest or $record"; return 1; }
  [ "$(grep -c '' "$manifest")" = 4 ] || { echo "the manifest does not list the 4 files"; cat "$manifest"; return 1; }
  [ -x "$prefix/bin/nibunhou" ] && [ -s "$prefix/share/man/man1/nibunhou.1.gz" ] ||
    { echo "cmake --install put no program or manual page in $prefix"; return 1; }
  cmake --build "$linux" --target uninstall >/dev/null
  left=$(find "$prefix" -type f)
  [ -z "$left" ] && [ ! -e "$prefix/share/doc/nibunhou" ] || { echo "uninstall left:"; echo "$left"; return 1; }
  rm -rf "$prefix"
  echo "cmake --install and the uninstall target: 4 files in place, then none; the manifest and its record stay their owner's"
}

# The zip's files, line ends and README; work is a folder for the unpacked
# texts.
check_zip() {
  local zip=$1 work=$2
  echo "=== $zip"
  unzip -l "$zip"
  [ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt nibunhou.exe " ] ||
    { echo "the zip holds other files"; return 1; }
  local text lines crlf
  for text in README.txt LICENSE.txt; do
    unzip -p "$zip" "$text" >"$work/$text.unpacked"
    lines=$(grep -c '' "$work/$text.unpacked" || true)
    crlf=$(grep -c $'\r$' "$work/$text.unpacked" || true)
    [ "$lines" = "$crlf" ] || { echo "$text: $crlf of $lines lines end in CR LF"; return 1; }
  done
  # The zip's README is written for Windows users: no image links and no
  # Linux commands, and it says how to install gnuplot and to start the
  # program.
  local readme=$work/README.txt.unpacked want
  if grep -nE '!\[|\.png|apt-get|sudo|cmake|\$\(|/usr/' "$readme"; then
    echo "README.txt holds image links or Linux commands (above)"; return 1
  fi
  for want in "Program Files" "PATH" "nibunhou.exe" "Double-click" "left number" "Right-click" "Status"; do
    grep -qi "$want" "$readme" || { echo "README.txt does not mention \"$want\""; return 1; }
  done
  echo "the zip holds nibunhou.exe, README.txt (written for Windows) and LICENSE.txt with CR LF line ends"
}

main() {
  local linux=${1:-build-package} windows=${2:-build-windows}
  cd "$(dirname "$0")/.."
  check_tools
  check_debian "$linux"
  if [ ! -d "$windows" ]; then
    echo "the Windows zip was not checked: no Windows build in $windows (build it first: docs/windows.md)"
    return 0
  fi
  (cd "$windows" && cpack >/dev/null)
  check_zip "$(ls "$windows"/nibunhou-*-windows-x86_64.zip)" "$windows"
}

# Sourced by its test, which runs the parts on their own.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi
