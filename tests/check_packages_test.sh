#!/bin/bash
# The package check's own checks, without root and without installing
# anything: the missing tools it names, what it does without a Windows
# build, and its zip checks against small zips made here.
#   check_packages_test.sh SCRIPT WORK
set -uo pipefail
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Missing tools: a PATH made for the test, with a stand-in for every tool
# but those missing, and the few commands the script runs before its check.
tools=(cmake g++ dpkg-deb dpkg-shlibdeps file lintian unzip man)
for missing in "lintian" "unzip man" "cmake g++ dpkg-deb dpkg-shlibdeps file lintian unzip man"; do
  bin=$work/bin-${missing// /-}
  mkdir -p "$bin"
  ln -sf "$(command -v dirname)" "$bin/dirname"
  for tool in "${tools[@]}"; do
    [[ " $missing " == *" $tool "* ]] || printf '#!/bin/sh\nexit 0\n' >"$bin/$tool"
  done
  chmod +x "$bin"/*
  output=$(PATH=$bin /bin/bash "$script" "$work/linux" "$work/windows" 2>&1)
  status=$?
  [ "$status" = 1 ] || fail "missing $missing: status $status, want 1: $output"
  want="check-packages.sh needs $missing: apt-get install -y cmake g++ dpkg-dev file lintian unzip man-db"
  [ "$output" = "$want" ] || fail "missing $missing: said \"$output\", want \"$want\""
done

# Without a Windows build the Debian part is checked and the zip is said to
# be skipped; with one, the zip is checked after the Debian part. The parts
# are the script's own functions, replaced here by ones that note the call.
run_main() {
  (
    # shellcheck source=/dev/null
    source "$script"
    check_tools() { echo "tools"; }
    check_debian() { echo "debian $1"; }
    check_zip() { echo "zip $1"; }
    cpack() { :; }
    main "$@"
  )
}
output=$(run_main "$work/linux" "$work/no-windows-build" 2>&1)
status=$?
want="tools
debian $work/linux
the Windows zip was not checked: no Windows build in $work/no-windows-build (build it first: docs/windows.md)"
[ "$status" = 0 ] && [ "$output" = "$want" ] || fail "without a Windows build: status $status, said \"$output\", want \"$want\""
mkdir -p "$work/windows"
: >"$work/windows/nibunhou-1.0-windows-x86_64.zip"
output=$(run_main "$work/linux" "$work/windows" 2>&1)
status=$?
want="tools
debian $work/linux
zip $work/windows/nibunhou-1.0-windows-x86_64.zip"
[ "$status" = 0 ] && [ "$output" = "$want" ] || fail "with a Windows build: status $status, said \"$output\", want \"$want\""

# The zip's checks, on zips made here with cmake's own zip writer.
if ! command -v unzip >/dev/null || ! command -v cmake >/dev/null; then
  echo "SKIPPED: the zip checks need unzip and cmake (apt-get install unzip cmake)"
  exit $((failures == 0 ? 0 : 1))
fi
readme=$'nibunhou for Windows\r\nInstall gnuplot in Program Files, or put its folder on PATH.\r\nDouble-click nibunhou.exe; it asks "left number".\r\nRight-click to zoom.\r\nStatus 0 is success.\r\n'
license=$'MIT License\r\n\r\nPermission is hereby granted.\r\n'
# make_zip NAME README LICENSE [EXTRA FILE]
make_zip() {
  local dir=$work/zip-$1
  mkdir -p "$dir"
  printf '%s' "$2" >"$dir/README.txt"
  printf '%s' "$3" >"$dir/LICENSE.txt"
  printf 'MZ' >"$dir/nibunhou.exe"
  local files=(LICENSE.txt README.txt nibunhou.exe)
  if [ $# -gt 3 ]; then
    printf 'x' >"$dir/$4"
    files+=("$4")
  fi
  (cd "$dir" && cmake -E tar cf "../$1.zip" --format=zip "${files[@]}")
}
check_zip_of() {
  (
    # shellcheck source=/dev/null
    source "$script"
    mkdir -p "$work/unpacked-$1"
    check_zip "$work/$1.zip" "$work/unpacked-$1"
  )
}
# name | README | LICENSE | extra file | status | what the check must say
make_zip good "$readme" "$license"
make_zip readme_lf_line "${readme/Right-click to zoom.$'\r'/Right-click to zoom.}" "$license"
make_zip license_lf_only "$readme" $'MIT License\n'
make_zip extra_file "$readme" "$license" notes.txt
make_zip linux_readme "$readme"$'sudo apt-get install gnuplot\r\n' "$license"
make_zip no_start "${readme/Double-click nibunhou.exe; it/It}" "$license"
make_zip no_program_files "${readme/in Program Files, or/and}" "$license"
cases=(
  "good|0|LICENSE.txt with CR LF line ends"
  "readme_lf_line|1|README.txt: 4 of 5 lines end in CR LF"
  "license_lf_only|1|LICENSE.txt: 0 of 1 lines end in CR LF"
  "extra_file|1|the zip holds other files"
  "linux_readme|1|README.txt holds image links or Linux commands"
  "no_start|1|README.txt does not mention \"nibunhou.exe\""
  "no_program_files|1|README.txt does not mention \"Program Files\""
)
for row in "${cases[@]}"; do
  IFS='|' read -r name want_status want_text <<<"$row"
  output=$(check_zip_of "$name" 2>&1)
  status=$?
  [ "$status" = "$want_status" ] || fail "zip $name: status $status, want $want_status: $output"
  [[ "$output" == *"$want_text"* ]] || fail "zip $name: does not say \"$want_text\": $output"
done

exit $((failures == 0 ? 0 : 1))
