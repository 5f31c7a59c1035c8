# Installing Debian packages, for the scripts that need some: sourced, not run.
#   ensure_debian_packages [--update] PACKAGE...
# installs those of PACKAGE... that are not installed yet, without prompts, and does nothing when
# all are. apt-get update runs only when something is missing, or in any case with --update (after
# a change to apt's sources). apt-get runs as root: through sudo when the caller is not root.

as_root() { # command and its arguments
    if [ "$(id -u)" -ne 0 ]; then
        sudo "$@"
    else
        "$@"
    fi
}

ensure_debian_packages() {
    local update=no p
    if [ "${1:-}" = --update ]; then
        update=yes
        shift
    fi
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ] && [ "$update" = no ]; then
        return 0
    fi
    export DEBIAN_FRONTEND=noninteractive
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
    fi
    as_root apt-get update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}
