"""A minimal D-Bus client for the accessibility bus: method calls sent in
batches over one socket, their answers read back in any order.

The tree walks send thousands of small calls a journey; through GDBus each
one crossed a worker thread and a main-loop dispatch in the driver, which
then cost more than the program answering them. Only what the walks need is
here: EXTERNAL authentication, method calls whose arguments are strings,
and answers made of bytes, booleans, 32-bit integers, strings, object paths,
signatures, arrays, structs and variants.
"""

import os
import socket
import struct

_METHOD_CALL, _METHOD_RETURN, _ERROR = 1, 2, 3
_PATH, _INTERFACE, _MEMBER, _ERROR_NAME, _REPLY_SERIAL, _DESTINATION, _SIGNATURE = (
    1, 2, 3, 4, 5, 6, 8)
_FIXED = {"y": (1, "B"), "b": (4, "I"), "n": (2, "h"), "q": (2, "H"), "i": (4, "i"),
          "u": (4, "I"), "x": (8, "q"), "t": (8, "Q"), "d": (8, "d"), "h": (4, "I")}


class WireError(Exception):
    """An error answer (its D-Bus error name and message), or a broken bus."""


def _pad(offset, alignment):
    return (alignment - offset % alignment) % alignment


def _alignment(code):
    if code in "({":
        return 8
    if code in _FIXED:
        return _FIXED[code][0]
    return 1 if code in "gv" else 4


def _split_types(signature):
    """The complete types of `signature`, in order."""
    types, i = [], 0
    while i < len(signature):
        end = _type_end(signature, i)
        types.append(signature[i:end])
        i = end
    return types


def _type_end(signature, i):
    code = signature[i]
    if code == "a":
        return _type_end(signature, i + 1)
    if code in "({":
        close = ")" if code == "(" else "}"
        i += 1
        while signature[i] != close:
            i = _type_end(signature, i)
        return i + 1
    return i + 1


class _Reader:
    def __init__(self, data, offset=0):
        self.data = data
        self.offset = offset

    def align(self, alignment):
        self.offset += _pad(self.offset, alignment)

    def read(self, kind):
        code = kind[0]
        if code in _FIXED:
            size, fmt = _FIXED[code]
            self.align(size)
            (value,) = struct.unpack_from("<" + fmt, self.data, self.offset)
            self.offset += size
            return bool(value) if code == "b" else value
        if code in "so":
            self.align(4)
            (length,) = struct.unpack_from("<I", self.data, self.offset)
            start = self.offset + 4
            self.offset = start + length + 1
            return self.data[start:start + length].decode("utf-8", "replace")
        if code == "g":
            length = self.data[self.offset]
            start = self.offset + 1
            self.offset = start + length + 1
            return self.data[start:start + length].decode()
        if code == "v":
            return self.read(self.read("g"))
        if code == "a":
            self.align(4)
            (length,) = struct.unpack_from("<I", self.data, self.offset)
            self.offset += 4
            element = kind[1:]
            self.align(_alignment(element[0]))
            end = self.offset + length
            items = []
            while self.offset < end:
                items.append(self.read(element))
            return items
        if code in "({":
            self.align(8)
            return tuple(self.read(part) for part in _split_types(kind[1:-1]))
        raise WireError(f"cannot read the D-Bus type {kind!r}")


def _string(value):
    raw = value.encode()
    return struct.pack("<I", len(raw)) + raw + b"\0"


class _Writer:
    def __init__(self):
        self.data = bytearray()

    def align(self, alignment):
        self.data += b"\0" * _pad(len(self.data), alignment)

    def string(self, value):
        self.align(4)
        self.data += _string(value)

    def field(self, code, signature, value):
        self.align(8)
        self.data += bytes([code, 1]) + signature.encode() + b"\0"
        if signature == "g":
            raw = value.encode()
            self.data += bytes([len(raw)]) + raw + b"\0"
        else:
            self.string(value)


