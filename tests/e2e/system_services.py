"""Stand-ins for the system services the program listens to, as real D-Bus daemons on a private
system bus (python3-dbusmock): NetworkManager for the network's state, logind for sleep and wake."""

import os
import subprocess

import dbus
import dbusmock

MOCK = "org.freedesktop.DBus.Mock"
NM_CONNECTIVITY_NONE = 1
NM_CONNECTIVITY_FULL = 4
NM_STATE_DISCONNECTED = 20
NM_STATE_CONNECTED_GLOBAL = 70


class SystemServices:
    """A private system bus with NetworkManager and logind on it. `env` points a program at them."""

    def __enter__(self):
        self.processes = []
        dbusmock.DBusTestCase.start_system_bus()
        self.address = os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
        self.network_manager = self._template("networkmanager")
        self.logind = self._template("logind")
        # GIO's network monitor reads NetworkManager's state when told to use it.
        self.env = {"DBUS_SYSTEM_BUS_ADDRESS": self.address, "GIO_USE_NETWORK_MONITOR": "networkmanager"}
        return self

    def _template(self, name):
        process, obj = dbusmock.DBusTestCase.spawn_server_template(name, {}, stdout=subprocess.DEVNULL,
                                                                   system_bus=True)
        self.processes.append(process)
        return obj

    def __exit__(self, *exc):
        for process in self.processes:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        dbusmock.DBusTestCase.stop_dbus(dbusmock.DBusTestCase.system_bus_pid)
        os.environ.pop("DBUS_SYSTEM_BUS_ADDRESS", None)

    def set_online(self, online):
        state = NM_STATE_CONNECTED_GLOBAL if online else NM_STATE_DISCONNECTED
        connectivity = NM_CONNECTIVITY_FULL if online else NM_CONNECTIVITY_NONE
        self.network_manager.SetGlobalConnectionState(state, dbus_interface=MOCK)
        self.network_manager.SetConnectivity(connectivity, dbus_interface=MOCK)
        # The stand-in announces changes the old way only; NetworkManager itself also sends the
        # standard signal, which is what GIO's network monitor listens to.
        self.network_manager.EmitSignal(
            "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
            ["org.freedesktop.NetworkManager",
             dbus.Dictionary({"State": dbus.UInt32(state), "Connectivity": dbus.UInt32(connectivity)}, signature="sv"),
             dbus.Array([], signature="s")],
            dbus_interface=MOCK)

    def sleep_and_wake(self):
        for going_to_sleep in (True, False):
            self.logind.EmitSignal("org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                                   [dbus.Boolean(going_to_sleep)], dbus_interface=MOCK)
