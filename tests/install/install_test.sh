#!/usr/bin/env bash
# Installs a build into a temporary program folder and checks what an install
# may and may not change there, and what it adds outside: the links on the
# PATH and the desktop entry, for root and for a normal user, and their
# removal by the uninstall.
#
# usage: install_test.sh CASE TESSALY TESSALY_CLI TESSALY_LAB_ROUTER SOURCE_DIR
# The executables and SOURCE_DIR's scripts and data/ are copied into a fake
# source tree in a temporary folder (with blanks in its paths), so each case can
# change the shipped data and delete the build without touching the real tree.
# Needs root: each case runs in a private mount namespace where /opt,
# /usr/local/bin, /usr/share/applications and /etc/sudoers.d are empty folders
# of its own, so root's installs and a throwaway user's sudo rule stay there.
set -euo pipefail

(($# == 5)) || {
    echo "usage: $0 CASE TESSALY TESSALY_CLI TESSALY_LAB_ROUTER SOURCE_DIR" >&2
    exit 2
}
if [[ ${TESSALY_INSTALL_TEST_MOUNTS-} != private ]]; then
    export TESSALY_INSTALL_TEST_MOUNTS=private
    exec unshare --mount --propagation private bash "$0" "$@"
fi
for folder in /opt /usr/local/bin /usr/share/applications /etc/sudoers.d; do
    mkdir -p "$folder"
    mount -t tmpfs -o mode=0755 tmpfs "$folder"
done

readonly case_name=$1 tessaly=$2 tessaly_cli=$3 tessaly_lab_router=$4 source_dir=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaly install test.XXXXXX")
chmod 0755 "$work"
user=
cleanup() {
    [[ -z $user ]] || userdel "$user" 2>/dev/null || true
    rm -rf -- "$work"
}
trap cleanup EXIT
readonly tree="$work/source tree"
readonly build="$tree/build"
export TESSALY_HOME="$work/program folder"
readonly program=$TESSALY_HOME
readonly output="$work/install output"
readonly script_file=DefaultScript/DefaultScript.txt

mkdir -p -- "$tree/scripts"
for script in install-program.sh install-places.sh uninstall-program.sh run.sh; do
    cp -- "$source_dir/scripts/$script" "$tree/scripts/"
done
mkdir -p -- "$tree/data"
# -L: the copy must never share a file with the real data/, which cases change.
cp -R -L -- "$source_dir/data/." "$tree/data/"

fail() {
    echo "FAIL: $*" >&2
    if [[ -f $output ]]; then
        echo "--- output of the last install:" >&2
        cat -- "$output" >&2
    fi
    exit 1
}

make_build() {
    rm -rf -- "$build"
    mkdir -p -- "$build"
    cp -- "$tessaly" "$tessaly_cli" "$tessaly_lab_router" "$build/"
}

install_program() {
    bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1 || fail "the install failed"
}

kept_lines() {
    grep -c -- '\.new$' "$output" || true
}

new_files() {
    find "$program" -name '*.new' -printf '%P\n' | sort
}

# Fails unless every shipped file is in the program folder $1 with its shipped
# content, but for the file $2.
expect_shipped_data_in() {
    local relative
    while IFS= read -r -d '' relative; do
        [[ $relative == "${2-}" ]] && continue
        cmp -s -- "$tree/data/$relative" "$1/$relative" || fail "$relative is not the shipped one"
    done < <(cd -- "$tree/data" && find . -type f -printf '%P\0')
}

expect_shipped_data() {
    expect_shipped_data_in "$program" "${1-}"
}

# Checksums of every file in the program folder, to prove an install changed nothing.
program_snapshot() {
    (cd -- "$program" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

case_fresh_install() {
    make_build
    install_program
    for executable in tessaly tessaly-cli tessaly-lab-router; do
        [[ -x $program/$executable ]] || fail "$executable is not installed as an executable"
        cmp -s -- "$build/$executable" "$program/$executable" || fail "$executable differs from the build's"
    done
    expect_shipped_data
    [[ -z $(new_files) ]] || fail "a fresh install made .new files: $(new_files)"
    [[ $(kept_lines) == 0 ]] || fail "a fresh install reported kept files"

    # The installed programs take the program folder for theirs: the default
    # database appears there and the template beside them is found.
    "$program/tessaly-cli" databases >"$work/databases" || fail "tessaly-cli databases failed"
    grep -qx ConfDB "$work/databases" || fail "tessaly-cli databases did not list ConfDB"
    [[ -f $program/ConfDB/ConfDB.db ]] || fail "no ConfDB/ConfDB.db in the program folder"
    "$program/tessaly-cli" analyze "$program/Sample/LA_World_Trade_Center_Core_Switch_Config.txt" >/dev/null ||
        fail "tessaly-cli analyze with the installed default template failed"
    # The manual sends newcomers to the lab router with its user and password.
    "$program/tessaly-lab-router" --help >"$work/lab router help" || fail "tessaly-lab-router --help failed"
    grep -q "user admin, password lab-pass" "$work/lab router help" ||
        fail "tessaly-lab-router --help does not name its login"
}

case_edited_file_kept() {
    make_build
    install_program
    printf '\n; my own rule\n' >>"$program/$script_file"
    cp -- "$program/$script_file" "$work/edited"
    printf '\n; shipped later\n' >>"$tree/data/$script_file"

    # The edit survives, the new version waits beside it, and one line says so,
    # on every install until the user settles it.
    for round in 1 2; do
        install_program
        cmp -s -- "$work/edited" "$program/$script_file" || fail "install $round overwrote the edited $script_file"
        cmp -s -- "$tree/data/$script_file" "$program/$script_file.new" || fail "install $round: $script_file.new is not the new version"
        [[ $(new_files) == "$script_file.new" ]] || fail "install $round: unexpected .new files: $(new_files)"
        [[ $(kept_lines) == 1 ]] || fail "install $round: expected one line about the kept file"
        grep -q -- "DefaultScript.txt.new$" "$output" || fail "install $round: the line does not name DefaultScript.txt.new"
        expect_shipped_data "$script_file"
    done

    # Taking the new version makes the file the install's own again: no line,
    # the leftover .new goes, and the next shipped change replaces it.
    cp -- "$program/$script_file.new" "$program/$script_file"
    install_program
    [[ $(kept_lines) == 0 ]] || fail "a file equal to the new version was reported as kept"
    [[ -z $(new_files) ]] || fail "the redundant .new stayed: $(new_files)"
    printf '\n; shipped even later\n' >>"$tree/data/$script_file"
    install_program
    [[ -z $(new_files) && $(kept_lines) == 0 ]] || fail "the adopted file was treated as edited"
    expect_shipped_data
}

case_undone_edit_replaced() {
    make_build
    install_program
    cp -- "$program/$script_file" "$work/original"
    printf '\n; my own rule\n' >>"$program/$script_file"
    printf '\n; shipped later\n' >>"$tree/data/$script_file"
    install_program
    [[ $(kept_lines) == 1 ]] || fail "the edited file was not reported as kept"

    # Back to what the first install wrote, the file is the install's own again.
    cp -- "$work/original" "$program/$script_file"
    install_program
    [[ $(kept_lines) == 0 ]] || fail "a file as the last install wrote it was reported as kept"
    [[ -z $(new_files) ]] || fail "a file as the last install wrote it kept a .new: $(new_files)"
    expect_shipped_data
}

case_edit_equal_to_new_version() {
    make_build
    install_program
    printf '\n; fixed upstream\n' >>"$tree/data/$script_file"
    cp -- "$tree/data/$script_file" "$program/$script_file"
    install_program
    [[ $(kept_lines) == 0 ]] || fail "a file already equal to the new version was reported"
    [[ -z $(new_files) ]] || fail "a file already equal to the new version got a .new: $(new_files)"
    expect_shipped_data
}

case_unedited_data_updated() {
    make_build
    install_program
    printf 'changed\n' >>"$tree/data/Sample/LA_World_Trade_Center_Core_Switch_Config.txt"
    printf 'changed\n' >>"$tree/data/Tessaly_Manual.html"
    mkdir -p -- "$tree/data/manual"
    printf 'not really a picture\n' >"$tree/data/manual/quick start 1.png"
    # The new executable differs from the running one; the old file must stay
    # intact for whoever still has it open.
    printf 'x' >>"$build/tessaly-cli"
    exec {running}<"$program/tessaly-cli"
    install_program
    cmp -s -- "$tessaly_cli" "/proc/self/fd/$running" || fail "the install wrote into the running executable"
    exec {running}<&-
    cmp -s -- "$build/tessaly-cli" "$program/tessaly-cli" || fail "tessaly-cli was not replaced"
    expect_shipped_data
    [[ -z $(new_files) ]] || fail "unedited files got .new versions: $(new_files)"
    [[ $(kept_lines) == 0 ]] || fail "unedited files were reported as kept"

    local before
    before=$(program_snapshot)
    install_program
    [[ $(program_snapshot) == "$before" ]] || fail "installing the same build again changed the program folder"
    [[ $(kept_lines) == 0 ]] || fail "installing the same build again reported kept files"
}

case_rebuild_keeps_user_data() {
    make_build
    install_program
    printf 'hostname core1\ninterface Vlan1\n' >"$work/config.txt"
    "$program/tessaly-cli" save core1 "$work/config.txt" >/dev/null || fail "tessaly-cli save failed"
    printf '10.0.0.1 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOexampleexampleexampleexampleexampleexam\n' >"$program/known_hosts"
    printf '2026-12-15 14:03:07\tcore1\tOK\n' >"$program/TaskRuns.log"
    printf 'my own template\n' >"$program/DefaultScript/Mine.txt"
    mkdir -p -- "$program/Tasks"
    printf '[Task]\nMethod=Telnet\nTarget=10.0.0.1\n' >"$program/Tasks/core1.task"
    local user_files=(ConfDB/ConfDB.db known_hosts TaskRuns.log DefaultScript/Mine.txt Tasks/core1.task)
    mkdir -p -- "$work/saved"
    for relative in "${user_files[@]}"; do
        [[ -f $program/$relative ]] || fail "$relative was not made"
        mkdir -p -- "$work/saved/$(dirname -- "$relative")"
        cp -- "$program/$relative" "$work/saved/$relative"
    done

    rm -rf -- "$build"
    make_build
    install_program
    for relative in "${user_files[@]}"; do
        cmp -s -- "$work/saved/$relative" "$program/$relative" || fail "$relative changed across the rebuild"
    done
    "$program/tessaly-cli" records ConfDB | grep -q '^core1' || fail "the saved record is gone"
}

case_clear_errors() {
    mkdir -p -- "$build"
    cp -- "$tessaly" "$build/"
    if bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1; then
        fail "an install from a build without tessaly-cli succeeded"
    fi
    grep -q "tessaly-cli is missing" "$output" || fail "no message names the missing executable"
    [[ ! -e $program ]] || fail "a failed install created the program folder"

    make_build
    if bash "$tree/scripts/install-program.sh" "$build" "$build/program" >"$output" 2>&1; then
        fail "an install into the build folder succeeded"
    fi
    grep -q "outside the build folder" "$output" || fail "no message explains the refused program folder"
    [[ ! -e $build/program ]] || fail "a refused install created its program folder"
}

# Runs the install with a cp that kills it while it copies the data file
# named $1, as a power cut or kill -9 would; the install must not finish.
install_killed_at() {
    local bin="$work/killing bin"
    mkdir -p -- "$bin"
    cat >"$bin/cp" <<EOF
#!/usr/bin/env bash
for argument in "\$@"; do
    [[ \$argument == */"$1" ]] && kill -KILL \$PPID
done
exec /bin/cp "\$@"
EOF
    chmod +x -- "$bin/cp"
    if PATH="$bin:$PATH" bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1; then
        fail "the install was not killed"
    fi
}

case_interrupted_install_finished() {
    make_build
    # A first install killed midway, then a release with changed data, then
    # one more killed midway through that update.
    install_killed_at Tessaly_Manual.html
    install_program
    [[ $(kept_lines) == 0 ]] || fail "files of the killed first install were taken for the user's"
    printf 'changed\n' >>"$tree/data/DiffIgnore.txt"
    printf 'changed\n' >>"$tree/data/Tessaly_Manual.html"
    install_killed_at Tessaly_Manual.html
    install_program
    expect_shipped_data
    [[ -z $(new_files) ]] || fail "files of the killed update got .new versions: $(new_files)"
    [[ $(kept_lines) == 0 ]] || fail "files of the killed update were taken for the user's"
}

case_symlinked_subfolder_refused() {
    make_build
    install_program
    local elsewhere="$work/elsewhere"
    mv -- "$program/Sample" "$elsewhere"
    ln -s -- "$elsewhere" "$program/Sample"
    local before
    before=$(cd -- "$elsewhere" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
    printf 'changed\n' >>"$tree/data/Sample/LA_World_Trade_Center_Core_Switch_Config.txt"
    if bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1; then
        fail "an install through a symbolic link succeeded"
    fi
    grep -q "$program/Sample is a symbolic link" "$output" || fail "no message names the symbolic link"
    [[ $(cd -- "$elsewhere" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) == "$before" ]] ||
        fail "the install wrote through the symbolic link"
}

# A throwaway user whose home is in the work folder.
home=
make_user() {
    user=tessaly-test-$$
    home=$work/home
    useradd -M -d "$home" -s /bin/bash "$user"
    mkdir -p -- "$home"
    chown "$user:" "$home"
}

# Runs a command as the throwaway user, with a PATH that lacks ~/.local/bin as
# at the first login, and no TESSALY_HOME.
as_user() {
    runuser -u "$user" -- env -u TESSALY_HOME HOME="$home" PATH=/usr/bin:/bin "$@"
}

# Fails unless the links of both programs on the PATH in $1 lead into the program folder $2.
expect_links() {
    local executable
    for executable in tessaly tessaly-cli; do
        [[ -L $1/$executable && $(readlink -- "$1/$executable") == "$2/$executable" ]] ||
            fail "$1/$executable does not lead to $2/$executable"
    done
}

# Fails unless the desktop entry $1 is valid and starts the program of folder $2 there.
expect_desktop_entry() {
    desktop-file-validate "$1" >"$work/validation" 2>&1 && [[ ! -s $work/validation ]] ||
        fail "desktop-file-validate has objections to $1: $(cat -- "$work/validation")"
    grep -qxF "Exec=\"$2/tessaly\"" "$1" || fail "the desktop entry does not start $2/tessaly: $(grep ^Exec "$1")"
    grep -qxF "Path=$2" "$1" || fail "the desktop entry does not start the program in its folder: $(grep ^Path "$1")"
    grep -qxF "Icon=$2/tessaly.svg" "$1" && [[ -s $2/tessaly.svg ]] || fail "the desktop entry has no icon of the install"
}

case_root_install() {
    make_build
    unset TESSALY_HOME
    PATH=/usr/local/bin:/usr/bin:/bin bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1 || fail "the install failed"
    grep -qx "Installing Tessaly into /opt/tessaly" "$output" || fail "the install did not say where it goes"
    [[ -x /opt/tessaly/tessaly && -x /opt/tessaly/tessaly-cli ]] || fail "the programs are not in /opt/tessaly"
    expect_links /usr/local/bin /opt/tessaly
    expect_desktop_entry /usr/share/applications/tessaly.desktop /opt/tessaly
    PATH=/usr/local/bin:/usr/bin:/bin tessaly-cli --help >"$work/help" && grep -q "^usage: tessaly-cli" "$work/help" ||
        fail "tessaly-cli --help does not work from the PATH"
    ! grep -q "not on your PATH" "$output" || fail "a PATH hint for /usr/local/bin"
}

case_user_install() {
    make_user
    make_build
    as_user bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1 || fail "the user's install failed"
    local folder=$home/.local/share/tessaly
    [[ $(stat -c %U -- "$folder/tessaly") == "$user" ]] || fail "the user's program is not theirs"
    expect_shipped_data_in "$folder"
    expect_links "$home/.local/bin" "$folder"
    expect_desktop_entry "$home/.local/share/applications/tessaly.desktop" "$folder"
    as_user env PATH="$home/.local/bin:/usr/bin:/bin" tessaly-cli --help >"$work/help" &&
        grep -q "^usage: tessaly-cli" "$work/help" || fail "tessaly-cli --help does not work from the user's PATH"
    grep -q "$home/.local/bin is not on your PATH yet" "$output" || fail "no hint that ~/.local/bin is not on the PATH yet"
    [[ -z $(find /opt /usr/local/bin /usr/share/applications -mindepth 1) ]] || fail "the user's install wrote outside the user's home"
}

case_other_folder_refused() {
    make_build
    TESSALY_HOME=/opt/mine bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1 || fail "the install into /opt/mine failed"
    printf 'hostname core1\n' >"$work/config.txt"
    /opt/mine/tessaly-cli save core1 "$work/config.txt" >/dev/null || fail "tessaly-cli save failed"
    cp -- /opt/mine/ConfDB/ConfDB.db "$work/saved.db"

    # TESSALY_HOME lost (by sudo, say): the default folder is refused.
    unset TESSALY_HOME
    if bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1; then
        fail "an install into another folder than the last install's succeeded"
    fi
    grep -q "the last install is in /opt/mine, but this one would go to /opt/tessaly" "$output" ||
        fail "the refusal does not name both folders"
    grep -q -- "--move" "$output" || fail "the refusal does not offer --move"
    [[ ! -e /opt/tessaly ]] || fail "the refused install made /opt/tessaly"
    expect_links /usr/local/bin /opt/mine

    bash "$tree/scripts/install-program.sh" --move "$build" >"$output" 2>&1 || fail "the install with --move failed"
    [[ ! -e /opt/mine ]] || fail "--move left the old folder"
    cmp -s -- "$work/saved.db" /opt/tessaly/ConfDB/ConfDB.db || fail "--move did not bring the database along"
    expect_links /usr/local/bin /opt/tessaly
    expect_desktop_entry /usr/share/applications/tessaly.desktop /opt/tessaly

    # A folder named on purpose is a new program folder beside the last one.
    TESSALY_HOME=/opt/second bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1 ||
        fail "an install into a named folder was refused"
    grep -q "The last install, in /opt/tessaly, stays as it is" "$output" || fail "no line says the last install stays"
    cmp -s -- "$work/saved.db" /opt/tessaly/ConfDB/ConfDB.db || fail "the last install's data changed"
    expect_links /usr/local/bin /opt/second
}

case_system_install_not_shadowed() {
    make_build
    env -u TESSALY_HOME bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1 || fail "root's install failed"
    make_user
    # Earlier versions made no links: the folder alone counts too.
    rm -f /usr/local/bin/tessaly /usr/local/bin/tessaly-cli
    if as_user bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1; then
        fail "a user's first install beside the one for all users went ahead unasked"
    fi
    grep -q "Tessaly is installed for all users in /opt/tessaly" "$output" || fail "the refusal does not name /opt/tessaly"
    [[ ! -e $home/.local ]] || fail "the refused install wrote into the user's home"
    as_user env TESSALY_HOME="$home/.local/share/tessaly" bash "$tree/scripts/install-program.sh" "$build" >"$output" 2>&1 ||
        fail "a user's install into a named folder was refused"
    expect_links "$home/.local/bin" "$home/.local/share/tessaly"
}

# The user's clone, with the package step and the build as stubs that say who
# ran them, and a program that says where it started: run.sh's own work is
# what is checked.
make_stubbed_tree() {
    make_build
    for step in install-deps build; do
        printf '#!/usr/bin/env bash\necho "%s as $(id -un)"\n' "$step" >"$tree/scripts/$step.sh"
    done
    printf '#!/usr/bin/env bash\necho "started in $PWD as $(id -un)"\n' >"$build/tessaly"
    chmod 0755 "$build/tessaly"
    chown -R "$user:" "$tree"
}

case_run_as_user() {
    make_user
    make_stubbed_tree
    as_user bash "$tree/scripts/run.sh" >"$output" 2>&1 || fail "run.sh as a user failed"
    grep -qx "build as $user" "$output" || fail "the build did not run as the user"
    grep -qx "started in $home/.local/share/tessaly as $user" "$output" ||
        fail "the program did not start as the user in its program folder"
}

case_run_under_sudo() {
    make_user
    make_stubbed_tree
    printf '%s ALL=(ALL) NOPASSWD: ALL\n' "$user" >/etc/sudoers.d/tessaly-test
    chmod 0440 /etc/sudoers.d/tessaly-test
    sudo_run() {
        runuser -u "$user" -- env HOME="$home" PATH=/usr/bin:/bin "$@" sudo -n bash "$tree/scripts/run.sh" >"$output" 2>&1
    }

    # The user's own choice of folder, then sudo, which drops TESSALY_HOME.
    as_user env TESSALY_HOME="$home/mine" bash "$tree/scripts/run.sh" >"$output" 2>&1 || fail "run.sh into ~/mine failed"
    if sudo_run TESSALY_HOME="$home/mine"; then
        fail "run.sh under sudo installed elsewhere than the last install"
    fi
    grep -qx "install-deps as root" "$output" || fail "the package step under sudo did not run as root"
    grep -q "the last install is in $home/mine" "$output" || fail "the refusal under sudo does not name the last install"
    [[ ! -e $home/.local/share/tessaly && -z $(ls -A /opt) ]] || fail "the refused run made a program folder"

    rm -rf -- "$home/mine" "$home/.local"
    sudo_run || fail "run.sh under sudo failed"
    grep -qx "install-deps as root" "$output" || fail "the package step under sudo did not run as root"
    ! grep -q "build as root" "$output" || fail "the build under sudo ran as root"
    grep -qx "started in $home/.local/share/tessaly as $user" "$output" ||
        fail "under sudo the program did not start as the user in the user's program folder"
    [[ -z $(find "$home" ! -user "$user") && -z $(ls -A /opt) ]] || fail "run.sh under sudo left files of root"
}

case_uninstall_keeps_data() {
    make_user
    make_build
    as_user bash "$tree/scripts/install-program.sh" "$build" >/dev/null 2>&1 || fail "the install failed"
    local folder=$home/.local/share/tessaly
    printf 'hostname core1\n' >"$work/config.txt"
    as_user "$folder/tessaly-cli" save core1 "$work/config.txt" >/dev/null || fail "tessaly-cli save failed"
    as_user bash -c 'cd -- "$1" && mkdir -m 700 Tasks && printf "[Task]\n" >Tasks/core1.task &&
        printf "10.0.0.1 ssh-ed25519 AAAA\n" >known_hosts && printf "run\n" >TaskRuns.log &&
        printf "mine\n" >DefaultScript/Mine.txt && printf "; my rule\n" >>DefaultScript/DefaultScript.txt' _ "$folder"
    printf '\n; shipped later\n' >>"$tree/data/$script_file"
    as_user bash "$tree/scripts/install-program.sh" "$build" >/dev/null 2>&1 || fail "the second install failed"
    [[ -f $folder/$script_file.new ]] || fail "no $script_file.new to be removed"
    local data=(ConfDB/ConfDB.db Tasks/core1.task known_hosts TaskRuns.log DefaultScript/Mine.txt "$script_file")
    mkdir -p -- "$work/saved"
    (cd -- "$folder" && cp --parents -- "${data[@]}" "$work/saved/")

    as_user bash "$tree/scripts/uninstall-program.sh" >"$output" 2>&1 || fail "the uninstall failed"
    diff -r -- "$work/saved" "$folder" >/dev/null || fail "the uninstall did not leave exactly the data: $(diff -r -- "$work/saved" "$folder")"
    [[ -z $(ls -A "$home/.local/bin") && ! -e $home/.local/share/applications/tessaly.desktop ]] ||
        fail "the uninstall left links or the desktop entry"
    grep -q "your data stays in $folder" "$output" || fail "the uninstall does not say where the data stays"

    # Without data nothing is left.
    as_user env TESSALY_HOME="$home/fresh" bash "$tree/scripts/install-program.sh" "$build" >/dev/null 2>&1 ||
        fail "the fresh install failed"
    as_user env TESSALY_HOME="$home/fresh" bash "$tree/scripts/uninstall-program.sh" >"$output" 2>&1 ||
        fail "the uninstall of the fresh install failed"
    [[ ! -e $home/fresh ]] || fail "the uninstall left the fresh program folder: $(ls -AR "$home/fresh")"
}

# The backup line of the README and the manual, run against the program folder.
case_backup_line() {
    make_build
    install_program
    local document line
    for document in README.md data/Tessaly_Manual.html; do
        line=$(grep -o '(umask 077 .*tessaly-backup.tar.gz.*)' "$source_dir/$document" | sed 's/&amp;/\&/g') ||
            fail "no backup line in $document"
        line=${line//'~/tessaly-backup.tar.gz'/'"$archive"'}
        line=${line//'~/.local/share/tessaly'/'"$folder"'}
        # A fresh install has no tasks, host keys or run log yet.
        rm -f -- "$work/backup.tar.gz"
        archive=$work/backup.tar.gz folder=$program bash -c "$line" >"$output" 2>&1 || fail "the backup line of $document fails on a fresh install"
        [[ $(stat -c %a -- "$work/backup.tar.gz") == 600 ]] || fail "the backup of $document is readable by others"
        tar tzf "$work/backup.tar.gz" | grep -qx DiffIgnore.txt || fail "the backup of $document lacks DiffIgnore.txt"
    done
    "$program/tessaly-cli" databases >/dev/null
    mkdir -p -- "$program/Tasks"
    touch -- "$program/Tasks/core1.task" "$program/known_hosts" "$program/TaskRuns.log"
    archive=$work/backup.tar.gz folder=$program bash -c "$line" >"$output" 2>&1 || fail "the backup line fails"
    tar tzf "$work/backup.tar.gz" >"$work/listed"
    for relative in ConfDB/ConfDB.db Tasks/core1.task known_hosts TaskRuns.log "$script_file"; do
        grep -qx "$relative" "$work/listed" || fail "the backup lacks $relative"
    done
}

# run.sh's packages are the program's: no test peer, test tool or test library.
case_package_lists() {
    local program_list all_list package
    program_list=$(bash "$source_dir/scripts/install-deps.sh" --list program)
    all_list=$(bash "$source_dir/scripts/install-deps.sh" --list tests)
    local test_only=(libgtest-dev libgmock-dev libbenchmark-dev openssh-server python3-aiosmtpd busybox-static
                     xvfb xauth xdotool xclip imagemagick desktop-file-utils sudo)
    for package in "${test_only[@]}"; do
        ! grep -qx -- "$package" <<<"$program_list" || fail "run.sh's package list holds the test-only $package"
        grep -qx -- "$package" <<<"$all_list" || fail "test.sh's package list lacks $package"
    done
    while IFS= read -r package; do
        grep -qx -- "$package" <<<"$all_list" || fail "test.sh's package list lacks the program's $package"
    done <<<"$program_list"
}

case_function="case_$case_name"
declare -F "$case_function" >/dev/null || {
    echo "unknown case: $case_name" >&2
    exit 2
}
"$case_function"
echo "PASS: $case_name"
