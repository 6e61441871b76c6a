#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so
# tests can bind the fixed ports (Telnet 23) on 127.0.0.1 and reach no one.
# Needs root (CI and the developers' machines run as root).
exec unshare -n -- bash -c 'ip link set lo up && exec "$@"' _ "$@"
