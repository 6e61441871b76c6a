# Where an install of Tessaly goes; sourced by run.sh, install-program.sh and
# uninstall-program.sh so they agree.
#
# Every program of the install: copied from the build, linked onto the PATH,
# removed by an uninstall. A new program is one more name here.
programs=(tessaly tessaly-cli tessaly-lab-router)

# Sets, for the user running the script:
#   default_program_dir  $TESSALY_HOME, else /opt/tessaly for root and
#                        ~/.local/share/tessaly for anyone else
#   bin_dir              where the programs are linked: /usr/local/bin or ~/.local/bin
#   applications_dir     where the desktop entry goes: /usr/share/applications
#                        or ~/.local/share/applications
#   desktop_entry        the desktop entry's path
#   last_program_dir     the program folder of the last install, the one the
#                        link bin_dir/tessaly leads to (empty when none is left)
#   system_program_dir   for anyone but root, the install for all users (root's
#                        last one, or /opt/tessaly as earlier versions made it),
#                        empty when there is none

if ((EUID == 0)); then
    default_program_dir=/opt/tessaly
    bin_dir=/usr/local/bin
    applications_dir=/usr/share/applications
else
    : "${HOME:?HOME is not set}"
    default_program_dir=$HOME/.local/share/tessaly
    bin_dir=$HOME/.local/bin
    applications_dir=$HOME/.local/share/applications
fi
default_program_dir=$(realpath -m -- "${TESSALY_HOME:-$default_program_dir}")
desktop_entry=$applications_dir/tessaly.desktop

# True when $1 holds an install of Tessaly.
is_program_folder() {
    [[ -f $1/.tessaly-install.sha256 ]]
}

# The program folder the link $1 leads to, when it leads to an install.
linked_program_folder() {
    local folder
    [[ -L $1 ]] || return 0
    folder=$(dirname -- "$(realpath -m -- "$1")")
    is_program_folder "$folder" && echo "$folder"
    return 0
}

last_program_dir=$(linked_program_folder "$bin_dir/tessaly")
system_program_dir=
if ((EUID != 0)); then
    system_program_dir=$(linked_program_folder /usr/local/bin/tessaly)
    [[ -n $system_program_dir ]] || ! is_program_folder /opt/tessaly || system_program_dir=/opt/tessaly
fi
