# The shell scripts' one way to end a process, sourced by them:
#   end_own_child PID [SIGNAL]
# signals PID only when it is a number above 1 whose parent is this shell
# (a job it started with &); otherwise it says why and signals nothing.
end_own_child() {
  local pid=$1 signal=${2:-TERM} self=${BASHPID:-$$} parent
  case $pid in
  '' | *[!0-9]*) echo "refused to signal \"$pid\": not a process id" >&2; return 1 ;;
  esac
  if [ "$pid" -le 1 ]; then
    echo "refused to signal $pid: not a process id above 1" >&2
    return 1
  fi
  parent=$(sed -E 's/^.*\) . ([0-9]+) .*$/\1/' "/proc/$pid/stat" 2>/dev/null)
  if [ "$parent" != "$self" ]; then
    echo "refused to signal $pid: not a child of this shell" >&2
    return 1
  fi
  kill -s "$signal" "$pid"
}
