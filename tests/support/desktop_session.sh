# What the desktop session tests share, sourced by them.

# poll CMD...: runs CMD every 0.1 s until it succeeds, for up to 10 s.
poll() {
  local _
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# gnuplot_qt_as_gnuplot FILE [ENV...]: writes FILE, a gnuplot that runs
# gnuplot-qt with its qt terminal (and ENV), installed or unpacked from its
# package under NIBUNHOU_GNUPLOT_QT_ROOT (the two packages cannot be
# installed together); false where there is neither.
gnuplot_qt_as_gnuplot() {
  local file=$1 root=${NIBUNHOU_GNUPLOT_QT_ROOT:-}
  shift
  if [ -x /usr/bin/gnuplot-qt ]; then
    root=
  elif [ -z "$root" ] || [ ! -x "$root/usr/bin/gnuplot-qt" ]; then
    return 1
  fi
  printf '#!/bin/sh\n%s%sGNUTERM=qt exec %s/usr/bin/gnuplot-qt "$@"\n' \
    "${root:+GNUPLOT_DRIVER_DIR=$root/usr/lib/gnuplot }" "${*:+$* }" "$root" >"$file"
  chmod +x "$file"
}
