#!/usr/bin/env bash
# Installs a build of Tessaly into its program folder, the folder of the
# executables, where the user's databases (ConfDB/), tasks (Tasks/), SSH host
# keys (known_hosts) and run log (TaskRuns.log) live too. Keeping that folder
# out of the build tree means deleting or rebuilding build/ loses none of them.
# The programs are linked onto the PATH and a desktop entry puts Tessaly into
# the desktop's menu.
#
# usage: install-program.sh [--move] BUILD_DIR [PROGRAM_DIR]
#   PROGRAM_DIR defaults to $TESSALY_HOME, else ~/.local/share/tessaly, or
#   /opt/tessaly for root. The links go to ~/.local/bin (root: /usr/local/bin),
#   the desktop entry to ~/.local/share/applications (root: /usr/share/applications).
#
# The last install is the one the link bin/tessaly leads to. An install into
# another folder is refused unless the folder was named (PROGRAM_DIR or
# TESSALY_HOME), so a TESSALY_HOME lost on the way (sudo drops it) never starts
# an empty program folder silently; --move moves the last install's folder,
# data and all, to the new place first.
#
# The executables are always replaced. Each file of data/ is copied only where
# the user has not changed it: the install records the SHA-256 of every data
# file it writes in PROGRAM_DIR/.tessaly-install.sha256, and a file whose content
# matches no record is the user's, so it is kept and the new version is put
# beside it as NAME.new (recorded too, so an uninstall knows it). The record of
# a file is written before the file, with the content it had and the content it
# gets, so an install killed midway is finished by the next one. Symbolic links
# inside the program folder are refused, so no install writes through one.
# Nothing else is touched.
set -euo pipefail

self=$(basename "$0")
readonly self
readonly manifest_name=.tessaly-install.sha256

fail() {
    echo "$self: $*" >&2
    exit 1
}

usage() {
    echo "usage: $self [--move] BUILD_DIR [PROGRAM_DIR]  (PROGRAM_DIR default: \$TESSALY_HOME, else ~/.local/share/tessaly; root: /opt/tessaly)" >&2
    exit 2
}

move=false
if [[ ${1-} == --move ]]; then
    move=true
    shift
