#!/usr/bin/env bash
# Installs a build of Tessaly into its program folder, the folder of the
# executables (tessaly, tessaly-cli and the Quick start's practice router
# tessaly-lab-router), where the user's databases (ConfDB/), tasks (Tasks/), SSH host
# keys (known_hosts) and run log (TaskRuns.log) live too. Keeping that folder out of the build tree
# means deleting or rebuilding build/ loses none of them.
#
# usage: install-program.sh BUILD_DIR [PROGRAM_DIR]
#   PROGRAM_DIR defaults to $TESSALY_HOME, or /opt/tessaly when that is not set.
#
# The executables are always replaced. Each file of data/ is copied only where
# the user has not changed it: the install records the SHA-256 of every data
# file it writes in PROGRAM_DIR/.tessaly-install.sha256, and a file whose content
# matches no record is the user's, so it is kept and the new version is put
# beside it as NAME.new. The record of a file is written before the file, with
# the content it had and the content it gets, so an install killed midway is
# finished by the next one. Symbolic links inside the program folder are
# refused, so no install writes through one. Nothing else is touched.
set -euo pipefail

self=$(basename "$0")
readonly self
readonly executables=(tessaly tessaly-cli tessaly-lab-router)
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

# Manifest lines are "SHA256  PATH", PATH relative to the program folder; a
# path may have several lines while an install is under way.
declare -A installed=()
if [[ -f $manifest ]]; then
    while IFS= read -r line || [[ -n $line ]]; do
        [[ ${#line} -gt 66 && ${line:64:2} == "  " ]] ||
            fail "$manifest is damaged: delete it and install again (data files that differ from the new ones are then kept, with the new ones beside them as NAME.new)"
        installed[${line:66}]+=" ${line:0:64}"
    done <"$manifest"
fi

# True when the install wrote content $2 at path $1.
was_installed() {
    [[ " ${installed[$1]-} " == *" $2 "* ]]
}

# Refuses a symbolic link at the path $1 (relative to the program folder) or
# at any folder on the way to it.
refuse_links_on_the_way() {
    local path=$1
    while [[ $path != . && -n $path ]]; do
        [[ ! -L $program_dir/$path ]] ||
            fail "$program_dir/$path is a symbolic link: the install writes only into real folders of the program folder; replace the link by a folder (or a file) of its own and install again"
        path=$(dirname -- "$path")
    done
}

# Writes the manifest atomically from "SHA256  PATH" lines on standard input.
write_manifest() {
    temporary=$(mktemp -- "$program_dir/.$manifest_name.XXXXXX")
    LC_ALL=C sort -u -k2 -k1 >"$temporary"
    chmod 0644 -- "$temporary"
    mv -fT -- "$temporary" "$manifest"
    temporary=
}

for executable in "${executables[@]}"; do
    refuse_links_on_the_way "$executable"
done
mapfile -d '' -t data_files < <(cd -- "$data_dir" && find . -type f -printf '%P\0' | sort -z)
for relative in "${data_files[@]}"; do
    [[ $relative != *$'\n'* ]] || fail "data file name with a line break: $relative"
    refuse_links_on_the_way "$relative"
done

for executable in "${executables[@]}"; do
    place "$build_dir/$executable" "$program_dir/$executable" 0755
done

# What to do with each data file: "copy" where the target is missing or the
# install's own, "same" where it holds the new content already, "keep" where
# it is the user's.
declare -A action=() new_sums=()
for relative in "${data_files[@]}"; do
    target=$program_dir/$relative
    new_sums[$relative]=$(sha256_of "$data_dir/$relative")
    if [[ ! -e $target ]]; then
        action[$relative]=copy
        continue
    fi
    [[ -f $target ]] || fail "$target is in the way of a data file: move it elsewhere and install again"
    current_sum=$(sha256_of "$target")
    if [[ $current_sum == "${new_sums[$relative]}" ]]; then
        action[$relative]=same
    elif was_installed "$relative" "$current_sum"; then
        action[$relative]=copy
    else
        action[$relative]=keep
    fi
done

# Manifest lines: the earlier records of every path for which `$1 PATH` holds,
# then the new content of every shipped file the install writes or has.
records() {
    local relative sum
    for relative in "${!installed[@]}"; do
        "$1" "$relative" || continue
        for sum in ${installed[$relative]}; do
            printf '%s  %s\n' "$sum" "$relative"
        done
    done
    for relative in "${data_files[@]}"; do
        [[ ${action[$relative]} == keep ]] || printf '%s  %s\n' "${new_sums[$relative]}" "$relative"
    done
}

# Every content a file of the install may hold while the copies are made: a
# kill at any point leaves each file matching a record.
every_path() {
    true
}
records every_path | write_manifest

# A NAME.new made by an earlier install is only clutter once NAME holds the
# same content.
remove_redundant_new() {
    local target=$1
    if [[ -f $target.new ]] && cmp -s -- "$target.new" "$target"; then
        rm -f -- "$target.new"
    fi
}

for relative in "${data_files[@]}"; do
    source=$data_dir/$relative
    target=$program_dir/$relative
    case ${action[$relative]} in
    copy)
        mkdir -p -- "$(dirname -- "$target")"
        place "$source" "$target" 0644
        remove_redundant_new "$target"
        ;;
    same)
        remove_redundant_new "$target"
        ;;
    keep)
        cmp -s -- "$source" "$target.new" || place "$source" "$target.new" 0644
        echo "Kept your changed $target; the new version is beside it as $(basename -- "$target").new"
        ;;
    esac
done

# The final record: what each file of the install holds now. A file the user
# changed keeps the record of what the install wrote there, so an edit undone
# is recognised; a path no longer shipped keeps its record while its file is
# there, in case it is shipped again.
kept_or_no_longer_shipped() {
    [[ -f $program_dir/$1 ]] && [[ -z ${action[$1]-} || ${action[$1]} == keep ]]
}
records kept_or_no_longer_shipped | write_manifest

echo "Tessaly is installed in $program_dir"
