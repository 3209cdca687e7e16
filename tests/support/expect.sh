# Sourced by the tests that check a program's answers to its command line. The test sets program (the
# program run) before the first expect; failed counts the cases that failed.
#
# expect <name> <wanted status> <text wanted in the output> <program arguments...>: runs the program with the
# arguments; "ok <name>" when it exits with the wanted status and its output (standard output and error
# together) holds the text, otherwise "FAILED <name>" with the status and the output's last lines.

failed=0
expect() {
  local name=$1 status=$2 text=$3
  shift 3
  local out code
  out=$("$program" "$@" 2>&1)
  code=$?
  if [ "$code" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED $name: status $code (wanted $status), output:"; echo "$out" | tail -5
    failed=$((failed + 1))
  else
    echo "ok $name"
  fi
}
