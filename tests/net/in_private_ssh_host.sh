#!/usr/bin/env bash
# Runs a command like in_private_network.sh does, and in a mount namespace of
# its own in which a throwaway account exists, so the SSH tests can log in to
# a real sshd on 127.0.0.1:22 (see OpensshServer). The account lives only in
# copies of /etc/passwd, /etc/shadow and /etc/group bind-mounted inside the
# namespace, on a tmpfs that goes away with it: the host's files are never
# written. The command finds the account in TESSALY_TEST_SSH_USER and
# TESSALY_TEST_SSH_PASSWORD. Needs root.
set -euo pipefail

if [[ ${1-} != --inside-namespace ]]; then
  exec unshare -n -m --propagation private -- bash "${BASH_SOURCE[0]}" --inside-namespace "$@"
fi
shift

ip link set lo up

user=tessaly-test
password=tessaly-throwaway-pw
# SHA-512 crypt of $password, made once, so no tool is needed to hash it here.
hash='$6$tessalytestsalt$ZHms.lDEd7zP.m6WeY2kqinXCbsCdmRlBXxOVYVdlB4YwC58G5DfPGTeADCyJ8DrPBuxRj5WYdVoMvz45jnnc0'

if grep -q "^$user:" /etc/passwd; then
  echo "in_private_ssh_host.sh: this host already has an account $user" >&2
  exit 1
fi

# A tmpfs of our own over /dev/shm, which always exists, so the scratch files
# vanish with the namespace even though exec leaves no one to clean up. mount
# -n keeps util-linux from recording the mounts in the host's /run/mount.
mount -n -t tmpfs -o mode=1777 tessaly-ssh-host /dev/shm
scratch=/dev/shm/tessaly-ssh-host
mkdir -m 0755 "$scratch"

id=50000
while cut -d: -f3 /etc/passwd /etc/group | grep -qx "$id"; do
  id=$((id + 1))
done

home=$scratch/home
mkdir -m 0755 "$home"
chown "$id:$id" "$home"

cp -p /etc/passwd /etc/shadow /etc/group "$scratch/"
echo "$user:x:$id:$id:Tessaly test account:$home:/bin/sh" >>"$scratch/passwd"
# A real last-change day: 0 would make sshd demand a new password first.
echo "$user:$hash:19000:0:99999:7:::" >>"$scratch/shadow"
echo "$user:x:$id:" >>"$scratch/group"
for file in passwd shadow group; do
  mount -n --bind "$scratch/$file" "/etc/$file"
done

# sshd writes every login, and btmp every failed one, to these; give it empty
# copies so the host's records never name the throwaway account. Same owner
# and mode, or sshd refuses btmp with a complaint in every failed login's log.
for file in /run/utmp /var/log/wtmp /var/log/btmp /var/log/lastlog; do
  if [[ -f $file ]]; then
    cp -p --attributes-only "$file" "$scratch/${file##*/}"
    mount -n --bind "$scratch/${file##*/}" "$file"
  fi
done

# sshd's privilege separation directory, which Debian's own sshd service
# creates when it starts; the only thing this script may leave on the host.
mkdir -p -m 0755 /run/sshd

export TESSALY_TEST_SSH_USER=$user TESSALY_TEST_SSH_PASSWORD=$password
exec "$@"
