#!/usr/bin/env bash
# Installs a build of Tessaly into its program folder, the folder of the
# executables, where the user's databases (ConfDB/), SSH host keys (known_hosts)
# and run log (TaskRuns.log) live too. Keeping that folder out of the build tree
# means deleting or rebuilding build/ loses none of them.
#
# usage: install-program.sh BUILD_DIR [PROGRAM_DIR]
#   PROGRAM_DIR defaults to $TESSALY_HOME, or /opt/tessaly when that is not set.
#
# The executables are always replaced. Each file of data/ is copied only where
# the user has not changed it: the install records the SHA-256 of every data
# file it writes in PROGRAM_DIR/.tessaly-install.sha256, and a file whose content
# no longer matches that record is the user's, so it is kept and the new version
# is put beside it as NAME.new. Nothing else in the program folder is touched.
set -euo pipefail

self=$(basename "$0")
readonly self
readonly executables=(tessaly tessaly-cli)
readonly manifest_name=.tessaly-install.sha256

fail() {
    echo "$self: $*" >&2
    exit 1
}

if (($# < 1 || $# > 2)); then
    echo "usage: $self BUILD_DIR [PROGRAM_DIR]  (PROGRAM_DIR default: \$TESSALY_HOME, else /opt/tessaly)" >&2
    exit 2
fi

source_dir=$(realpath -m -- "$(dirname "$0")/..")
data_dir=$source_dir/data
build_dir=$(realpath -m -- "$1")
program_dir=$(realpath -m -- "${2:-${TESSALY_HOME:-/opt/tessaly}}")
manifest=$program_dir/$manifest_name

# True when $1 is $2 or lies inside it.
is_within() {
    [[ $1 == "$2" || $1 == "$2"/* ]]
}

[[ -d $data_dir ]] || fail "no data folder at $data_dir"
[[ -d $build_dir ]] || fail "no build folder at $build_dir: build first (bash scripts/build.sh)"
for executable in "${executables[@]}"; do
    [[ -f $build_dir/$executable && -x $build_dir/$executable ]] ||
        fail "$build_dir/$executable is missing: build first (bash scripts/build.sh)"
done
# The user's data must survive deleting the build and updating the sources.
if is_within "$program_dir" "$build_dir" || is_within "$program_dir" "$source_dir"; then
    fail "the program folder $program_dir must lie outside the build folder and the source tree: set TESSALY_HOME to another folder"
fi

if ! mkdir -p -- "$program_dir" 2>/dev/null || [[ ! -w $program_dir ]]; then
    fail "cannot write to the program folder $program_dir: run as root, or set TESSALY_HOME to a folder you can write"
fi

sha256_of() {
    local line
    line=$(sha256sum <"$1")
    echo "${line%% *}"
}

# A copy is made under a temporary name beside the target and renamed over it,
# so a running program keeps its old file and an interrupted install never
# leaves half a file.
temporary=
trap '[[ -z $temporary ]] || rm -f -- "$temporary"' EXIT
place() {
    local source=$1 target=$2 mode=$3
    temporary=$(mktemp -- "$(dirname -- "$target")/.$(basename -- "$target").XXXXXX")
    cp -- "$source" "$temporary"
    chmod "$mode" -- "$temporary"
    mv -fT -- "$temporary" "$target"
    temporary=
}

# Manifest lines are "SHA256  PATH", PATH relative to the program folder.
declare -A installed=()
if [[ -f $manifest ]]; then
    while IFS= read -r line || [[ -n $line ]]; do
        [[ ${#line} -gt 66 && ${line:64:2} == "  " ]] ||
            fail "$manifest is damaged: delete it and install again (data files that differ from the new ones are then kept, with the new ones beside them as NAME.new)"
        installed[${line:66}]=${line:0:64}
    done <"$manifest"
fi

for executable in "${executables[@]}"; do
    place "$build_dir/$executable" "$program_dir/$executable" 0755
done

# What the install has written at each path; a path that is no longer shipped
# keeps its record while its file is there, in case it is shipped again.
declare -A written=()
for relative in "${!installed[@]}"; do
    [[ ! -f $program_dir/$relative ]] || written[$relative]=${installed[$relative]}
done

# A NAME.new made by an earlier install is only clutter once NAME holds the
# same content.
remove_redundant_new() {
    local target=$1
    if [[ -f $target.new ]] && cmp -s -- "$target.new" "$target"; then
        rm -f -- "$target.new"
    fi
}

mapfile -d '' -t data_files < <(cd -- "$data_dir" && find . -type f -printf '%P\0' | sort -z)
for relative in "${data_files[@]}"; do
    [[ $relative != *$'\n'* ]] || fail "data file name with a line break: $relative"
    source=$data_dir/$relative
    target=$program_dir/$relative
    new_sum=$(sha256_of "$source")
    if [[ ! -e $target ]]; then
        mkdir -p -- "$(dirname -- "$target")"
        place "$source" "$target" 0644
        written[$relative]=$new_sum
        continue
    fi
    [[ -f $target ]] || fail "$target is in the way of a data file: move it elsewhere and install again"
    current_sum=$(sha256_of "$target")
    if [[ $current_sum == "$new_sum" ]]; then
        written[$relative]=$new_sum
        remove_redundant_new "$target"
    elif [[ $current_sum == "${installed[$relative]-}" ]]; then
        place "$source" "$target" 0644
        written[$relative]=$new_sum
        remove_redundant_new "$target"
    else
        cmp -s -- "$source" "$target.new" || place "$source" "$target.new" 0644
        echo "Kept your changed $target; the new version is beside it as $(basename -- "$target").new"
    fi
done

temporary=$(mktemp -- "$program_dir/.$manifest_name.XXXXXX")
for relative in "${!written[@]}"; do
    printf '%s  %s\n' "${written[$relative]}" "$relative"
done | LC_ALL=C sort -k2 >"$temporary"
chmod 0644 -- "$temporary"
mv -fT -- "$temporary" "$manifest"
temporary=

echo "Tessaly is installed in $program_dir"
