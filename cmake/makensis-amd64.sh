#!/bin/sh
# SPDX-License-Identifier: MIT
# makensis for a 64-bit installer: the option that sets the target cannot
# pass through CPack, which splits option values at spaces.
exec makensis "-XTarget amd64-unicode" "$@"
