# apt, waiting for its lock when another apt or dpkg holds it (another
# installation running, or the system's daily update), and saying so while it
# waits, instead of failing at once. Sourced by the tools that install
# packages:
#   aptGet ARG...   apt-get ARG..., quietly (as -qq), within apt's own lock
#                   timeout (DPkg::Lock::Timeout)
#   aptUpdate [ARG...]  apt-get update, quietly, tried again while the lock is held
#                   (apt's timeout does not cover the lists' lock)
# KELMORA_APT_WAIT: how many seconds to wait at most (default 1800).

aptWait=${KELMORA_APT_WAIT:-1800}

# Run with -q, apt says each second that it waits ("Waiting for cache lock:
# Could not get lock /var/lib/dpkg/lock-frontend. It is held by process ...");
# that is shown, the first time and then every half minute. The rest of its
# output on standard output is what -qq would not show: progress. Errors and
# warnings, on standard error, pass as they are.
aptGet() {
  apt-get -q -o DPkg::Lock::Timeout="$aptWait" "$@" | awk -v tool="${0##*/}" '
    /^Waiting for cache lock/ {
      if (waits % 30 == 0) {
        sub(/^Waiting for cache lock: /, "")
        printf "%s: waiting for apt%s lock (%d s so far): %s\n", tool, "\047s", waits, $0
        fflush()
      }
      waits++
      next
    }
    /^(E|W): / { print; fflush() }'
}

aptUpdate() {
  local start=$SECONDS said=-30 out
  until out=$(apt-get update -qq "$@" 2>&1); do
    if [[ $out != *"Could not get lock"* ]] || ((SECONDS - start >= aptWait)); then
      printf '%s\n' "$out" >&2
      [[ $out != *"Could not get lock"* ]] || echo "${0##*/}: gave up waiting for apt's lock after $((SECONDS - start)) s" >&2
      return 1
    fi
    if ((SECONDS - said >= 30)); then
      said=$SECONDS
      printf "%s: waiting for apt's lock (%d s so far): %s\n" "${0##*/}" $((SECONDS - start)) \
        "$(grep -m 1 'Could not get lock' <<<"$out" | sed 's/^E: //')"
    fi
    sleep 1
  done
  [ -z "$out" ] || printf '%s\n' "$out" >&2
}
