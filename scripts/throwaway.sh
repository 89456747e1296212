# What the scripts that run a command next to a throwaway server share (sourced, not run):
# running a program as the postgres user, and running the command so that a signal to the
# script ends the command first and then the server.

# Runs its arguments as the postgres user when run as root: the servers refuse root.
as_postgres() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Makes the function named $1 stop the server when the script exits, however it exits; on
# INT or TERM the command of run_command is ended first.
stop_on_exit() {
    stop_function=$1
    trap "$stop_function" EXIT
    trap 'end_command; "$stop_function"; exit 130' INT
    trap 'end_command; "$stop_function"; exit 143' TERM
}

child=
end_command() {
    if [ -n "$child" ]; then
        kill -TERM "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
}

# Runs "$@" in the background, so that a signal is handled at once, and exits with its status.
run_command() {
    "$@" <&0 &
    child=$!
    local status=0
    wait "$child" || status=$?
    child=
    exit "$status"
}
