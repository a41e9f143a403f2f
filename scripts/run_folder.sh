# shellcheck shell=bash
# Sourced by the scripts (not run): makes the script's run folder $tmp, removed however the
# script ends, and, when XDG_RUNTIME_DIR is not set, a private runtime folder inside it for the
# Qt programs the script runs (without one Qt warns at every start and leaves an empty
# /tmp/runtime-$USER behind).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 0700 "$tmp/runtime"
  export XDG_RUNTIME_DIR=$tmp/runtime
fi
