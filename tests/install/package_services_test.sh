#!/usr/bin/env bash
# Installs a package that enables and starts a service on install, as
# openssh-server does, through scripts/without-new-services.sh, and checks the
# install leaves the service neither enabled nor running, while a service the
# machine had enabled before stays so. Needs root; the package is purged after.
#
# usage: package_services_test.sh SOURCE_DIR
set -euo pipefail

(($# == 1)) || {
    echo "usage: $0 SOURCE_DIR" >&2
    exit 2
}
readonly wrapper=$1/scripts/without-new-services.sh
readonly package=tessaly-test-service
readonly unit=$package.service

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'dpkg --purge "$package" >/dev/null 2>&1 || true; rm -rf -- "$work"' EXIT

# The maintainer scripts are those debhelper writes for a unit with an alias.
mkdir -p "$work/root/DEBIAN" "$work/root/lib/systemd/system"
cat >"$work/root/DEBIAN/control" <<CONTROL
Package: $package
Version: 1.0
Architecture: all
Maintainer: Tessaly tests <tests@tessaly.invalid>
Description: a service enabled and started on install
CONTROL
cat >"$work/root/lib/systemd/system/$unit" <<UNIT
[Unit]
Description=Tessaly test service
[Service]
ExecStart=/bin/sleep infinity
[Install]
WantedBy=multi-user.target
Alias=$package-alias.service
UNIT
cat >"$work/root/DEBIAN/postinst" <<POSTINST
#!/bin/sh
set -e
if [ "\$1" = configure ]; then
	deb-systemd-helper unmask '$unit' >/dev/null || true
	if deb-systemd-helper --quiet was-enabled '$unit'; then
		deb-systemd-helper enable '$unit' >/dev/null || true
	else
		deb-systemd-helper update-state '$unit' >/dev/null || true
	fi
	if [ -d /run/systemd/system ]; then
		systemctl --system daemon-reload >/dev/null || true
		deb-systemd-invoke start '$unit' >/dev/null || true
	fi
fi
POSTINST
cat >"$work/root/DEBIAN/postrm" <<POSTRM
#!/bin/sh
set -e
if [ "\$1" = purge ]; then
	deb-systemd-helper purge '$unit' >/dev/null || true
fi
POSTRM
chmod 0755 "$work/root/DEBIAN/postinst" "$work/root/DEBIAN/postrm"
dpkg-deb --build --root-owner-group "$work/root" "$work/$package.deb" >/dev/null

enabled() {
    [[ -L /etc/systemd/system/multi-user.target.wants/$unit || -L /etc/systemd/system/$package-alias.service ]]
}
running() {
    [[ -d /run/systemd/system ]] && systemctl --quiet is-active "$unit"
}

dpkg --purge "$package" >/dev/null 2>&1 || true
# Without the wrapper the package does enable its service: the check below means something.
dpkg -i "$work/$package.deb" >/dev/null 2>&1
enabled || fail "the test package did not enable its service on a plain install"
dpkg --purge "$package" >/dev/null 2>&1

bash "$wrapper" dpkg -i "$work/$package.deb" >"$work/output" || fail "the install failed: $(cat "$work/output")"
! enabled || fail "the install left $unit enabled"
! running || fail "the install left $unit running"
grep -q "Disabling $unit" "$work/output" || fail "no line says which service was disabled"
[[ -x /usr/sbin/policy-rc.d ]] || [[ ! -e /usr/sbin/policy-rc.d ]] || fail "policy-rc.d was left unusable"

# An upgrade keeps it off.
dpkg -i "$work/$package.deb" >/dev/null 2>&1
! enabled || fail "an upgrade enabled $unit again"

# A service enabled before the install is the machine's choice: it stays.
systemctl enable --no-reload "$unit" >/dev/null 2>&1
enabled || fail "could not enable $unit for the last case"
bash "$wrapper" dpkg -i "$work/$package.deb" >"$work/output" || fail "the reinstall failed"
enabled || fail "a service enabled before the install was disabled"

# The command's failure is the wrapper's.
if bash "$wrapper" false >/dev/null; then
    fail "a failing command was reported as a success"
fi
echo PASS
