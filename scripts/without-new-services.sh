#!/usr/bin/env bash
# Runs a package install so that it leaves no system service enabled or
# running that was not before: the tests start their own peers (sshd, say) in
# private namespaces, and a workstation must not gain an SSH server.
#
# usage: without-new-services.sh COMMAND...   (for example apt-get install -y openssh-server)
#
# While COMMAND runs, a policy-rc.d forbids starting services (unless the
# machine has a policy of its own, which is kept). Afterwards every unit the
# install enabled (a new link under /etc/systemd/system) is disabled again and
# stopped if it runs; units that were enabled before are left alone. A later upgrade of the package keeps them disabled.
set -euo pipefail

(($# >= 1)) || {
    echo "usage: $(basename "$0") COMMAND..." >&2
    exit 2
}

readonly units_dir=/etc/systemd/system
readonly policy=/usr/sbin/policy-rc.d

enablement_links() {
    [[ ! -d $units_dir ]] || find "$units_dir" -type l -printf '%P\n' | LC_ALL=C sort
}

systemd_running() {
    [[ -d /run/systemd/system ]] && command -v systemctl >/dev/null
}

links_before=$(enablement_links)

own_policy=false
if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\n# Written by Tessaly'"'"'s package install while it runs: no service starts.\nexit 101\n' >"$policy"
    chmod 0755 "$policy"
    own_policy=true
fi
trap '! $own_policy || rm -f -- "$policy"' EXIT

status=0
"$@" || status=$?

# Links that name a unit: NAME.target.wants/UNIT, or an alias NAME.service.
mapfile -t new_links < <(comm -13 <(echo "$links_before") <(enablement_links))
declare -A new_units=()
for link in "${new_links[@]}"; do
    [[ -n $link ]] || continue
    target=$(readlink -- "$units_dir/$link")
    [[ $target == /dev/null ]] && continue  # a mask, which keeps a unit off anyway
    new_units[$(basename -- "$target")]=1
done
for unit in "${!new_units[@]}"; do
    echo "Disabling $unit, which the package install enabled"
    if command -v systemctl >/dev/null; then
        systemctl disable --no-reload "$unit" >/dev/null 2>&1 || true
    fi
done
# Without systemctl, or where it left one, the links go by hand: they are all
# that enabling made.
for link in "${new_links[@]}"; do
    [[ -n $link && -L $units_dir/$link && $(readlink -- "$units_dir/$link") != /dev/null ]] || continue
    rm -f -- "$units_dir/$link"
done
# A unit the install enabled was not running before it either.
if systemd_running; then
    systemctl daemon-reload
    for unit in "${!new_units[@]}"; do
        if systemctl --quiet is-active "$unit"; then
            echo "Stopping $unit, which the package install started"
            systemctl stop "$unit" || true
        fi
    done
fi
exit "$status"
