#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target: make_seeds.py <folder> makes <folder>/<target>/.

Small, valid examples of each format (and a few near misses), built here so that no binary
file is kept in the repository; the level pictures are the game's own built-in ones."""

import gzip
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")


# ---- MessagePack, the subset the reader takes

def mp(value):
    if value is None:
        return b"\xc0"
    if value is True:
        return b"\xc3"
    if value is False:
        return b"\xc2"
    if isinstance(value, int):
        if 0 <= value < 128:
            return bytes([value])
        if -32 <= value < 0:
            return struct.pack("b", value)
        if 0 <= value < 1 << 16:
            return b"\xcd" + struct.pack(">H", value)
        if 0 <= value < 1 << 32:
            return b"\xce" + struct.pack(">I", value)
        if value >= 0:
            return b"\xcf" + struct.pack(">Q", value)
        if value >= -(1 << 31):
            return b"\xd2" + struct.pack(">i", value)
        return b"\xd3" + struct.pack(">q", value)
    if isinstance(value, float):
        return b"\xcb" + struct.pack(">d", value)
    if isinstance(value, bytes):
        return b"\xc4" + bytes([len(value)]) + value
    if isinstance(value, str):
        raw = value.encode("utf-8")
        if len(raw) < 32:
            return bytes([0xA0 | len(raw)]) + raw
        return b"\xd9" + bytes([len(raw)]) + raw
    if isinstance(value, list):
        return bytes([0x90 | len(value)]) + b"".join(mp(v) for v in value)
    if isinstance(value, dict):
        return bytes([0x80 | len(value)]) + b"".join(mp(k) + mp(v) for k, v in value.items())
    raise TypeError(value)


