#!/usr/bin/env bash
# Installs a build into a temporary program folder and checks what an install
# may and may not change there.
#
# usage: install_test.sh CASE TESSALY TESSALY_CLI TESSALY_LAB_ROUTER SOURCE_DIR
# The executables and SOURCE_DIR's installer and data/ are copied into a fake
# source tree in a temporary folder (with blanks in its paths), so each case can
# change the shipped data and delete the build without touching the real tree.
set -euo pipefail

(($# == 5)) || {
    echo "usage: $0 CASE TESSALY TESSALY_CLI TESSALY_LAB_ROUTER SOURCE_DIR" >&2
    exit 2
}
readonly case_name=$1 tessaly=$2 tessaly_cli=$3 tessaly_lab_router=$4 source_dir=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaly install test.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
readonly tree="$work/source tree"
readonly build="$tree/build"
export TESSALY_HOME="$work/program folder"
readonly program=$TESSALY_HOME
readonly output="$work/install output"
readonly script_file=DefaultScript/DefaultScript.txt

mkdir -p -- "$tree/scripts"
cp -- "$source_dir/scripts/install-program.sh" "$tree/scripts/"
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

# Fails unless every shipped file is in the program folder with its shipped content.
expect_shipped_data() {
    local relative
    while IFS= read -r -d '' relative; do
        [[ $relative == "${1-}" ]] && continue
        cmp -s -- "$tree/data/$relative" "$program/$relative" || fail "$relative is not the shipped one"
    done < <(cd -- "$tree/data" && find . -type f -printf '%P\0')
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

case_function="case_$case_name"
declare -F "$case_function" >/dev/null || {
    echo "unknown case: $case_name" >&2
    exit 2
}
"$case_function"
echo "PASS: $case_name"
