#!/usr/bin/env bash
# Runs a command in a network of its own, which has loopback and nothing else, so that each end-to-end
# module can serve its fixture site on the port the programs are built for while others run beside it.
# The X servers, session buses and accessibility bus a module starts listen on abstract sockets, which
# belong to the network as well, so only the module's own processes reach them. But a server started
# with -displayfd takes the first display whose abstract socket is free, which in a network of its own
# is :0 whatever other modules run, and two files carry the display's number: its socket under
# /tmp/.X11-unix, the one way to it from inside the engine's sandbox, which a new server replaces, and
# the keyboard map it compiles to /var/lib/xkb/server-<display>.xkm and removes once read, which another
# server then fails to read ("Failed to activate virtual core keyboard"). The module gets both folders
# of its own.
# As root the namespaces are made directly. Otherwise they belong to a user namespace in which the user
# is root long enough to set them up, and the command runs as the user again in one more.
#   own-network.sh <command> [<argument>...]
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  uid=$(id -u)
  if [ "$uid" -eq 0 ]; then
    exec unshare --net --mount -- "$0" --inside "" "$@"
  fi
  exec unshare --map-root-user --net --mount -- "$0" --inside "$uid:$(id -g)" "$@"
fi
user=$2
shift 2
ip link set lo up
# glibc's AI_ADDRCONFIG, which the engine's resolver asks for, counts no address of 127.0.0.1 or ::1:
# with nothing else on the namespace a name from a private hosts file resolves to nothing. A second
# loopback address is counted.
ip address add 127.0.0.2/8 dev lo
# GLib's network monitor, the program's and the engine's, calls a network without a default route none,
# and the program would show every page as offline: a default route it sees, through loopback. The two
# halves of the address space, more precise than it, are unreachable, so that a connection or a name
# server's address anywhere else fails at once, as it does on a machine with no way out, rather than
# waiting for an answer from loopback that never comes.
ip route add default dev lo
ip route add unreachable 0.0.0.0/1
ip route add unreachable 128.0.0.0/1
for folder in /tmp/.X11-unix /var/lib/xkb; do
  mkdir -p "$folder"
  mount -t tmpfs -o mode=1777 tmpfs "$folder"
done
if [ -n "$user" ]; then
  exec unshare --user --map-user="${user%:*}" --map-group="${user#*:}" -- "$@"
fi
exec "$@"
