# What every script in scripts/ honours; each sources this file from the source tree's root.
#
#   OSTINADE_BUILD_DIR       the build folder (default build/); a relative path is taken from the
#                            source tree's root. scripts/build, test, run and measure build and
#                            run there; the program folder is OSTINADE_BUILD_DIR/ostinade/.
#   OSTINADE_ASAN_BUILD_DIR  scripts/sanitize's folder (default OSTINADE_BUILD_DIR-asan)
#   OSTINADE_FUZZ_BUILD_DIR  scripts/fuzz's folder (default OSTINADE_BUILD_DIR-fuzz)
#   OSTINADE_JOBS            parallel jobs of every build and of ctest (default: every core,
#                            nproc); scripts/build -jN and -j N set it for that one build
#   OSTINADE_BUILD_TYPE      CMake's build type of scripts/build (default RelWithDebInfo)
#
# Arguments: scripts/build passes any other argument to CMake's configure step (-DNAME=VALUE);
# scripts/test and scripts/sanitize pass theirs to ctest (e.g. -R e2e, --repeat until-pass:2).
# The folders are exported as absolute paths, so a script started by another one uses the same.

ostinade_fail() {
    echo "${0##*/}: $*" >&2
    exit 2
}

# PATH made absolute against the source tree's root.
ostinade_absolute() {
    case $1 in
        /*) echo "$1" ;;
        *) echo "$PWD/$1" ;;
    esac
}

# A job count is a plain positive number: it goes to make's and ctest's -j.
ostinade_check_jobs() {
    [[ $1 =~ ^[1-9][0-9]*$ ]] || ostinade_fail "the number of jobs must be a positive whole number, not '$1'"
}

[ -f scripts/common.sh ] || ostinade_fail "run from the source tree's root"
OSTINADE_BUILD_DIR=$(ostinade_absolute "${OSTINADE_BUILD_DIR:-build}")
OSTINADE_ASAN_BUILD_DIR=$(ostinade_absolute "${OSTINADE_ASAN_BUILD_DIR:-$OSTINADE_BUILD_DIR-asan}")
OSTINADE_FUZZ_BUILD_DIR=$(ostinade_absolute "${OSTINADE_FUZZ_BUILD_DIR:-$OSTINADE_BUILD_DIR-fuzz}")
OSTINADE_JOBS=${OSTINADE_JOBS:-$(nproc)}
ostinade_check_jobs "$OSTINADE_JOBS"
export OSTINADE_BUILD_DIR OSTINADE_ASAN_BUILD_DIR OSTINADE_FUZZ_BUILD_DIR OSTINADE_JOBS