fi
(($# >= 1 && $# <= 2)) || usage

source_dir=$(realpath -m -- "$(dirname "$0")/..")
data_dir=$source_dir/data
build_dir=$(realpath -m -- "$1")
# shellcheck source=install-places.sh
source "$source_dir/scripts/install-places.sh"
readonly executables=("${programs[@]}")  # the list is in install-places.sh
program_dir=$(realpath -m -- "${2:-$default_program_dir}")
manifest=$program_dir/$manifest_name
named=false
[[ $# == 2 || -n ${TESSALY_HOME-} ]] && named=true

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

[[ $program_dir != *$'\n'* ]] || fail "the program folder's name has a line break: choose another folder"

if ((EUID == 0)) && [[ -n ${SUDO_USER-} && $SUDO_USER != root ]]; then
    echo "Installing Tessaly into $program_dir, for all users (as root under sudo, which does not pass TESSALY_HOME on; to install for yourself, run without sudo)"
else
    echo "Installing Tessaly into $program_dir"
fi

# Another folder than the last install's gets none of its data: only when asked.
if [[ -n $last_program_dir && $last_program_dir != "$program_dir" ]]; then
    if $move; then
        if [[ -e $program_dir ]]; then
            rmdir -- "$program_dir" 2>/dev/null ||
                fail "cannot move $last_program_dir to $program_dir: that folder is not empty"
        fi
        is_within "$program_dir" "$last_program_dir" && fail "cannot move $last_program_dir into itself"
        mkdir -p -- "$(dirname -- "$program_dir")"
        mv -T -- "$last_program_dir" "$program_dir" || fail "moving $last_program_dir to $program_dir failed"
        echo "Moved $last_program_dir, with your data, to $program_dir"
    elif $named; then
        echo "The last install, in $last_program_dir, stays as it is with its data; the PATH and the menu now lead to $program_dir"
    else
        fail "the last install is in $last_program_dir, but this one would go to $program_dir (TESSALY_HOME is not set). To update the last install, set TESSALY_HOME=$last_program_dir; to move it here with its data, add --move; to start a new program folder, name it with TESSALY_HOME"
    fi
fi

# A first install of one's own beside the one for all users would not see its data.
if [[ -z $last_program_dir && -n $system_program_dir && $system_program_dir != "$program_dir" ]] && ! $named; then
    fail "Tessaly is installed for all users in $system_program_dir, with the data made there, and this install would start your own program folder $program_dir. To update the one for all users, run as root in a login shell (su -, which sudo is not); to start your own, name it: TESSALY_HOME=$program_dir"
fi

if ! mkdir -p -- "$program_dir" 2>/dev/null || [[ ! -w $program_dir ]]; then
    fail "cannot write to the program folder $program_dir: set TESSALY_HOME to a folder you can write"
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
        if [[ ${action[$relative]} == keep ]]; then
            printf '%s  %s\n' "${new_sums[$relative]}" "$relative.new"
        else
            printf '%s  %s\n' "${new_sums[$relative]}" "$relative"
        fi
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

# On the PATH: a link per program, replacing only links of an earlier install
# (or links that lead nowhere), never a program of someone else.
mkdir -p -- "$bin_dir"
for executable in "${executables[@]}"; do
    link=$bin_dir/$executable
    if [[ -e $link || -L $link ]]; then
        [[ -L $link ]] || fail "$link is in the way and is not a link of an earlier install: move it away and install again"
        previous=$(dirname -- "$(realpath -m -- "$link")")
        [[ ! -e $previous/$executable ]] || is_program_folder "$previous" ||
            fail "$link leads to $(realpath -m -- "$link"), which is not a Tessaly install: move the link away and install again"
    fi
    temporary=$(mktemp -u -- "$bin_dir/.$executable.XXXXXX")
    ln -s -- "$program_dir/$executable" "$temporary"
    mv -fT -- "$temporary" "$link"
    temporary=
done

# A value of a desktop entry, with its backslashes escaped.
desktop_string() {
    local value=${1//\\/\\\\}
    printf '%s' "$value"
}
# The program's path as the Exec key's quoted argument.
desktop_exec_argument() {
    local value=$1
    value=${value//\\/\\\\}
    value=${value//\"/\\\"}
    value=${value//\`/\\\`}
    value=${value//\$/\\\$}
    value=${value//%/%%}
    desktop_string "\"$value\""
}

# In the menu; started with the program folder as working folder, where the
# scratch pictures go.
mkdir -p -- "$applications_dir"
temporary=$(mktemp -- "$applications_dir/.tessaly.desktop.XXXXXX")
cat >"$temporary" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tessaly
GenericName=Network Configuration Tool
Comment=Analyse, back up and compare the configurations of routers and switches
Exec=$(desktop_exec_argument "$program_dir/tessaly")
Path=$(desktop_string "$program_dir")
Icon=$(desktop_string "$program_dir/tessaly.svg")
Terminal=false
Categories=Network;
Keywords=router;switch;configuration;backup;telnet;ssh;
ENTRY
chmod 0644 -- "$temporary"
mv -fT -- "$temporary" "$desktop_entry"
temporary=

echo "Tessaly is installed in $program_dir"
echo "Start it from the desktop's menu or with: tessaly (and tessaly-cli --help), linked in $bin_dir"
if [[ ":$PATH:" != *":$bin_dir:"* ]]; then
    echo "$bin_dir is not on your PATH yet: it is from your next login (Debian adds ~/.local/bin when it exists); until then run export PATH=\"$bin_dir:\$PATH\""
fi