class Bus:
    """One connection to a message bus, given by its D-Bus address."""

    def __init__(self, address):
        self.sock = self._connect(address)
        self.serial = 0
        self.buffer = b""
        uid = str(os.getuid()).encode().hex()
        self.sock.sendall(b"\0AUTH EXTERNAL " + uid.encode() + b"\r\n")
        answer = self._line()
        if not answer.startswith(b"OK "):
            raise WireError(f"the bus refused us: {answer!r}")
        self.sock.sendall(b"BEGIN\r\n")
        self.call_all([("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "Hello", "", ())])

    @staticmethod
    def _connect(address):
        for option in address.split(";"):
            transport, _, rest = option.partition(":")
            if transport != "unix":
                continue
            keys = dict(part.split("=", 1) for part in rest.split(",") if "=" in part)
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            if "path" in keys:
                sock.connect(_unescape(keys["path"]))
            elif "abstract" in keys:
                sock.connect("\0" + _unescape(keys["abstract"]))
            else:
                sock.close()
                continue
            return sock
        raise WireError(f"no address we can connect to in {address!r}")

    def _line(self):
        while b"\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise WireError("the bus closed the connection")
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\r\n")
        return line

    def _message(self, destination, path, interface, member, signature, arguments):
        self.serial += 1
        body = _Writer()
        for argument in arguments:
            body.string(argument)
        header = _Writer()
        header.field(_PATH, "o", path)
        header.field(_INTERFACE, "s", interface)
        header.field(_MEMBER, "s", member)
        header.field(_DESTINATION, "s", destination)
        if signature:
            header.field(_SIGNATURE, "g", signature)
        fields = bytes(header.data)
        start = struct.pack("<cBBBIII", b"l", _METHOD_CALL, 0, 1, len(body.data), self.serial,
                            len(fields))
        message = start + fields
        return self.serial, message + b"\0" * _pad(len(message), 8) + bytes(body.data)

    def call_all(self, calls):
        """The answers to `calls` ((destination, path, interface, member,
        argument signature, string arguments)), in their order, each the
        tuple of its values or a WireError; all are sent before the first
        answer is read."""
        serials = {}
        out = []
        for i, call in enumerate(calls):
            serial, message = self._message(*call)
            serials[serial] = i
            out.append(message)
        self.sock.sendall(b"".join(out))
        answers = [None] * len(calls)
        waiting = len(calls)
        while waiting:
            kind, fields, body_reader = self._read_message()
            i = serials.pop(fields.get(_REPLY_SERIAL), None)
            if i is None:  # a signal, or the answer to a call given up on
                continue
            waiting -= 1
            if kind == _METHOD_RETURN:
                answers[i] = tuple(body_reader.read(part)
                                   for part in _split_types(fields.get(_SIGNATURE, "")))
            else:
                detail = ""
                if fields.get(_SIGNATURE, "").startswith("s"):
                    detail = body_reader.read("s")
                answers[i] = WireError(f"{fields.get(_ERROR_NAME)}: {detail}")
        return answers

    def _fill(self, size):
        while len(self.buffer) < size:
            chunk = self.sock.recv(max(65536, size - len(self.buffer)))
            if not chunk:
                raise WireError("the bus closed the connection")
            self.buffer += chunk

    def _read_message(self):
        self._fill(16)
        if self.buffer[0:1] != b"l":
            raise WireError("a big-endian message: not read here")
        kind = self.buffer[1]
        body_length, _, fields_length = struct.unpack_from("<III", self.buffer, 4)
        body_start = 16 + fields_length + _pad(16 + fields_length, 8)
        total = body_start + body_length
        self._fill(total)
        data, self.buffer = self.buffer[:total], self.buffer[total:]
        reader = _Reader(data, 12)
        fields = dict(reader.read("a(yv)"))
        return kind, fields, _Reader(data[body_start:], 0)

    def close(self):
        self.sock.close()


def _unescape(value):
    out, i = bytearray(), 0
    raw = value.encode()
    while i < len(raw):
        if raw[i:i + 1] == b"%":
            out.append(int(raw[i + 1:i + 3], 16))
            i += 3
        else:
            out.append(raw[i])
            i += 1
    return out.decode()
