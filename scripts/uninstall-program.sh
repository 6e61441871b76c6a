#!/usr/bin/env bash
# Removes what install-program.sh added and nothing else: the programs, the
# shipped files it wrote that are as it wrote them, the NAME.new files it put
# beside edited ones, its record, the links on the PATH and the desktop entry
# that lead to this program folder. Your data stays: ConfDB/, Tasks/,
# known_hosts, TaskRuns.log, every file you edited or added, and so the
# folder itself when anything is left in it.
#
# usage: uninstall-program.sh [PROGRAM_DIR]
#   PROGRAM_DIR defaults to $TESSALY_HOME, else the last install's (the one
#   the link tessaly on the PATH leads to), else ~/.local/share/tessaly
#   (root: /opt/tessaly).
set -euo pipefail

self=$(basename "$0")
readonly self
readonly manifest_name=.tessaly-install.sha256

fail() {
    echo "$self: $*" >&2
    exit 1
}

(($# <= 1)) || {
    echo "usage: $self [PROGRAM_DIR]" >&2
    exit 2
}

# shellcheck source=install-places.sh
source "$(dirname -- "$0")/install-places.sh"
if (($# == 1)); then
    program_dir=$(realpath -m -- "$1")
elif [[ -z ${TESSALY_HOME-} && -n $last_program_dir ]]; then
    program_dir=$last_program_dir
else
    program_dir=$default_program_dir
fi
readonly manifest=$program_dir/$manifest_name
is_program_folder "$program_dir" || fail "no install of Tessaly in $program_dir (no $manifest_name there)"

sha256_of() {
    local line
    line=$(sha256sum <"$1")
    echo "${line%% *}"
}

# Every content the install wrote at each path.
declare -A installed=()
while IFS= read -r line || [[ -n $line ]]; do
    [[ ${#line} -gt 66 && ${line:64:2} == "  " ]] || fail "$manifest is damaged: remove the program's files by hand"
    installed[${line:66}]+=" ${line:0:64}"
done <"$manifest"

# The links and the desktop entry first: the menu and the PATH never lead to
# a half-removed program.
for executable in "${programs[@]}"; do
    link=$bin_dir/$executable
    if [[ -L $link && $(realpath -m -- "$link") == "$program_dir/$executable" ]]; then
        rm -f -- "$link"
    fi
done
if [[ -f $desktop_entry ]] && grep -qxF "Path=${program_dir//\\/\\\\}" "$desktop_entry"; then
    rm -f -- "$desktop_entry"
fi
for executable in "${programs[@]}"; do
    rm -f -- "$program_dir/$executable"
done

kept=()
for relative in "${!installed[@]}"; do
    target=$program_dir/$relative
    [[ -f $target && ! -L $target ]] || continue
    if [[ " ${installed[$relative]} " == *" $(sha256_of "$target") "* ]]; then
        rm -f -- "$target"
    else
        kept+=("$relative")
    fi
done
rm -f -- "$manifest"

# Folders the install made go when they are empty now.
for relative in "${!installed[@]}"; do
    folder=$(dirname -- "$relative")
    while [[ $folder != . ]] && rmdir -- "$program_dir/$folder" 2>/dev/null; do
        folder=$(dirname -- "$folder")
    done
done
if rmdir -- "$program_dir" 2>/dev/null; then
    echo "Tessaly is uninstalled; $program_dir held nothing of yours and is gone"
else
    echo "Tessaly is uninstalled; your data stays in $program_dir:"
    (cd -- "$program_dir" && ls -A)
    for relative in "${kept[@]}"; do
        echo "  (kept $relative: you changed it)"
    done
fi
