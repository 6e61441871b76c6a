#!/usr/bin/env bash
# Runs a command like in_private_network.sh does, and in a mount namespace of
# its own in which the system's store of certificate authorities also trusts a
# throwaway test authority made here, so the mail tests can show that a
# certificate it signed is taken as the system's store would take a real one.
# The store is a copy of /etc/ssl/certs/ca-certificates.crt with the test
# authority added, bind-mounted inside the namespace, on a tmpfs that goes
# away with it: the host's files are never written. The command finds the
# authority in TESSALY_TEST_CA_CERTIFICATE and TESSALY_TEST_CA_KEY, to sign
# the test server's certificates with. Needs root and openssl.
set -euo pipefail

if [[ ${1-} != --inside-namespace ]]; then
  exec unshare -n -m --propagation private -- bash "${BASH_SOURCE[0]}" --inside-namespace "$@"
fi
shift

ip link set lo up

# mount -n keeps util-linux from recording the mounts in the host's /run/mount.
mount -n -t tmpfs -o mode=1777 tessaly-mail-host /dev/shm
scratch=/dev/shm/tessaly-mail-host
mkdir -m 0700 "$scratch"

# The store libcurl reads, as Debian builds it.
store=/etc/ssl/certs/ca-certificates.crt
if [[ ! -f $store ]]; then
  echo "in_private_mail_host.sh: $store is missing: install ca-certificates" >&2
  exit 1
fi
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
  -subj "/CN=Tessaly test authority" -keyout "$scratch/authority.key" -out "$scratch/authority.pem" 2>/dev/null
cat "$store" "$scratch/authority.pem" >"$scratch/ca-certificates.crt"
chmod 0644 "$scratch/ca-certificates.crt"
mount -n --bind "$scratch/ca-certificates.crt" "$store"

export TESSALY_TEST_CA_CERTIFICATE=$scratch/authority.pem TESSALY_TEST_CA_KEY=$scratch/authority.key
exec "$@"
