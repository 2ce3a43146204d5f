#!/usr/bin/env python3
"""Scripted HTTP peer for the client's tests, on 127.0.0.1 only.

Prints "port N" once it listens. Then, for every JSON line read from standard input, it takes one
connection and plays the script:
  reply   hex of the raw bytes to send (default none)
  split   "whole" (default) or "bytes": one send per byte, without Nagle's delay
  after   "close" (default): close once the reply is out; "hold": keep the connection until the client closes
  trickle seconds between single bytes of the reply, sent until the client closes (a slow, endless peer)
  read    read the request first (default true)
When the connection is over it prints one JSON line: {"request": hex of what it read, "tls_error": text}.
With --cert and --key the connection is TLS.
"""
import argparse
import json
import select
import socket
import ssl
import sys


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            return data
        data += piece
        if len(data) > 1 << 20:
            return data
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or b"0")
    while len(body) < length:
        piece = conn.recv(4096)
        if not piece:
            break
        body += piece
    return head + b"\r\n\r\n" + body


def wait_for_close(conn):
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


def play(conn, script):
    record = {"request": "", "tls_error": ""}
    if script.get("read", True):
        record["request"] = read_request(conn).hex()
    reply = bytes.fromhex(script.get("reply", ""))
    trickle = script.get("trickle")
    try:
        if trickle is not None:
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            for byte in reply:
                conn.sendall(bytes([byte]))
                readable, _, _ = select.select([conn], [], [], trickle)
                if readable and not conn.recv(4096):
                    break
        elif script.get("split") == "bytes":
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            for byte in reply:
                conn.sendall(bytes([byte]))
        else:
            conn.sendall(reply)
        if script.get("after", "close") == "hold":
            wait_for_close(conn)
    except OSError:
        pass  # the client went away: that is its right
    return record


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("port", listener.getsockname()[1], flush=True)

    for line in sys.stdin:
        if not line.strip():
            continue
        script = json.loads(line)
        raw, _ = listener.accept()
        record = {"request": "", "tls_error": ""}
        try:
            if context is not None:
                try:
                    conn = context.wrap_socket(raw, server_side=True)
                except (ssl.SSLError, OSError) as error:
                    record["tls_error"] = str(error) or type(error).__name__
                    conn = None
            else:
                conn = raw
            if conn is not None:
                record = play(conn, script)
                try:
                    conn.close()
                except OSError:
                    pass
        finally:
            raw.close()
        print(json.dumps(record), flush=True)


if __name__ == "__main__":
    main()