def deflate(data):
    c = zlib.compressobj(1, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def part(data):
    """One length-prefixed part of a several-file input (fuzz/FuzzInput.h)."""
    return struct.pack("<I", len(data)) + data


def asset(name):
    with open(os.path.join(ASSETS, name), "rb") as f:
        return f.read()


MESSAGES = [
    {"t": "push", "id": 1},
    {"t": "user.login", "id": 7, "err": "ok", "data": {"uid": 123456789012, "name": "Ann", "flags": [True, False, None]}},
    {"t": "attr.getAll", "id": 0, "data": {"coins": 250, "level": -3, "ratio": 0.25, "blob": b"\x00\x01\xff"}},
    {"t": "x", "list": [1, 300, 70000, 5000000000, -200, -70000, -5000000000, "long text " * 5]},
]


def msgpack_seeds():
    seeds = [mp(m) for m in MESSAGES]
    seeds += [b"\xca" + struct.pack(">f", 1.5), b"\xdc\x00\x02\x01\x02", b"\xde\x00\x01\xa1k\xa1v",
              b"\xda\x00\x03abc", b"\xc5\x00\x02\x00\x01", b"\x91" * 20 + b"\xc0", b"\xa2\xff\xfe"]
    return seeds


def json_seeds():
    texts = [
        '{"a": 1, "b": [1, 2.5, -3e2, "x\\u00e9\\n", true, false, null], "c": {"d": {}}}',
        '{"big": 12345678901234567890, "neg": -9223372036854775808, "f": 1.0e-7}',
        '[1, 2, 3]',
        '{"a": [1, 2,], "b": NaN,}',
        '{"s": "\\ud83d\\ude00 \\"quoted\\" \\\\ \\/"}',
        'null',
    ]
    return [bytes([flag]) + t.encode() for t in texts for flag in (0, 1)]


def websocket_seeds():
    def frames(*items):
        return b"".join(struct.pack("<H", len(f)) + f for f in items)
    plain = [mp(m) for m in MESSAGES]
    compressed = [b"\xaa\xbb" + deflate(p) for p in plain]
    batch = b"\xaa\xbc" + b"".join(struct.pack("<I", len(p))[:3] + p for p in plain[:2])
    return [frames(plain[0]), frames(*plain), frames(*compressed), frames(batch), frames(b"\x01", b"", plain[1]),
            frames(b"\xaa\xbb" + deflate(b"\x00" * 4000))]


def kcp_segment(cmd, sn, data=b"", frg=0, una=0, ts=0, wnd=4096, conv=0):
    return struct.pack("<IBBHIIII", conv, cmd, frg, wnd, ts, sn, una, len(data)) + data


def kcp_engine_seeds():
    def datagrams(*items):
        return b"".join(struct.pack("<H", len(d)) + d for d in items)
    hello = kcp_segment(81, 0, b"\x01")
    data = kcp_segment(81, 1, b"\x03" + mp(MESSAGES[0]))
    two = kcp_segment(81, 2, b"\x03part", frg=1) + kcp_segment(81, 3, b"two", frg=0)
    return [datagrams(hello), datagrams(hello, data), datagrams(hello, two, kcp_segment(82, 0, ts=5)),
            datagrams(kcp_segment(83, 0), kcp_segment(84, 0)), datagrams(kcp_segment(81, 0, b"x", conv=9))]


def kcp_connection_seeds():
    def step(op, data=b"", length=None):
        n = len(data) if length is None else length
        return bytes([op]) + struct.pack("<H", n) + data
    handshake = step(1, b"\x01")
    message = mp(MESSAGES[1])
    data = step(1, b"\x03" + message)
    body = bytes(range(256)) * 10
    chunks = b"".join(step(1, b"\x05" + bytes([9, i, 3]) + body[i * 1171:(i + 1) * 1171]) for i in range(3))
    squeezed = deflate(message * 4)
    compressed = step(1, b"\x06" + bytes([4, 0, 1]) + squeezed)
    return [
        handshake,
        handshake + data + step(1, b"\x02") + step(3, length=1200) + data,
        handshake + chunks,
        handshake + compressed,
        handshake + step(2, b"\x03" + message) + step(0, b"\x01" + kcp_segment(81, 5, b"\x03x")),
        handshake + step(1, b"\x07" + struct.pack("<I", 3)[:3] + b"\x03ab"),
        handshake + step(1, b"\x04"),
        step(3, length=6000) + handshake,
    ]


def tables_seeds():
    champ = '{"list":[{"id":1,"reward":500},{"id":2,"reward":250},{"id":3}]}'
    logic = ('{"list":[{"id":1,"nodes":[{"id":1,"require":[],"vars":[{"type":"attr","name":"level"}],'
             '"checks":[],"results":[]}]}]}')
    calendar = ('{"list":[{"id":5,"name":"spring","stringID":"ev5","startDate":100,"endDate":"200",'
                '"isInfinite":"TRUE","data":{"prize":3},"stages":[{"id":1,"name":"week","stringID":"s1",'
                '"repeatType":"weekly","repeatNumber":2,"repeatWeekDays":[1,3.5,"5"],"repeatMonthDay":0,'
                '"data":{"k":"v"}}]}]}')
    seeds = []
    for table, text in enumerate((champ, logic, calendar)):
        seeds.append(bytes([table]) + gzip.compress(text.encode(), mtime=0))
        seeds.append(bytes([table]) + gzip.compress(b'{"list":[]}', mtime=0) + gzip.compress(b"", mtime=0))
    seeds.append(b"\x00" + gzip.compress(b"null", mtime=0))
    return seeds


def ini_seeds():
    return [b"title = Find the differences\nwin=You won!\\nWell done\n; a comment\n[shop]\nbuy = Buy = now\n# more\n",
            b"[]\n[A]\nk=1\n[a]\nK = 2\nnoequals\n  spaced key  =  spaced value  \n",
            asset_strings()]


def asset_strings():
    folder = os.path.join(ASSETS, "strings")
    names = sorted(n for n in os.listdir(folder) if n.endswith(".ini")) if os.path.isdir(folder) else []
    if not names:
        return b"k=v\n"
    with open(os.path.join(folder, names[0]), "rb") as f:
        return f.read()[:4096]


def preferences_seeds():
    return [b'{"format": "corvel-preferences", "version": 1, "values": {"coins": {"int": 250}, '
            b'"volume": {"float": 0.5}, "name": {"string": "Ann"}, "raw": {"bytes": "ff00"}, '
            b'"odd": {"float": "nan"}, "bad": {"int": "x"}}}',
            b'{"format": "corvel-preferences", "version": 2, "values": {}}',
            b'{"format": "other"}']


def brivo_config_seeds():
    return [b'{"client_key": "key", "server_urls": ["ws://a.test/", null, "", "wss://b.test:443/x"], '
            b'"server_udp_urls": ["udp://h.test:7777", "[::1]:7777?x=1", "h:0", 5], '
            b'"tables_path": ["http://t.test/"], "log_reporter": {"url": "http://l.test/", "enabled": true, "min_size": 100}}',
            b'{"service_websocket": "ws://one.test/", "server_udp_address": "h.test", "server_udp_port": 7777}',
            b'{"log_reporter": {"enabled": "yes", "min_size": -1}}']


def profile_seeds():
    return [b'{"id": "1234", "networktype": "FB", "first_name": "Ann", "last_name": "Lee", '
            b'"photo_small": "http://p.test/s", "photo_medium": null, "link": "http://p.test/", '
            b'"gender": "f", "online": true, "invitable": false}',
            b'{"id": 5, "networktype": "fb"}', b'[1]', b'{"id": "x", "first_name": {"a": 1}}']


def appconfig_seeds():
    return [b'{"abLeaderboard": "true", "brivo_config": "{\\"client_key\\": \\"k\\"}", "coins": 250, '
            b'"ratio": 0.5, "flag": true, "none": null, "list": [1, 2], "updatable_values": {"a": "1"}}',
            b'["a", "b"]', b'{"a": "cach', b"", b'  {"nested": {"deep": [{}]}}']


def receipt_seeds():
    data = b'{"orderId":"o1","productId":"coins_100","purchaseTime":1700000000000}'
    payload = '{"json": %s, "signature": "AAAA"}' % __import__("json").dumps(data.decode())
    receipt = __import__("json").dumps({"Store": "TestStore", "TransactionID": "o1", "Payload": payload}).encode()
    return [b"\x01" + data, b"\x01" + data.replace(b"coins_100", b"vip"), b"\x01{}", b"\x00" + receipt,
            b"\x00{}", b'\x00{"Payload": 5}']


def level_parts():
    return asset("img5_1_0.jpg"), asset("img5_1_1.jpg"), asset("json5_1_data.json")


def image_seeds():
    first = asset("img5_1_0.jpg")
    return [first, first[:len(first) // 3], first[:600] + b"\xff\xd9"]


def level_file_seeds():
    first, second, shapes = level_parts()
    return [part(first) + part(second) + shapes,
            part(first) + part(first[:2000]) + shapes,
            part(first) + part(second) + b'{"shapes": []}']


def level_catalogue_seeds():
    def parts(count, hashes, version, cached):
        return part(count) + part(hashes) + part(version) + cached
    return [parts(b'{"count": 120}', b'{"41": "ab12", "42": 5}', b'{"version": 3}', b""),
            parts(b'{"count": 30}', b"{not json", b'{"version": "3"}', b'{"41": "cd34"}'),
            parts(b'{"count": 99999999999}', b"[]", b"", b"null")]


def legacy_level_seeds():
    first, second, shapes = level_parts()
    body = part(first) + part(second) + shapes
    return [b"\x00" + body, b"\x01" + body, b"\x00" + part(first) + part(b"GIF89a") + shapes]


TARGETS = {
    "msgpack": msgpack_seeds,
    "json": json_seeds,
    "websocket_frame": websocket_seeds,
    "kcp_engine": kcp_engine_seeds,
    "kcp_connection": kcp_connection_seeds,
    "tables": tables_seeds,
    "ini": ini_seeds,
    "preferences": preferences_seeds,
    "brivo_config": brivo_config_seeds,
    "profile": profile_seeds,
    "image": image_seeds,
    "level_file": level_file_seeds,
    "level_catalogue": level_catalogue_seeds,
    "legacy_level": legacy_level_seeds,
    "appconfig": appconfig_seeds,
    "receipt": receipt_seeds,
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_seeds.py <folder>")
    for target, make in TARGETS.items():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        for i, seed in enumerate(make()):
            with open(os.path.join(folder, "seed-%02d" % i), "wb") as f:
                f.write(seed)


if __name__ == "__main__":
    main()
