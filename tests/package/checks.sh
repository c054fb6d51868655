# The package scripts' checks, sourced: each prints "ok: <what>" or
# "FAILED: <what>" and counts the failures in $failures.
failures=0

check() { # description, command...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

check_not() { # description, command...: the command must fail
  local what=$1
  shift
  if "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}
