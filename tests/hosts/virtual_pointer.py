"""A pointer for a wlroots compositor without input devices (sway's headless backend): a
client of the wlr virtual pointer protocol, speaking the Wayland wire format itself (Debian 12
has no Python binding for Wayland clients). The compositor adds it to its seat like a mouse, so
that the bar's clients see a real pointer: enter, motion, buttons.
"""

import socket
import struct
import time

BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
MANAGER = "zwlr_virtual_pointer_manager_v1"


def _string(text):
    data = text.encode() + b"\0"
    data += b"\0" * (-len(data) % 4)
    return struct.pack("<I", len(text) + 1) + data


class VirtualPointer:
    def __init__(self, path, width, height):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.width, self.height = width, height
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.registry = self._new_id()
        self._send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        globals_ = self._roundtrip_globals()
        if MANAGER not in globals_:
            raise RuntimeError("the compositor offers no %s" % MANAGER)
        name, version = globals_[MANAGER]
        self.manager = self._new_id()
        # wl_registry.bind(name, interface, version, id)
        self._send(self.registry, 0, struct.pack("<I", name) + _string(MANAGER) +
                   struct.pack("<II", min(version, 1), self.manager))
        self.pointer = self._new_id()
        # create_virtual_pointer(seat: none, the default seat; id)
        self._send(self.manager, 0, struct.pack("<II", 0, self.pointer))
        self._roundtrip()

    def _new_id(self):
        value = self.next_id
        self.next_id += 1
        return value

    def _send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    def _events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack("<II", self.buffer[:8])
                size, opcode = word >> 16, word & 0xFFFF
                if len(self.buffer) < size:
                    break
                payload, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, opcode, payload
            data = self.sock.recv(65536)
            if not data:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += data

    def _roundtrip(self, on_event=None):
        callback = self._new_id()
        self._send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        for obj, opcode, payload in self._events():
            if obj == 1 and opcode == 0:  # wl_display.error
                oid, code = struct.unpack("<II", payload[:8])
                raise RuntimeError("Wayland error %d on object %d: %s" % (code, oid, payload[12:].split(b"\0")[0]))
            if obj == callback:
                return
            if on_event:
                on_event(obj, opcode, payload)

    def _roundtrip_globals(self):
        found = {}

        def on_event(obj, opcode, payload):
            if obj == self.registry and opcode == 0:  # wl_registry.global(name, interface, version)
                name, length = struct.unpack("<II", payload[:8])
                interface = payload[8:8 + length - 1].decode()
                (version,) = struct.unpack("<I", payload[8 + length + (-length % 4):][:4])
                found[interface] = (name, version)
        self._roundtrip(on_event)
        return found

    def _time(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move(self, x, y):
        # motion_absolute(time, x, y, x_extent, y_extent), then frame
        self._send(self.pointer, 1, struct.pack("<IIIII", self._time(), x, y, self.width, self.height))
        self._send(self.pointer, 4)
        self._roundtrip()

    def button(self, code, pressed):
        self._send(self.pointer, 2, struct.pack("<III", self._time(), code, 1 if pressed else 0))
        self._send(self.pointer, 4)
        self._roundtrip()

    def close(self):
        self.sock.close()
