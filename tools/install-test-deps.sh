#!/usr/bin/env bash
# tools/install-test-deps.sh [--fuzz]: installs the few Debian packages that the
# tests drive (make test runs it), and with --fuzz those of the fuzz smoke run
# (.ci/run). Does nothing when they are already there, and reads the package
# lists only when it must install; apt-get's output is shown only when it fails.
set -euo pipefail

# The telnet tests: a telnet server and client, and socat in front of the
# server. (Debian installs telnetd switched off in inetd.conf; the tests run it
# themselves on loopback.)
packages=(socat inetutils-telnetd inetutils-telnet)
# The package test: dpkg-shlibdeps computes the package's dependencies, readelf
# tells a stripped program, lintian checks the package. The manual page test
# renders the pages with groff and man.
packages+=(dpkg-dev binutils lintian groff-base man-db)
if [ "${1:-}" = --fuzz ]; then
  # The fuzz targets (fuzz/smoke.sh): clang and its libFuzzer and sanitizer runtimes.
  packages=(clang-14 libclang-rt-14-dev)
elif [ $# -gt 0 ]; then
  echo "usage: tools/install-test-deps.sh [--fuzz]" >&2
  exit 2
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"; } \
      >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
