#!/usr/bin/env bash
# Installs the few Debian packages that the tests drive (none yet); does
# nothing when they are already there.
set -euo pipefail
exit 0
