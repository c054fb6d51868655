#!/usr/bin/env python3
"""A tiny HTTP/1.1 server for the update-check tests, on 127.0.0.1.

It answers every request with one canned reply chosen on the command line,
records the head of the last request it received, and can speak TLS or act as
a forward proxy (absolute-form requests and CONNECT tunnels).

  check_server.py --port-file F [--log F] [--status "200 OK"] [--body TEXT]
                  [--framing length|chunked|close] [--body-size N]
                  [--silent] [--tls CERT KEY [--no-close-notify]] [--proxy]
                  [--lifetime S]

TEXT takes backslash escapes (\\r, \\n, \\xNN). Removing the port file ends the
server; so does the lifetime running out (a guard against a test that died).
"""
import argparse
import codecs
import os
import socket
import socketserver
import ssl
import sys
import threading
import time

args = None
stop = threading.Event()


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
        if len(data) > 65536:
            return None, b""
    head, _, rest = data.partition(b"\r\n\r\n")
    return head + b"\r\n\r\n", rest


def body_bytes():
    if args.body_size is not None:
        return b"9" * args.body_size
    return codecs.escape_decode(args.body.encode("latin-1"))[0]


def send_reply(conn):
    body = body_bytes()
    head = "HTTP/1.1 %s\r\nContent-Type: text/html\r\n" % args.status
    if args.framing == "length":
        head += "Content-Length: %d\r\n" % len(body)
        payload = body
    elif args.framing == "chunked":
        head += "Transfer-Encoding: chunked\r\n"
        payload = b""
        for i in range(0, len(body), 7):  # small chunks, to cross reads
            piece = body[i:i + 7]
            payload += b"%x;ext=1\r\n" % len(piece) + piece + b"\r\n"
        payload += b"0\r\nX-Trailer: yes\r\n\r\n"
    else:
        payload = body
    head += "Connection: close\r\n\r\n"
    conn.sendall(head.encode("latin-1") + payload)


def relay(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        try:
            b.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        try:
            if args.tls:
                context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                context.load_cert_chain(args.tls[0], args.tls[1])
                conn = context.wrap_socket(conn, server_side=True)
            head, rest = read_head(conn)
            if head is None:
                return
            line = head.split(b"\r\n", 1)[0]
            if args.log:
                with open(args.log + ".tmp", "wb") as f:
                    f.write(head)
                os.replace(args.log + ".tmp", args.log)
            if args.proxy and line.startswith(b"CONNECT "):
                host, port = line.split(b" ")[1].decode().rsplit(":", 1)
                upstream = socket.create_connection((host, int(port)))
                conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                if rest:
                    upstream.sendall(rest)
                t = threading.Thread(target=relay, args=(upstream, conn), daemon=True)
                t.start()
                relay(conn, upstream)
                t.join()
                return
            if args.silent:
                stop.wait()
                return
            send_reply(conn)
            if args.tls and not args.no_close_notify:
                # Ends the TLS session properly before the connection.
                conn.settimeout(5)
                conn.unwrap()
        except (OSError, ssl.SSLError, ValueError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def detach_from_caller():
    # Started by a test under Wine, we may hold the test runner's pipes; let
    # them go so that nothing waits for this server's end.
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    os.closerange(3, 1024)


def main():
    global args
    detach_from_caller()
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log")
    parser.add_argument("--status", default="200 OK")
    parser.add_argument("--body", default="")
    parser.add_argument("--body-size", type=int)
    parser.add_argument("--framing", choices=["length", "chunked", "close"], default="length")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    # Close the connection without the TLS close_notify, as a cut would.
    parser.add_argument("--no-close-notify", action="store_true")
    parser.add_argument("--proxy", action="store_true")
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    with open(args.port_file + ".tmp", "w") as f:
        f.write("%d\n" % port)
    os.replace(args.port_file + ".tmp", args.port_file)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # The test ends the server by removing the port file.
    deadline = time.monotonic() + args.lifetime
    while not stop.wait(0.05) and time.monotonic() < deadline:
        if not os.path.exists(args.port_file):
            break
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
