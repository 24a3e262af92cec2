#!/usr/bin/env bash
# Installs the few Debian packages that the tests drive; does nothing when
# they are already there, and reads the package lists only when it must install.
set -euo pipefail

# The telnet tests: a telnet server and client, and socat in front of the
# server. (Debian installs telnetd switched off in inetd.conf; the tests run it
# themselves on loopback.)
packages=(socat inetutils-telnetd inetutils-telnet)
# The fuzz targets (fuzz/smoke.sh): clang and its libFuzzer and sanitizer runtimes.
packages+=(clang-14 libclang-rt-14-dev)
# The package test: dpkg-shlibdeps computes the package's dependencies, readelf
# tells a stripped program. The manual page test renders the page with groff
# and man.
packages+=(dpkg-dev binutils groff-base man-db)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
