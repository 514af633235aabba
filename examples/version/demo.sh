#!/usr/bin/env bash
set -euo pipefail
"$1/examples/version/gavlin-version"
