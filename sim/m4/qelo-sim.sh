#!/bin/sh
# Starts the M4 board: qelo.elf beside this script, or the image that QELO_IMAGE names.
set -eu

if [ $# -ne 1 ]; then
    echo "qelo-sim: usage: qelo-sim STATE_DIR" >&2
    exit 1
fi
image=$(realpath "${QELO_IMAGE:-$(dirname "$0")/qelo.elf}")
mkdir -p -- "$1"
cd -- "$1"
umask 077

# Each instruction takes 2^3 ns. The board's Ethernet chip is never used, but wants a peer;
# this one leads nowhere.
exec qemu-system-arm -machine mps2-an386 -nodefaults -display none -nic user,restrict=on,ipv6=off \
    -icount shift=3,sleep=off -semihosting-config enable=on,target=native -kernel "$image"
